/*
 * Reads the dump program's text output and picks out the values of the catalogue's properties.
 * Each line is tried against every property that has a dump line form: either an "InfoKey: " line
 * naming the key exactly, whose value is on the next line after "InfoValue:", or a line beginning
 * with the key, whose value follows on it. Values come out in line order, properties in catalogue
 * order within a line, and one line may give several.
 */
#include "extract/DumpParser.h"

#include "extract/PropertyCatalogue.h"

namespace
{
// The text after a leading tag, trimmed; a text in the tag's place stays. Copied once: a value
// may be megabytes long.
QString valueAfter(QStringView line, const QString& tag)
{
    // When the next line lacks the "InfoValue:" tag, the whole line is taken as the value.
    return trimSpaces(line.startsWith(tag) ? line.sliced(tag.size()) : line);
}
} // namespace

QString trimSpaces(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only blanks are trimmed; tabs and other white space stay.
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.sliced(first, last - first).toString();
}

QStringList dumpLines(const QByteArray& dump)
{
    // A "\r\n" line end loses its "\r" too, so the keys match either way.
    QStringList lines = QString::fromUtf8(dump).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

std::vector<DumpValue> parseDump(const QStringList& lines)
{
    static const QString kInfoKey = QStringLiteral("InfoKey: ");
    static const QString kInfoValue = QStringLiteral("InfoValue:");
    std::vector<DumpValue> values;
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const QString& line = lines.at(j);
        for (const Property& property : kPropertyCatalogue) {
            const QLatin1String key(property.dumpKey ? property.dumpKey : "");
            switch (property.dumpLine) {
            case DumpLine::None:
                break;
            case DumpLine::KeyThenValue:
                // The length check makes the key match exactly: "InfoKey: Title" matches Title,
                // "InfoKey: TitleX" does not.
                if (line.size() == kInfoKey.size() + key.size() && line.startsWith(kInfoKey)
                    && QStringView(line).sliced(kInfoKey.size()) == key) {
                    std::optional<QString> value;
                    // A key on the last line has no value line and is reported with no value.
                    if (j + 1 < lines.size())
                        value = valueAfter(lines.at(j + 1), kInfoValue);
                    values.push_back({ property.headerText(), value, property.dumpStep });
                }
                break;
            case DumpLine::KeyAndValue:
                if (line.startsWith(key))
                    values.push_back({ property.headerText(),
                        trimSpaces(QStringView(line).sliced(key.size())), property.dumpStep });
                break;
            }
        }
    }
    return values;
}
