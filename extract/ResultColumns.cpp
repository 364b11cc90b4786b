#include "extract/ResultColumns.h"

#include "core/Failure.h"
#include "core/SettingsStore.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultsTable.h"
#include "extract/RunReport.h"

void RebuildResultColumns(ResultsTable& table, const SettingsStore& settings, RunReport& report)
{
    report(104, [&] { table.removeAllColumns(); });
    report(106, [&] { table.addColumn(kFilenameHeader); });
    for (const Property& property : kPropertyCatalogue) {
        const QString key = QString::fromLatin1(property.key);
        bool wanted = true;
        report(110, [&] {
            const std::optional<double> value = settings.readNumber(key, 1);
            if (!value)
                throw Failure(
                    QStringLiteral("Type mismatch: the setting \"%1\" is not a number").arg(key));
            wanted = *value == 1;
        });
        if (wanted)
            report(112 + 2 * property.number,
                [&] { table.addColumn(QString::fromLatin1(property.header)); });
    }
}

bool writeCell(ResultsTable& table, int row, const QString& header, const QString& value)
{
    const int index = table.subItemIndexOf(header);
    if (index <= 0)
        return false;
    table.setSubItem(row, index, value);
    return true;
}
