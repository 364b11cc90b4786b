// The batch mode's dump runner, with the dump program's stand-in.
#include "extract/ReadAheadToolRunner.h"

#include "tests/support/TestPdf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}
} // namespace

class ReadAhead : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString program = dir.filePath("pdftk");
    QStringList paths;

    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, program));
        for (const char* name : { "a.pdf", "b.pdf", "c.pdf", "d.pdf" }) {
            paths.append(dir.filePath(name));
            writeBytes(paths.last() + ".dump", QByteArray("dump of ") + name);
        }
    }
    // The input named by each call of the program, in the order made.
    QStringList inputsCalled() const
    {
        // calls.log lists each argument on its own line and ends each call with "--". The first
        // line after a "--" is the input, prefixed "A=" when a password form was used.
        QStringList inputs;
        bool first = true;
        for (const QByteArray& line : readAll(dir.filePath("calls.log")).split('\n')) {
            if (first && !line.isEmpty())
                inputs.append(QString::fromUtf8(line).remove(QRegularExpression("^A=")));
            first = line == "--";
        }
        return inputs;
    }
};

QByteArray dumpOf(const ToolResult& result)
{
    return result.dump.value_or("<none>");
}

TEST_F(ReadAhead, FilesAskedInOrderGetTheirOwnDumps)
{
    std::vector<QString> started;
    // Reads up to 2 files ahead; the callback records each path started before it was asked for.
    ReadAheadToolRunner runner(
        program, paths, 2, [&](const QString& path) { started.push_back(path); });
    for (int i = 0; i < paths.size(); ++i) {
        // An empty password means the document is run without one.
        const ToolResult result = runner.run({ paths.at(i), QString() });
        EXPECT_TRUE(result.succeeded()) << i;
        EXPECT_EQ(dumpOf(result), "dump of " + QFileInfo(paths.at(i)).fileName().toUtf8());
    }
    // Every file after the first was started ahead of its turn, once.
    EXPECT_EQ(started, (std::vector<QString> { paths.at(1), paths.at(2), paths.at(3) }));
    // Four calls for four files shows that no file read ahead was run a second time.
    EXPECT_EQ(inputsCalled().size(), 4);
}

TEST_F(ReadAhead, AFileNotForeseenDropsWhatWasStartedAndRunsAsAsked)
{
    ReadAheadToolRunner runner(program, paths, 2);
    EXPECT_EQ(dumpOf(runner.run({ paths.at(0), QString() })), "dump of a.pdf");
    // The run skips b.pdf: what was started for it is dropped, and d.pdf's own dump arrives.
    EXPECT_EQ(dumpOf(runner.run({ paths.at(3), QString() })), "dump of d.pdf");
    // A path the list never held is run as asked too.
    const QString other = dir.filePath("other.pdf");
    writeBytes(other + ".dump", "dump of other.pdf");
    EXPECT_EQ(dumpOf(runner.run({ other, QString() })), "dump of other.pdf");
}

TEST_F(ReadAhead, PasswordIsOfferedOnlyToADocumentThatAsksForOne)
{
    writeBytes(paths.at(1) + ".needs-password", "s3cret-pw");
    // Reads one file ahead, so b.pdf's first run goes without a password and is retried with one.
    ReadAheadToolRunner runner(program, paths, 1);
    QByteArray second;
    for (int i = 0; i < 3; ++i) {
        const ToolResult result = runner.run({ paths.at(i), QStringLiteral("s3cret-pw") });
        EXPECT_TRUE(result.succeeded());
        if (i == 1)
            second = dumpOf(result);
    }
    EXPECT_EQ(second, "dump of b.pdf");
    const QByteArray log = readAll(dir.filePath("calls.log"));
    // One call with the password, for b.pdf only, after its call without.
    EXPECT_EQ(log.count("input_pw"), 1);
    // The password form names the input with "A=" and asks for the password through standard input
    // by way of "A=PROMPT".
    EXPECT_TRUE(log.contains("A=" + paths.at(1).toUtf8() + "\ninput_pw\nA=PROMPT\n"));
    EXPECT_FALSE(log.contains("s3cret-pw"));
}

TEST_F(ReadAhead, AMissingPasswordAndAFailingProgramAreReportedWithTheProgramsWords)
{
    writeBytes(paths.at(1) + ".needs-password", "");
    writeBytes(paths.at(2) + ".exit", "cannot read the document: damaged");
    ReadAheadToolRunner runner(program, paths, 2);
    EXPECT_TRUE(runner.run({ paths.at(0), QString() }).succeeded());
    const ToolResult locked = runner.run({ paths.at(1), QString() });
    EXPECT_EQ(locked.exitCode, 3);
    EXPECT_EQ(toolFailureReason(locked), "the document needs a password");
    const ToolResult damaged = runner.run({ paths.at(2), QString() });
    EXPECT_FALSE(damaged.succeeded());
    EXPECT_EQ(toolFailureReason(damaged), "cannot read the document: damaged");
    // A failed run carries no dump at all, not even an empty one.
    EXPECT_FALSE(locked.dump);
    EXPECT_FALSE(damaged.dump);
}

TEST(ToolFailureReason, FallsBackToWhatIsKnownOfTheEnd)
{
    // When no message came from the program, the reason is built from the kind of ending and its
    // status.
    EXPECT_EQ(toolFailureReason({ ToolResult::Ending::Exited, 4, QString() }),
        "the metadata program ended with status 4");
    EXPECT_EQ(toolFailureReason({ ToolResult::Ending::NotStarted, kStartErrorBase, QString() }),
        "the metadata program could not be started");
    EXPECT_EQ(toolFailureReason({ ToolResult::Ending::Crashed, -1, QString() }),
        "the metadata program ended abnormally");
}
