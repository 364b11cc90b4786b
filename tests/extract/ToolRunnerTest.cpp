#include "extract/ToolRunner.h"
#include "core/NativePath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
QString installDouble(const QTemporaryDir& dir)
{
    const QString program = dir.filePath("pdftk");
    EXPECT_TRUE(QFile::copy(TOOL_DOUBLE, program));
    return program;
}

// A shell script standing in for the dump program; $1 is the input, $4 the dump.
QString installScript(const QTemporaryDir& dir, const QByteArray& body)
{
    const QString program = dir.filePath("script-pdftk");
    QFile script(program);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    script.close();
    EXPECT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    return program;
}

int runAndWait(const QString& program, const QStringList& arguments)
{
    return waitForTool(*startTool(program, arguments)).exitCode;
}
} // namespace

TEST(StartTool, WaitsForTheProgramWithoutShellAndWithEmptyInput)
{
    QTemporaryDir dir;
    const QString program = installDouble(dir);
    // The double reads its input to the end first: only the null device lets it go on.
    QFile(dir.filePath("stdin")).open(QIODevice::WriteOnly);
    QFile dump(dir.filePath("dump.txt"));
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write("NumberOfPages: 1\n");
    dump.close();
    // Arguments reach the program as they are, whatever they hold.
    const QString out = dir.filePath("out $(true) 'q\" x.txt");
    EXPECT_EQ(runAndWait(program, { "in.pdf", "dumpdata", "output", out }), 0);
    EXPECT_TRUE(QFile::exists(out));
}

TEST(StartTool, EventsAreDeliveredWhileWaiting)
{
    QTemporaryDir dir;
    const QString program = installDouble(dir);
    QFile sleep(dir.filePath("sleep-ms"));
    ASSERT_TRUE(sleep.open(QIODevice::WriteOnly));
    sleep.write("300");
    sleep.close();
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    runAndWait(program, { "in.pdf", "out.txt" });
    EXPECT_TRUE(fired);
}

TEST(StartTool, ProgramThatCannotStartGivesTheStartErrorCode)
{
    QTemporaryDir dir;
    EXPECT_EQ(runAndWait(dir.filePath("pdftk"), { "a" }), kStartErrorBase);
}

// Whoever may rename the folder the dumps go into could put another in its place, for the
// program to write the next dump there: that dump is never read, nor anything removed there.
TEST(DumpProgram, ADumpIsReadOnlyFromTheFolderTheRunMade)
{
    QTemporaryDir dir;
    const QByteArray tempBefore = qgetenv("TEMP");
    qputenv("TEMP", dir.path().toUtf8());
    // Stands in for the other user: moves the folder away, puts its own in its place, and lets
    // the program write there.
    const QString program = installScript(dir,
        "folder=$(dirname \"$4\")\n"
        "mv \"$folder\" \"$folder.away\" && mkdir \"$folder\" &&\n"
        "printf 'NumberOfPages: 9\\n' > \"$4\"\n");
    QString planted;
    {
        DumpProgram dumps(program, ProcessLimits {});
        const ToolResult result = dumps.run({ dir.filePath("in.pdf"), QString() });
        EXPECT_EQ(result.ending, ToolResult::Ending::Failed);
        EXPECT_FALSE(result.dump.has_value());
        EXPECT_TRUE(result.message.endsWith("was moved or replaced"))
            << result.message.toStdString();
        const QStringList made = QDir(dir.path()).entryList({ "folioscope-*" }, QDir::Dirs);
        ASSERT_EQ(made.size(), 2);
        planted = dir.filePath(made.first() + "/-1.txt");
        EXPECT_TRUE(QFile::exists(planted));
        // Every later file is told the same.
        EXPECT_EQ(dumps.run({ dir.filePath("in.pdf"), QString() }).message, result.message);
    }
    EXPECT_TRUE(QFile::exists(planted));
    qputenv("TEMP", tempBefore);
}

#ifdef Q_OS_UNIX
// A program's arguments are text: a name that is not reaches the program by another way, and it
// reads that very file.
TEST(DumpProgram, AFileNamedWithBytesThatAreNotTextReachesTheProgram)
{
    QTemporaryDir dir;
    const QString program = installScript(dir, "cat \"$1\" > \"$4\"\n");
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.pdf";
    const int file = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "NumberOfPages: 3\n", 17), 17);
    ::close(file);
    const ToolResult result
        = DumpProgram(program, ProcessLimits {}).run({ pathFromNative(name), QString() });
    ::unlink(name.constData());
    EXPECT_EQ(result.dump, QByteArray("NumberOfPages: 3\n")) << result.message.toStdString();
}
#endif
