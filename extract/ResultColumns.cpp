/*
 * Builds column header lists by filtering the property catalogue with a predicate. Every list
 * starts with the filename header and keeps catalogue order. `StoredColumns` reads each property's
 * setting through the step runner, and `ChosenColumns` matches header texts. `documentFields`
 * lists the catalogue headers that come from document details.
 */
#include "extract/ResultColumns.h"

#include "core/ErrorReport.h"
#include "core/Failure.h"
#include "core/SettingsStore.h"
#include "extract/PropertyCatalogue.h"

namespace
{
template <typename Wanted> QStringList chosen(Wanted&& wanted)
{
    // Column 0 is always the filename, whatever the predicate selects.
    QStringList headers { kFilenameHeader };
    for (const Property& property : kPropertyCatalogue) {
        if (wanted(property))
            headers.append(property.headerText());
    }
    return headers;
}
} // namespace

const Property* propertyWithHeader(const QString& header)
{
    // Compares against the raw `header` field and returns the first match, or `nullptr` when none
    // matches.
    for (const Property& property : kPropertyCatalogue)
        if (header == QLatin1String(property.header))
            return &property;
    return nullptr;
}

namespace
{
// The step of reading the chosen columns, numbered as the error reports of the handler that asks
// for them show it.
namespace StoredColumnsStep
{
enum : int
{
    ReadChoice = 110,
};
}
} // namespace

QStringList StoredColumns::headers(Steps& steps) const
{
    return chosen([&](const Property& property) {
        // Starts true, so when a read fails inside `steps` the column is still added.
        bool wanted = true;
        steps(StoredColumnsStep::ReadChoice, [&] {
            const std::optional<double> value = m_settings.read(property.setting());
            if (!value)
                throw Failure(QStringLiteral("Type mismatch: the setting \"%1\" is not a number")
                                  .arg(QLatin1String(property.key)));
            // Only exactly 1 selects the column, so 0 or 2 leaves it out.
            wanted = *value == 1;
        });
        return wanted;
    });
}

QStringList ChosenColumns::headers(Steps&) const
{
    return chosen(
        [&](const Property& property) { return m_headers.contains(property.headerText()); });
}

QStringList documentFields()
{
    // `mid(1)` drops the filename header that `chosen` always puts first.
    return chosen([](const Property& property) { return property.sources & FromDetails; }).mid(1);
}

QStringList documentFields(const QStringList& headers)
{
    QStringList fields;
    // The result follows catalogue order, and a header given twice is listed once.
    for (const QString& field : documentFields())
        if (headers.contains(field))
            fields.append(field);
    return fields;
}
