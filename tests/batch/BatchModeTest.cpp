// The batch mode end to end: the built program with the built dump program beside it, on
// generated folders, compared with what the window saves for the same files.
#include "tests/batch/BatchProcess.h"
#include "tests/support/TestPdf.h"
#include "tests/support/WindowFixture.h"

#include <QDateTime>

namespace
{
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class BatchMode : public WindowFixture
{
protected:
    QString tree;

    void SetUp() override
    {
        WindowFixture::SetUp();
        tree = temp.filePath(QStringLiteral("tree"));
        QDir().mkpath(tree + QStringLiteral("/sub/deeper"));
        writeTestPdf(
            tree + QStringLiteral("/a.pdf"), { { "/Title", "Alpha" }, { "/Author", "Ann" } });
        writeTestPdf(tree + QStringLiteral("/sub/b.PDF"),
            { { "/Title", "Tab\there" }, { "/Subject", "two\nlines" } });
        writeTestPdf(
            tree + QStringLiteral("/sub/deeper/odd 'name' \"q\".pdf"), { { "/Title", "Ünïcode" } });
        writeTestPdf(tree + QStringLiteral("/~skipped.pdf"), { { "/Title", "never" } });
        writeTestPdf(
            tree + QStringLiteral("/locked.pdf"), { { "/Title", "Secret title" } }, "secret");
        writeBytes(tree + QStringLiteral("/broken.pdf"), "this is not a document");
        writeBytes(tree + QStringLiteral("/notes.txt"), "not taken");
    }
};

TEST_F(BatchMode, WritesWhatTheWindowSavesForTheSameFolder)
{
    // The first run reads every file once, so access times settle before the comparison.
    runFolioscope({ QStringLiteral("--batch"), tree });
    const BatchResult batch = runFolioscope({ QStringLiteral("--batch"), tree });
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_TRUE(batch.err.contains(tree + QStringLiteral("/broken.pdf: metadata dump: ")));
    EXPECT_TRUE(batch.err.contains(tree + QStringLiteral("/locked.pdf: metadata dump: ")));
    EXPECT_FALSE(batch.err.contains(QStringLiteral("a.pdf:")));

    // The same through the window: folder scan, extraction, save.
    QFile::copy(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/pdftk"),
        programFolder() + QStringLiteral("/pdftk"));
    MainWindow& w = makeWindow();
    prompts.answerText(QStringLiteral("pdf"));
    dialogs.answer({ tree });
    w.PushButton4_Click();
    w.PushButton3_Click();
    const QString saved = temp.filePath(QStringLiteral("window.txt"));
    dialogs.answer({ saved });
    w.PushButton1_Click();

    EXPECT_EQ(readAll(saved), batch.out);
    const QString text = QString::fromUtf8(batch.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Filename")));
    EXPECT_TRUE(text.contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tab&#9;here")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ünïcode")));
    EXPECT_FALSE(text.contains(QStringLiteral("~skipped")));
    EXPECT_FALSE(text.contains(QStringLiteral("notes.txt")));
    // Header, five files, the closing empty line.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 7);
}

TEST_F(BatchMode, PasswordFileOpensProtectedFiles)
{
    const QString passwordFile = temp.filePath(QStringLiteral("password"));
    writeBytes(passwordFile, "secret\n");
    const BatchResult batch
        = runFolioscope({ QStringLiteral("--batch"), QStringLiteral("--properties"),
            QStringLiteral("Title,Number Of Pages"), QStringLiteral("--password-file"),
            passwordFile, tree + QStringLiteral("/locked.pdf"), tree + QStringLiteral("/a.pdf") });
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_TRUE(batch.err.isEmpty());
    const QString text = QString::fromUtf8(batch.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Filename")));
    EXPECT_TRUE(text.contains(QStringLiteral("\tSecret title\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("\tAlpha       \t")));

    const BatchResult missing = runFolioscope({ QStringLiteral("--batch"),
        QStringLiteral("--password-file"), temp.filePath(QStringLiteral("none")), tree });
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.isEmpty());
}

TEST_F(BatchMode, OutputFileAndWorkbook)
{
    const QStringList base { QStringLiteral("--batch"), QStringLiteral("--extension"),
        QStringLiteral("*"), tree };
    const BatchResult toStdout = runFolioscope(base);
    EXPECT_EQ(toStdout.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(toStdout.out).contains(QStringLiteral("notes.txt")));

    const QString output = temp.filePath(QStringLiteral("out.txt"));
    writeBytes(output, "an older file");
    const BatchResult toFile = runFolioscope(QStringList { QStringLiteral("-o"), output } + base);
    EXPECT_EQ(toFile.exitCode, 1);
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(readAll(output).size(), toStdout.out.size());
    EXPECT_TRUE(readAll(output).startsWith("Filename"));

    const QString workbook = temp.filePath(QStringLiteral("out.xlsx"));
    const BatchResult toWorkbook
        = runFolioscope(QStringList { QStringLiteral("--xlsx"), workbook } + base);
    EXPECT_EQ(toWorkbook.exitCode, 1);
    EXPECT_TRUE(readAll(workbook).startsWith("PK"));
    EXPECT_EQ(QDir(temp.path()).entryList({ QStringLiteral("*.xlsx") }).size(), 1);
}

TEST_F(BatchMode, UsageErrorsHelpAndVersion)
{
    const BatchResult unknown = runFolioscope({ QStringLiteral("--batch"),
        QStringLiteral("--properties"), QStringLiteral("Titel"), tree });
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Titel")));
    EXPECT_TRUE(unknown.out.isEmpty());

    const BatchResult help = runFolioscope({ QStringLiteral("--help") });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: folioscope"));
    const BatchResult version = runFolioscope({ QStringLiteral("--version") });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("folioscope "));
}

TEST_F(BatchMode, EveryFileReadMeansExitZero)
{
    const BatchResult batch
        = runFolioscope({ QStringLiteral("--batch"), tree + QStringLiteral("/sub") });
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_TRUE(batch.err.isEmpty());
    EXPECT_EQ(QString::fromUtf8(batch.out).count(QStringLiteral("\r\n")), 4);
}

TEST_F(BatchMode, AccessTimesAreTheOnesFromBeforeTheRunReadTheFiles)
{
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    const QString folder = temp.filePath(QStringLiteral("old"));
    QDir().mkpath(folder);
    for (int i = 0; i < 4; ++i) {
        const QString path = folder + QStringLiteral("/%1.pdf").arg(i);
        writeTestPdf(path, { { "/Title", "Old" } });
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileAccessTime));
    }
    const BatchResult batch = runFolioscope({ QStringLiteral("--batch"),
        QStringLiteral("--properties"), QStringLiteral("Date Accessed"), folder });
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    const QStringList lines = QString::fromUtf8(batch.out).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7); // header, four rows, the closing empty line, the rest
    for (int row = 1; row <= 4; ++row)
        EXPECT_TRUE(lines.at(row).contains(QStringLiteral("2020"))) << lines.at(row).toStdString();
}
