// The details helper's answer parser over arbitrary bytes taken as one answer line, and the
// answer split into its summary and its details.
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
    // The summary is there exactly when the answer says so, and the details keep none of it.
    const std::optional<SummaryValues> summary = summaryOf(answer->values);
    if (summary.has_value() != answer->values.contains(Summary))
        std::abort();
    const QHash<QString, QString> details = detailsOf(answer->values);
    for (auto value = details.cbegin(); value != details.cend(); ++value)
        if (value.key() == Summary || value.key() == PageCount || value.key() == Version
            || value.key().startsWith(infoField(QString())))
            std::abort();
    for (const QString& cut : details.value(Cut).split(QLatin1Char(',')))
        if (cut.startsWith(infoField(QString())))
            std::abort();
    return 0;
}
