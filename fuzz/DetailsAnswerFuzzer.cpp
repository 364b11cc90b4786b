// The details helper's answer parser over arbitrary bytes taken as one answer line, and the
// answer split into its summary and its details, the document's times read.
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
    const DocumentInfo details = detailsOf(answer->values);
    const auto ofTheSummary = [](const QString& field) {
        return field == Summary || field == PageCount || field == Version
            || field.startsWith(infoField(QString()));
    };
    for (auto value = details.texts.cbegin(); value != details.texts.cend(); ++value)
        if (ofTheSummary(value.key()))
            std::abort();
    for (const QString& cut : details.texts.value(Cut).split(QLatin1Char(',')))
        if (cut.startsWith(infoField(QString())))
            std::abort();
    // Every time read is a time, and the details as an answer's values read as the same details:
    // each time with its offset, or without one.
    for (auto time = details.times.cbegin(); time != details.times.cend(); ++time)
        if (!time->isValid() || details.texts.contains(time.key()) || ofTheSummary(time.key()))
            std::abort();
    if (!(detailsOf(detailsValues(details)) == details))
        std::abort();
    return 0;
}
