#include "extract/ResultColumns.h"

#include "core/ErrorReport.h"
#include "core/Failure.h"
#include "core/SettingsStore.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultsTable.h"

namespace
{
template <typename Wanted> void rebuild(ResultsTable& table, Steps& steps, Wanted&& wanted)
{
    steps(104, [&] { table.removeAllColumns(); });
    steps(106, [&] { table.addColumn(kFilenameHeader); });
    for (const Property& property : kPropertyCatalogue) {
        if (wanted(property))
            steps(112 + 2 * property.number,
                [&] { table.addColumn(QString::fromLatin1(property.header)); });
    }
}
} // namespace

void StoredColumns::rebuildColumns(ResultsTable& table, Steps& steps) const
{
    rebuild(table, steps, [&](const Property& property) {
        const QString key = QString::fromLatin1(property.key);
        bool wanted = true;
        steps(110, [&] {
            const std::optional<double> value = m_settings.readNumber(key, 1);
            if (!value)
                throw Failure(
                    QStringLiteral("Type mismatch: the setting \"%1\" is not a number").arg(key));
            wanted = *value == 1;
        });
        return wanted;
    });
}

void ChosenColumns::rebuildColumns(ResultsTable& table, Steps& steps) const
{
    rebuild(table, steps, [&](const Property& property) {
        return m_headers.contains(QString::fromLatin1(property.header));
    });
}

bool writeCell(ResultsTable& table, int row, const QString& header, const QString& value)
{
    const int index = table.subItemIndexOf(header);
    if (index <= 0)
        return false;
    table.setSubItem(row, index, value);
    return true;
}
