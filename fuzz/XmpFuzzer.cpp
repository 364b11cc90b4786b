// The XMP reader over arbitrary bytes taken as a metadata packet.
#include "extract/XmpMetadata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// Text after the packet, as producers leave it (padding) or as damage does. It holds no byte that
// could end or make markup in any encoding the reader detects: no '<', '>', '=' or NUL.
const QByteArray kAfterPacket = QByteArrayLiteral(" \n\t\r padding \xff\xfe\xc3 &amp; ]] \"'/?");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray packet
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const XmpDetails details = parseXmp(packet);
    // A packet that gives details is well-formed to its outermost element's end, where it ends:
    // whatever follows is not read.
    if (!(details == XmpDetails {}) && !(parseXmp(packet + kAfterPacket) == details))
        std::abort();
    return 0;
}
