#include "extract/PdfVersion.h"

#include "core/Failure.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace
{
constexpr qsizetype kMissing = -1;

qsizetype firstLineEnd(const QByteArray& head)
{
    for (qsizetype i = 2; i < head.size(); ++i)
        if (head.at(i) == '\r' || head.at(i) == '\n')
            return i;
    return kMissing;
}
} // namespace

std::optional<QString> pdfVersionText(const QByteArray& head)
{
    const qsizetype percent = head.indexOf('%', 1);
    const qsizetype lineEnd = firstLineEnd(head);
    if (percent == 1)
        throw Failure(QStringLiteral("The file's header holds no version text"));
    if (percent == kMissing && lineEnd == kMissing)
        return std::nullopt;
    qsizetype length = std::numeric_limits<qsizetype>::max();
    if (percent != kMissing)
        length = percent - 2;
    if (lineEnd != kMissing)
        length = std::min(length, lineEnd - 1);
    return QString::fromLatin1(head.mid(1, length));
}

QString readPdfVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StepFailure(320, file.errorString());
    QByteArray head;
    for (;;) {
        const QByteArray chunk = file.read(1024);
        if (file.error() != QFileDevice::NoError)
            throw StepFailure(324, file.errorString());
        head += chunk;
        try {
            if (std::optional<QString> version = pdfVersionText(head))
                return *version;
        } catch (const Failure& e) {
            throw StepFailure(328, QString::fromUtf8(e.what()));
        }
        if (chunk.isEmpty())
            throw StepFailure(328, QStringLiteral("The file's header holds no version text"));
    }
}
