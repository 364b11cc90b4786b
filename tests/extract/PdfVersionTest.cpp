/*
 * Checks readPdfVersion against files written into a temporary directory. It should return the
 * header text that follows the "%" up to the line end, provided that line ends within the first
 * 1024 bytes, and otherwise throw a StepFailure carrying a step number. Only regular files are
 * read, including ones reached through a link; anything else fails with a fixed message.
 */
#include "extract/PdfVersion.h"
#include "core/Failure.h"

#include "tests/support/TestPdf.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

namespace
{
// The expected version is compared only when failingStep is 0; otherwise only the step number at
// the front of the result is checked.
struct VersionCase
{
    const char* name;
    QByteArray bytes;
    QString version; // when no step fails
    int failingStep = 0;
};

// The version of the file, or the number of the step that failed and its message.
QString versionOrFailure(const QString& path)
{
    try {
        return readPdfVersion(path);
    } catch (const StepFailure& e) {
        return QStringLiteral("step %1: %2").arg(e.step()).arg(QString::fromUtf8(e.what()));
    }
}

// Repeats the same 8 bytes, which hold "%", line breaks and "PDF" but never "%PDF", so a prefix
// built from them can never be taken for a header.
QByteArray junk(qsizetype size)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < size; ++i)
        bytes += "%\r\nPDF x"[i % 8];
    return bytes;
}
} // namespace

TEST(PdfVersion, HeaderWithinTheFirstKilobyteGivesTheVersion)
{
    // "%PDF-" plus 1010 nines plus the newline makes 1016 bytes, so even this long line still ends
    // inside the kilobyte.
    const QString nines(1010, '9');
    // Edge cases: junk(1015) plus the 9 header bytes ends exactly at byte 1024 and is accepted,
    // while junk(1019) pushes the newline to byte 1028 and is rejected.
    const VersionCase cases[] = {
        { "lf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj", "PDF-1.4" },
        { "crlf", "%PDF-1.7\r\n%\xe2\xe3\xcf\xd3\r\n", "PDF-1.7" },
        { "cr", "%PDF-1.4\r%", "PDF-1.4" },
        // The byte before the "%" is never part of it.
        { "blank before comment", "%PDF-2.0 %", "PDF-2.0" },
        { "letter before comment", "%PDF-1.3x%", "PDF-1.3" },
        { "comment at once", "%PDF-%", "PDF" },
        { "no comment line", "%PDF-1.5\n1 0 obj\n<<>>\nendobj\n", "PDF-1.5" },
        { "byte-order mark", "\xef\xbb\xbf%PDF-1.6\n%\xe2\xe3", "PDF-1.6" },
        { "mail header", "Content-Type: application/pdf\r\n\r\n%PDF-1.5\r\n%\xe2", "PDF-1.5" },
        // A prefix holding its own "%" and line ends.
        { "binary prefix", junk(128) + "%PDF-1.3\n%", "PDF-1.3" },
        { "line break first", "\n%PDF-1.4\n", "PDF-1.4" },
        { "stray percent first", "%%PDF-1.4\n", "PDF-1.4" },
        { "header ends the kilobyte", junk(1015) + "%PDF-1.4\n", "PDF-1.4" },
        { "long version", "%PDF-" + nines.toLatin1() + "\n", "PDF-" + nines },
        { "latin-1", "%PDF-1.4\xe9\n", QString::fromUtf8("PDF-1.4\xc3\xa9") },
        // No header, or its text does not end within the first kilobyte.
        { "empty", "", {}, 328 },
        { "not a pdf", "Just some notes, not a PDF at all.\n%", {}, 328 },
        { "lower case", "%pdf-1.4\n%", {}, 328 },
        { "header too late", junk(1100) + "%PDF-1.4\n%", {}, 328 },
        { "header cut by the kilobyte", junk(1019) + "%PDF-1.4\n%", {}, 328 },
        { "no end", "%PDF-1.4", {}, 328 },
        { "no end within the kilobyte", "%PDF-" + QByteArray(3000, '9') + "\n%", {}, 328 },
    };
    QTemporaryDir dir;
    for (const VersionCase& versionCase : cases) {
        // Each case gets its own file name, so no case reads another's bytes.
        const QString path = dir.filePath(QString::fromLatin1(versionCase.name) + ".pdf");
        writeBytes(path, versionCase.bytes);
        const QString result = versionOrFailure(path);
        if (versionCase.failingStep == 0)
            EXPECT_EQ(result, versionCase.version) << versionCase.name;
        else
            EXPECT_TRUE(result.startsWith(QStringLiteral("step %1: ").arg(versionCase.failingStep)))
                << versionCase.name << ": " << result.toStdString();
    }

    const QString written = dir.filePath("written.pdf");
    writeTestPdf(written);
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The version must match the first line the PDF writer produced, with its "%" and line end
    // dropped.
    EXPECT_EQ(readPdfVersion(written), QString::fromLatin1(file.readLine().mid(1).trimmed()));
}

TEST(PdfVersion, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.pdf"), "%PDF-1.6\n%");
    // A symbolic link to a regular file is followed and read like the file itself.
    ASSERT_TRUE(QFile::link(dir.filePath("a.pdf"), dir.filePath("link.pdf")));
    EXPECT_EQ(readPdfVersion(dir.filePath("link.pdf")), "PDF-1.6");

    const QString fifo = dir.filePath("fifo.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A link to a device is not a regular file even though the link resolves.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.pdf")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.pdf"), dir.filePath("dangling.pdf")));
    const QString notRegular = QStringLiteral("step 320: not a regular file");
    EXPECT_EQ(versionOrFailure(fifo), notRegular);
    EXPECT_EQ(versionOrFailure(dir.filePath("zero.pdf")), notRegular);
    EXPECT_EQ(versionOrFailure(dir.path()), notRegular);
    // A missing file, or a link whose target is gone, fails at the same step with the system's
    // error text.
    EXPECT_EQ(versionOrFailure(dir.filePath("missing.pdf")), "step 320: No such file or directory");
    EXPECT_EQ(
        versionOrFailure(dir.filePath("dangling.pdf")), "step 320: No such file or directory");
}
