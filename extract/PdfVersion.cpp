/*
 * Finds the PDF version text in a file's first bytes. readPdfVersion opens a regular file, reads
 * the header window once and passes it to pdfVersionText, which scans for "%PDF-". Each Failure
 * along the way becomes a StepFailure with that step's number.
 */
#include "extract/PdfVersion.h"

#include "core/Failure.h"
#include "extract/RegularFile.h"

#include <QFile>

namespace
{
const char kHeader[] = "%PDF-";
// sizeof counts the terminating null, so this is 5, the length of "%PDF-".
constexpr qsizetype kHeaderSize = sizeof(kHeader) - 1;
} // namespace

QString pdfVersionText(const QByteArray& head)
{
    const QByteArray window = head.left(kPdfHeaderWindow);
    const qsizetype header = window.indexOf(kHeader);
    if (head.isEmpty())
        throw Failure(QStringLiteral("The file is empty"));
    if (header < 0)
        throw Failure(
            QStringLiteral("The file's first %1 bytes hold no PDF header").arg(kPdfHeaderWindow));
    // For "%PDF-1.4" then LF, header is 0 and the LF sits at 8, so mid(1, 7) gives "PDF-1.4".
    for (qsizetype i = header + kHeaderSize; i < window.size(); ++i) {
        const char byte = window.at(i);
        // The text ends before the byte that precedes a "%", or at the line end.
        if (byte == '%')
            return QString::fromLatin1(window.mid(header + 1, i - 1 - (header + 1)));
        if (byte == '\r' || byte == '\n')
            return QString::fromLatin1(window.mid(header + 1, i - (header + 1)));
    }
    throw Failure(QStringLiteral("The file's header holds no version text"));
}

QString readPdfVersion(const QString& path)
{
    QFile file;
    try {
        openRegularFile(file, path);
    } catch (const Failure& e) {
        throw StepFailure(320, QString::fromUtf8(e.what()));
    }
    const QByteArray head = file.read(kPdfHeaderWindow);
    // This is checked before parsing, so a read error is reported as step 324 and not as a missing
    // header.
    if (file.error() != QFileDevice::NoError)
        throw StepFailure(324, file.errorString());
    try {
        return pdfVersionText(head);
    } catch (const Failure& e) {
        throw StepFailure(328, QString::fromUtf8(e.what()));
    }
}
