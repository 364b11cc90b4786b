// The file and clipboard layouts of a results table made from arbitrary bytes.
//
// The input: a first byte whose lowest bit chooses how the rest is read (set: UTF-16 code units,
// little-endian, so lone surrogates occur; clear: UTF-8). The text is split at U+001E into the
// header line and the rows, each split at U+001F into cells; a row that begins with U+0018 is
// not ticked. Every other character, control characters included, is cell text.
#include "output/ResultsText.h"

#include <QStringDecoder>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
const QChar kRowSeparator(0x1E);
const QChar kCellSeparator(0x1F);
const QChar kUnticked(0x18);

QString inputText(const uint8_t* data, size_t size)
{
    if (size == 0)
        return QString();
    if (data[0] & 1) {
        QString text;
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(char16_t(data[i] | data[i + 1] << 8));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
}

ResultsData resultsOf(const QString& text)
{
    ResultsData results;
    const QStringList records = text.split(kRowSeparator);
    results.headers = records.front().split(kCellSeparator);
    for (qsizetype r = 1; r < records.size(); ++r) {
        QString record = records.at(r);
        ResultRow row;
        row.ticked = !record.startsWith(kUnticked);
        if (!row.ticked)
            record.remove(0, 1);
        row.cells = record.split(kCellSeparator);
        results.rows.push_back(row);
    }
    return results;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Every line holds `tabs` Tabs and no other control character, and the first `aligned` fields
// of all lines have one width per column.
void checkAligned(const QStringList& lines, qsizetype tabs, qsizetype aligned)
{
    std::vector<qsizetype> widths;
    for (const QString& line : lines) {
        check(line.count(QLatin1Char('\t')) == tabs);
        for (const QChar c : line)
            check(c == QLatin1Char('\t') || (c.unicode() >= 0x20 && c.unicode() != 0x7F));
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (qsizetype c = 0; c < aligned; ++c) {
            if (widths.size() <= size_t(c))
                widths.push_back(fields.at(c).size());
            check(widths.at(size_t(c)) == fields.at(c).size());
        }
    }
}

void checkFileLayout(const ResultsData& results, qsizetype ticked)
{
    // Read back keeping a U+FEFF the first cell may start with, which is text, not a byte-order
    // mark: the layout writes none.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(renderFileLayout(results));
    // The header and the ticked rows, each ending in Tab CR LF, and one further CR LF.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    check(lines.size() == ticked + 3);
    check(lines.takeLast().isEmpty() && lines.takeLast().isEmpty());
    const qsizetype columns = results.columnCount();
    for (const QString& line : lines)
        check(columns == 0 ? line.isEmpty() : line.endsWith(QLatin1Char('\t')));
    checkAligned(lines, columns, columns);
}

void checkClipboardLayout(const ResultsData& results, qsizetype ticked)
{
    const QString text = renderClipboardLayout(results);
    // The ticked rows, each ending in CR LF; the last cell neither padded nor followed by a Tab.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    check(lines.size() == ticked + 1);
    check(lines.takeLast().isEmpty());
    const qsizetype columns = results.columnCount();
    for (const QString& line : lines)
        check(!line.endsWith(QLatin1Char(' ')) && (columns > 0 || line.isEmpty()));
    checkAligned(lines, std::max<qsizetype>(columns - 1, 0), std::max<qsizetype>(columns - 1, 0));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ResultsData results = resultsOf(inputText(data, size));
    const qsizetype ticked = std::count_if(
        results.rows.begin(), results.rows.end(), [](const ResultRow& row) { return row.ticked; });
    checkFileLayout(results, ticked);
    checkClipboardLayout(results, ticked);
    return 0;
}
