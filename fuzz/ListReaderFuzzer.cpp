// The reader of lists and option files over arbitrary bytes, with small bounds: each record comes
// whole, without its separator and within its bound, in order, and together with the separators
// and the rest they are every byte read.
#include "batch/InputLines.h"
#include "fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the separator and whether empty records are handed over.
    const char separator = (data[0] & 1) ? '\0' : '\n';
    const RecordBounds bounds { 64, 4096, (data[0] & 2) != 0 };
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const InputFile file(QString::fromStdString(FuzzFile::write(data + 1, size - 1)));
    QByteArray joined;
    qint64 lastLine = 0;
    try {
        const QByteArray rest = readRecords(
            file.descriptor(), separator, bounds, [&](QByteArray record, qint64 line) {
                if (record.size() > bounds.record || record.contains(separator) || line <= lastLine
                    || (bounds.skipEmpty && record.isEmpty()))
                    std::abort();
                lastLine = line;
                joined += record;
            });
        joined += rest;
        QByteArray expected = bytes;
        expected.replace(QByteArray(1, separator), QByteArray());
        if (joined != expected)
            std::abort();
    } catch (const Failure&) {
        if (bytes.size() <= bounds.record && bytes.size() <= bounds.whole)
            std::abort();
    }
    return 0;
}
