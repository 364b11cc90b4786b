// The details helper's request parser over arbitrary bytes taken as one request line.
#include "extract/DetailsProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace DetailsProtocol;
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Request> request = parseRequest(line);
    if (!request)
        return 0;
    // A request read is written as a line that reads as the same request.
    const std::optional<Request> again = parseRequest(requestLine(*request));
    if (!again || again->id != request->id || again->fields != request->fields
        || again->path != request->path || again->password != request->password
        || again->timeoutMs != request->timeoutMs)
        std::abort();
    return 0;
}
