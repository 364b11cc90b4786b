#include "output/ResultsExport.h"

#include "core/ErrorReport.h"
#include "extract/PropertyCatalogue.h"
#include "output/Spreadsheet.h"

#include <QLocale>

namespace
{
struct Export
{
    const ResultsData& data;
    Spreadsheet& sheet;
    Steps& steps;
    EventPump& pump;
    int cut = 0;

    bool cell(int step, int row, int column, const QString& text)
    {
        pump();
        return steps(step, [&] {
            if (!sheet.setCellText(row, column, text))
                ++cut;
        });
    }

    bool headers()
    {
        for (int x = 0; x < data.columnCount(); ++x) {
            if (!cell(x == 0 ? 116 : 120, 1, x + 1, data.headers.at(x)))
                return false;
        }
        return true;
    }

    bool rows()
    {
        for (int x = 0; x < data.rowCount(); ++x) {
            pump();
            if (data.rows[size_t(x)].ticked && !row(x))
                return false;
        }
        return true;
    }

    bool row(int x)
    {
        const int sheetRow = x + 2;
        for (int y = 0; y < data.columnCount(); ++y) {
            const bool written = y == 0
                ? cell(142, sheetRow, 1, data.cell(x, 0))
                : value(sheetRow, y + 1, data.headers.at(y), data.cell(x, y));
            if (!written)
                return false;
        }
        return true;
    }

    // A property's value: typed where its kind and its text allow, else text.
    bool value(int row, int column, const QString& header, const QString& text)
    {
        const Property* property = propertyWithHeader(header);
        const ValueKind kind = property ? property->kind : ValueKind::Text;
        if (kind == ValueKind::Count) {
            bool number = false;
            const qlonglong count = text.toLongLong(&number);
            if (number) {
                pump();
                return steps(146, [&] { sheet.setCellNumber(row, column, double(count)); });
            }
        } else if (kind == ValueKind::Time) {
            const QDateTime time = QLocale().toDateTime(text, QLocale::ShortFormat);
            if (time.isValid()) {
                pump();
                return steps(146, [&] { sheet.setCellTime(row, column, time); });
            }
        }
        return cell(146, row, column, withoutEqualsSigns(text));
    }
};
} // namespace

QString withoutEqualsSigns(QString value)
{
    return value.remove(QLatin1Char('='));
}

std::optional<int> exportResults(
    const ResultsData& data, Spreadsheet& sheet, Steps& steps, EventPump pump)
{
    Export run { data, sheet, steps, pump };
    const bool done = steps(104, [&] { sheet.addWorkbook(); }) && run.headers() && run.rows()
        && steps(156, [&] { sheet.fitColumns(); }) && steps(158, [&] { sheet.makeVisible(); });
    if (!done)
        return std::nullopt;
    return run.cut;
}
