// The dump parser over arbitrary bytes taken as a dump program's output.
#include "extract/DumpParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray dump
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const DumpValue& value : parseDump(dumpLines(dump))) {
        // A value is written trimmed.
        if (value.value
            && (value.value->startsWith(QLatin1Char(' '))
                || value.value->endsWith(QLatin1Char(' '))))
            std::abort();
    }
    return 0;
}
