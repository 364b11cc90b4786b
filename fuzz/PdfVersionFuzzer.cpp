// The PDF version reader over arbitrary first bytes of a file: from memory, and from a file.
#include "core/Failure.h"
#include "extract/PdfVersion.h"
#include "fuzz/FuzzFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The version text never runs on past the header line.
void checkVersionText(const QString& text)
{
    if (text.indexOf(QLatin1Char('\n')) >= 0 || text.indexOf(QLatin1Char('\r')) >= 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray head
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        checkVersionText(pdfVersionText(head));
    } catch (const Failure&) { }

    try {
        checkVersionText(readPdfVersion(QString::fromStdString(FuzzFile::write(data, size))));
    } catch (const StepFailure& failure) {
        // The file is there and readable: only the version text may be missing.
        if (failure.step() == 320 || failure.step() == 324)
            std::abort();
    }
    return 0;
}
