// The files a batch run reads besides the documents: each is read within its bounds, and a run
// that meets one past them stops before it reads a document, naming the file and the line.
#include "tests/batch/BatchProcess.h"
#include "tests/support/TestPdf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace
{
// Writes `start`, then `filler` bytes of 'x', then `end`, in pieces of at most 1 MiB so a file of
// many MiB never sits whole in memory. If the open fails, ASSERT_TRUE returns from this helper and
// the test goes on with a file that is missing or short.
void writeFile(const QString& path, const QByteArray& start, qint64 filler, const QByteArray& end)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(start);
    const QByteArray piece(1 << 20, 'x');
    // The last piece is cut to what is left. For example, 100 << 20 bytes take exactly 100 full
    // pieces.
    for (qint64 left = filler; left > 0; left -= piece.size())
        file.write(piece.left(std::min<qint64>(left, piece.size())));
    file.write(end);
}
} // namespace

TEST(BatchInputBounds, AFilePastItsBoundsStopsTheRunBeforeAnyDocumentIsRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "the endless inputs are /dev/zero and a FIFO, which Windows has not";
#endif
    QTemporaryDir temp;
    const QString pdf = temp.filePath(QStringLiteral("doc.pdf"));
    writeTestPdf(pdf, { { "/Title", "Doc" } });
    const QString longPassword = temp.filePath(QStringLiteral("passwords"));
    writeFile(longPassword, "one\ntwo\n", 100 << 20, "\n");
    const QString longRow = temp.filePath(QStringLiteral("run.jsonl"));
    writeFile(longRow, "{\"path\":\"/a.pdf\"}\n{\"title\":\"", 40 << 20, "\"}\n");
    const QString zero = QStringLiteral("/dev/zero");
    const struct
    {
        QStringList options;
        QString said;
    } cases[] = {
        { { "--password-file", zero }, "folioscope: /dev/zero: line 1 is longer than 64 KiB" },
        { { "--password-file", longPassword },
            "folioscope: " + longPassword + ": line 3 is longer than 64 KiB" },
        { { "--files-from", zero }, "/dev/zero: list of files: line 1 is longer than 4 KiB" },
        { { "-0", "--files-from", zero },
            "/dev/zero: list of files: the file is longer than 1 GiB (at line 1073741825)" },
        { { "--format", "jsonl", "--skip-done", zero },
            "folioscope: --skip-done /dev/zero: line 1 is longer than 16 MiB" },
        { { "--format", "jsonl", "--skip-done", longRow },
            "folioscope: --skip-done " + longRow + ": line 2 is longer than 16 MiB" },
    };
    // The document is given after the options, so a run that ignored the bound would read it and
    // write a row; the empty output shows it stopped first.
    for (const auto& [options, said] : cases) {
        const BatchResult result
            = runFolioscope(QStringList { "--batch" } + options + QStringList { pdf });
        EXPECT_EQ(result.exitCode, 2) << options.join(' ').toStdString();
        EXPECT_EQ(result.err, said + '\n') << options.join(' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << options.join(' ').toStdString();
    }
}

#ifdef Q_OS_UNIX
TEST(BatchInputBounds, ASignalEndsTheReadingOfEarlierRowsAtOnce)
{
    QTemporaryDir temp;
    const QString pdf = temp.filePath(QStringLiteral("doc.pdf"));
    writeTestPdf(pdf, { { "/Title", "Doc" } });
    const QString rows = temp.filePath(QStringLiteral("rows"));
    // A FIFO as the rows file lets the run block on a read that only the writer below can end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(rows).constData(), 0600), 0);
    const QString output = temp.filePath(QStringLiteral("out.jsonl"));
    QProcess run;
    run.start(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope"),
        { "--batch", "--format", "jsonl", "-o", output, "--skip-done", rows, pdf });
    ASSERT_TRUE(run.waitForStarted());
    // A writer that never writes: the run waits for rows that do not come.
    QFile writer(rows);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    // One whole row is written, but the writer stays open, so the run keeps waiting for the end of
    // the rows.
    writer.write("{\"path\":\"/a.pdf\"}\n");
    writer.flush();
    // The pause gives the run time to reach the blocked read before the signal comes.
    QThread::msleep(300);
    run.terminate();
    EXPECT_TRUE(run.waitForFinished(5000));
    // A stopped run ends with status 4 and writes nothing to standard error.
    EXPECT_EQ(run.exitCode(), 4);
    EXPECT_TRUE(run.readAllStandardError().isEmpty());
    // The output the run made to hold its lock goes with it.
    EXPECT_FALSE(QFile::exists(output));
}
#endif
