// The details helper's answer parser over arbitrary bytes taken as one answer line.
#include "extract/DetailsProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace DetailsProtocol;
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Answer> answer = parseAnswer(line);
    if (!answer)
        return 0;
    // An answer read is written as a line that reads as the same answer.
    const std::optional<Answer> again = parseAnswer(answerLine(*answer));
    if (!again || again->id != answer->id || again->ok != answer->ok
        || again->values != answer->values || again->message != answer->message
        || again->outOfMemory != answer->outOfMemory || again->outOfTime != answer->outOfTime)
        std::abort();
    return 0;
}
