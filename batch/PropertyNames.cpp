#include "batch/PropertyNames.h"

#include "extract/PropertyCatalogue.h"
#include "output/RowFormats.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
QStringList allProperties()
{
    QStringList headers;
    for (const Property& property : kPropertyCatalogue)
        headers.append(property.headerText());
    return headers;
}

// A property's name as it is compared: letter case, spaces and underscores left out, so
// "number of pages", "NumberOfPages" and "Number_Of_Pages" are one name.
QString comparable(const QString& name)
{
    QString text;
    for (const QChar c : name)
        if (!c.isSpace() && c != QLatin1Char('_'))
            text += c.toCaseFolded();
    return text;
}

// The edits (a character put in, left out or changed) that make one name the other.
int editDistance(const QString& a, const QString& b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({ above + 1, row[size_t(j - 1)] + 1,
                diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1) });
            diagonal = above;
        }
    }
    return row.back();
}

// The property a name means: its header or its jsonl key, compared as comparable() says.
const Property* propertyNamed(const QString& name)
{
    const QString wanted = comparable(name);
    for (const Property& property : kPropertyCatalogue)
        if (comparable(QString::fromLatin1(property.header)) == wanted
            || comparable(QString::fromLatin1(property.jsonKey)) == wanted)
            return &property;
    return nullptr;
}

// The usage error for a name that is no property: the headers nearest to it, if any are near.
QString unknownProperty(const QString& name)
{
    const QString wanted = comparable(name);
    std::vector<std::pair<int, QString>> near;
    for (const Property& property : kPropertyCatalogue) {
        const int distance
            = std::min(editDistance(wanted, comparable(QString::fromLatin1(property.header))),
                editDistance(wanted, comparable(QString::fromLatin1(property.jsonKey))));
        if (distance <= std::max(2, int(wanted.size()) / 3))
            near.emplace_back(distance, QString::fromLatin1(property.header));
    }
    std::stable_sort(
        near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (size_t i = 0; i < near.size() && i < 3; ++i)
        names.append(QStringLiteral("\"%1\"").arg(near[i].second));
    const QString message = QStringLiteral("unknown property \"%1\"").arg(name);
    if (names.isEmpty())
        return message + QStringLiteral(" (--list-properties lists them)");
    return message + QStringLiteral("; did you mean %1?").arg(names.join(QStringLiteral(" or ")));
}
} // namespace

// The headers named in a comma-separated list ("all": every one), put in catalogue order; nullopt
// and the usage error when one is not a property or none is named.
std::optional<QStringList> propertiesFromList(const QString& list, QString& error)
{
    if (list.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return allProperties();
    QStringList wanted;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const Property* property = propertyNamed(name);
        if (!property) {
            error = unknownProperty(name);
            return std::nullopt;
        }
        wanted.append(property->headerText());
    }
    if (wanted.isEmpty()) {
        error = QStringLiteral("--properties needs at least one property, or all");
        return std::nullopt;
    }
    QStringList ordered;
    for (const QString& header : allProperties())
        if (wanted.contains(header))
            ordered.append(header);
    return ordered;
}

QString propertiesText()
{
    QString text;
    for (const Property& property : kPropertyCatalogue)
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(property.headerText(), QString::fromLatin1(property.jsonKey),
                        valueKindName(property));
    return text;
}
