#include "extract/ToolRunner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace
{
QString installDouble(const QTemporaryDir& dir)
{
    const QString program = dir.filePath("pdftk");
    EXPECT_TRUE(QFile::copy(TOOL_DOUBLE, program));
    return program;
}
} // namespace

TEST(RunAndWait, WaitsForTheProgramWithoutShellAndWithEmptyInput)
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
    EXPECT_EQ(RunAndWait(program, { "in.pdf", "dumpdata", "output", out }), 0);
    EXPECT_TRUE(QFile::exists(out));
}

TEST(RunAndWait, EventsAreDeliveredWhileWaiting)
{
    QTemporaryDir dir;
    const QString program = installDouble(dir);
    QFile sleep(dir.filePath("sleep-ms"));
    ASSERT_TRUE(sleep.open(QIODevice::WriteOnly));
    sleep.write("300");
    sleep.close();
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    RunAndWait(program, { "in.pdf", "out.txt" });
    EXPECT_TRUE(fired);
}

TEST(RunAndWait, ProgramThatCannotStartGivesTheStartErrorCode)
{
    QTemporaryDir dir;
    EXPECT_EQ(RunAndWait(dir.filePath("pdftk"), { "a" }), kStartErrorBase);
}

TEST(DeleteFileQuietly, IgnoresAMissingFile)
{
    QTemporaryDir dir;
    DeleteFileQuietly(dir.filePath("none"));
    QFile(dir.filePath("some")).open(QIODevice::WriteOnly);
    DeleteFileQuietly(dir.filePath("some"));
    EXPECT_FALSE(QFile::exists(dir.filePath("some")));
}
