// Names as the batch mode shows them: never two alike, nothing in them that acts on a terminal,
// and a failure's reason kept whatever the name holds.
#include "tests/batch/BatchProcess.h"
#include "tests/support/TestPdf.h"

#include "core/NativePath.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

TEST(BatchShownNames, NamesAreShownUnambiguouslyAndInertInEveryOutput)
{
    QTemporaryDir temp;
    const QString raw = pathFromNative(QFile::encodeName(temp.path()) + "/a\xff.pdf");
    const QString literal = temp.filePath(QStringLiteral("a\\xFF.pdf"));
    const QString made = temp.filePath(QStringLiteral("made.pdf"));
    writeTestPdf(made, { { "/Title", "Raw" } });
    ASSERT_EQ(std::rename(QFile::encodeName(made).constData(), nativePath(raw).constData()), 0);
    writeTestPdf(literal, { { "/Title", "Literal" } });
    // Not PDF files, so that their failures are said on the error stream.
    const QString acting = temp.filePath(QString::fromUtf16(u"csi\u009B31m\u2028\u202E.pdf"));
    const QString broken = temp.filePath(QStringLiteral("line\nbreak.pdf"));
    for (const QString& name : { acting, broken }) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a document");
    }
    // The folder is walked: a name that is not text cannot be handed over as an argument here.
    const QString folder = temp.path();
    const struct
    {
        QString path;
        QString shown;
    } names[] = {
        { raw, folder + "/a\\xFF.pdf" },
        { literal, folder + "/a\\\\xFF.pdf" },
        { acting, folder + "/csi\\u009B31m\\u2028\\u202E.pdf" },
        { broken, folder + "/line\\x0Abreak.pdf" },
    };
    const BatchResult text
        = runFolioscope(QStringList { "--batch", "--properties", "Title", folder });
    EXPECT_EQ(text.exitCode, 1) << text.err.toStdString();
    const QString out = QString::fromUtf8(text.out);
    for (const auto& [path, shown] : names) {
        EXPECT_TRUE(out.contains(shown + ' ') || out.contains(shown + '\t')) << shown.toStdString();
        if (path == acting || path == broken) {
            EXPECT_TRUE(text.err.contains(shown + ": metadata dump: ")) << text.err.toStdString();
        }
    }
    for (const char16_t acts : { u'\u009B', u'\u2028', u'\u202E' })
        EXPECT_FALSE(out.contains(QChar(acts)) || text.err.contains(QChar(acts)));
    EXPECT_EQ(beforeSummary(text.err).count('\n'), 2) << text.err.toStdString();

    // A row of an earlier run for the name that reads like an escape is that file's alone.
    const QString done = temp.filePath(QStringLiteral("done.jsonl"));
    const BatchResult first = runFolioscope(
        { "--batch", "--format", "jsonl", "--properties", "Title", "-o", done, literal });
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const BatchResult resumed = runFolioscope(
        { "--batch", "--format", "jsonl", "--properties", "Title", "--skip-done", done, folder });
    EXPECT_EQ(resumed.exitCode, 1) << resumed.err.toStdString();
    EXPECT_TRUE(resumed.out.contains("\"title\":\"Raw\"")) << resumed.out.toStdString();
    EXPECT_FALSE(resumed.out.contains("Literal")) << resumed.out.toStdString();
}
