/*
 * Turns a provider's matching lists of column names and detail texts into one item's details. Each
 * non-empty text is matched by its column name either to a file date, read in the locale's short
 * format, or to a document field fed by the details, whose times are parsed as ISO 8601.
 */
#include "extract/FileDetails.h"

#include "extract/PropertyCatalogue.h"

#include <QLocale>

ItemDetails detailsFromColumns(const QStringList& columnNames, const QStringList& texts)
{
    ItemDetails details;
    const QLocale locale;
    // A name or text without a partner is not read: three names and two texts read two columns.
    const qsizetype columns = std::min(columnNames.size(), texts.size());
    for (qsizetype j = 0; j < columns; ++j) {
        const QString& column = columnNames.at(j);
        const QString& text = texts.at(j);
        if (text.isEmpty())
            continue;
        if (column == QLatin1String("Date Modified"))
            details.modified = locale.toDateTime(text, QLocale::ShortFormat);
        else if (column == QLatin1String("Date Created"))
            details.created = locale.toDateTime(text, QLocale::ShortFormat);
        else if (column == QLatin1String("Date Accessed"))
            details.accessed = locale.toDateTime(text, QLocale::ShortFormat);
        else if (const Property* property = propertyWithHeader(column);
                 property && (property->sources & FromDetails)) {
            // A document time that does not parse as ISO 8601 leaves its field out rather than
            // keeping the text.
            if (property->kind != ValueKind::DocumentTime)
                details.document.texts.insert(column, text);
            else if (const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
                     time.isValid())
                details.document.times.insert(column, time);
        }
    }
    return details;
}
