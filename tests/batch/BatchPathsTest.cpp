// Where the batch mode writes: its results through links others may have planted.

#include "tests/batch/BatchProcess.h"
#include "tests/support/TestPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString kSamples = QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/Samples");

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Another user's link in /tmp or any folder like it would have the results replace, or be
// written into, whatever file of ours the link names.
TEST(BatchPaths, ResultsGoThroughNoLinkOfAnotherUserInASharedFolder)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "only root can give a link to another user";
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString ours = dir.filePath(QStringLiteral("ours"));
    const QString link = shared + QStringLiteral("/results");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(ours).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    const QString input = kSamples + QStringLiteral("/Untitled Scan.pdf");
    for (const QStringList& output : QList<QStringList> { { QStringLiteral("-o"), link },
             { QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("-o"), link },
             { QStringLiteral("--xlsx"), link } }) {
        SCOPED_TRACE(output.join(QLatin1Char(' ')).toStdString());
        writeBytes(ours, "kept\n");
        const BatchResult batch = runFolioscope(
            QStringList { QStringLiteral("--batch") } + output + QStringList { input });
        // The results could not be written.
        EXPECT_EQ(batch.exitCode, 4);
        EXPECT_TRUE(batch.err.contains(
            QStringLiteral("refusing to follow a link in a shared folder that another user owns: ")
            + link))
            << batch.err.toStdString();
        EXPECT_EQ(contentOf(ours), "kept\n");
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), ours);
    }
}
