#include "extract/PdfVersion.h"
#include "core/Failure.h"

#include "tests/support/TestPdf.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(PdfVersion, CommonHeadersGiveTheVersionWithoutLineEnd)
{
    EXPECT_EQ(pdfVersionText("%PDF-1.4\n%\xe2\xe3"), "PDF-1.4");
    EXPECT_EQ(pdfVersionText("%PDF-1.7\r\n%\xe2\xe3"), "PDF-1.7");
    EXPECT_EQ(pdfVersionText("%PDF-1.4\r%"), "PDF-1.4");
    // The byte before the "%" is never part of it.
    EXPECT_EQ(pdfVersionText("%PDF-2.0 %"), "PDF-2.0");
    EXPECT_EQ(pdfVersionText("%PDF-1.3x%"), "PDF-1.3");
    // The first byte is not looked at.
    EXPECT_EQ(pdfVersionText("XPDF-1.5\n"), "PDF-1.5");
}

TEST(PdfVersion, HeaderWithoutCommentLineEndsAtItsLineEnd)
{
    EXPECT_EQ(pdfVersionText("%PDF-1.5\n1 0 obj\n<<>>\nendobj\n"), "PDF-1.5");
}

TEST(PdfVersion, UndecidedUntilAnEndIsSeen)
{
    EXPECT_EQ(pdfVersionText(""), std::nullopt);
    EXPECT_EQ(pdfVersionText("%PDF-1.4"), std::nullopt);
    // A line end right after the first byte does not end it; the text may then be empty.
    EXPECT_EQ(pdfVersionText("%\n"), std::nullopt);
    EXPECT_EQ(pdfVersionText("%\r%"), "");
    EXPECT_EQ(pdfVersionText("%\rX\n"), "\rX");
    EXPECT_EQ(pdfVersionText("%P%"), "");
}

TEST(PdfVersion, PercentRightAfterTheFirstByteHasNoText)
{
    EXPECT_THROW(pdfVersionText("%%PDF-1.4\n"), Failure);
}

TEST(PdfVersion, ReadFromFileStopsEarlyAndNamesTheFailingStep)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("a.pdf");
    writeTestPdf(pdf);
    EXPECT_TRUE(readPdfVersion(pdf).startsWith("PDF-1."));

    // A version whose end lies beyond the first chunk is still found.
    const QString late = dir.filePath("late.pdf");
    writeBytes(late, "%PDF-" + QByteArray(3000, '9') + "\n");
    EXPECT_EQ(readPdfVersion(late), "PDF-" + QString(3000, '9'));

    const auto failingStep = [](const QString& path) {
        try {
            readPdfVersion(path);
        } catch (const StepFailure& e) {
            return e.step();
        }
        return 0;
    };
    EXPECT_EQ(failingStep(dir.filePath("missing.pdf")), 320);
    EXPECT_EQ(failingStep(dir.path()), 320);
    writeBytes(dir.filePath("empty.pdf"), "");
    EXPECT_EQ(failingStep(dir.filePath("empty.pdf")), 328);
    writeBytes(dir.filePath("double.pdf"), "%%PDF-1.4\n");
    EXPECT_EQ(failingStep(dir.filePath("double.pdf")), 328);
}
