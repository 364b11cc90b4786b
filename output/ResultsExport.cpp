/*
 * Drives a spreadsheet through a sequence of steps. The Export struct keeps the run's state and
 * writes the headers, then every ticked row cell by cell, pumping events between writes.
 * exportResults chains these steps with the column fitting and showing of the workbook, so the
 * first failing step stops the chain. saveWorkbookAs moves a finished workbook file to its
 * destination, and withoutEqualsSigns prepares plain values.
 */
#include "output/ResultsExport.h"

#include "core/ErrorReport.h"
#include "core/SaveTarget.h"
#include "extract/PropertyCatalogue.h"
#include "output/ResultsText.h"
#include "output/Spreadsheet.h"

#include <QFile>
#include <QSaveFile>

namespace
{
// The steps of the export, numbered as the error reports of the handler that runs it show them.
namespace ExportStep
{
enum : int
{
    AddWorkbook = 104,
    WritePathHeader = 116,
    WriteHeader = 120,
    WritePath = 142,
    WriteCell = 146,
    FitColumns = 156,
    MakeVisible = 158,
};
}

// One export run. The cut field counts the text writes that setCellText reported as false, and
// exportResults returns that count.
struct Export
{
    const ResultsData& data;
    Spreadsheet& sheet;
    Steps& steps;
    EventPump& pump;
    MachineRows machine { data.headers, TimeStyle::Local };
    int cut = 0;

    // Returns false when the step fails, so each caller stops at once and the failure ends the
    // export.
    bool text(int step, int row, int column, const QString& text)
    {
        pump();
        return steps(step, [&] {
            if (!sheet.setCellText(row, column, text))
                ++cut;
        });
    }

    bool headers()
    {
        const QStringList headers = machine.headers();
        for (int x = 0; x < headers.size(); ++x) {
            // Header x goes to sheet row 1, column x + 1. The first header, the path's, is
            // reported under its own step.
            if (!text(x == 0 ? ExportStep::WritePathHeader : ExportStep::WriteHeader, 1, x + 1,
                    headers.at(x)))
                return false;
        }
        return true;
    }

    bool rows()
    {
        for (int x = 0; x < data.rowCount(); ++x) {
            // The pump runs for unticked rows too, so a long stretch of skipped rows still lets
            // events run.
            pump();
            if (data.rows[size_t(x)].ticked && !row(x))
                return false;
        }
        return true;
    }

    bool row(int x)
    {
        const ResultRow& row = data.rows[size_t(x)];
        // Table row 0 lands in sheet row 2, under the headers. Unticked rows keep their sheet row,
        // left empty.
        const int sheetRow = x + 2;
        const std::vector<Field> fields = machine.fields(row.values, row.error);
        for (int y = 0; y < data.columnCount(); ++y) {
            const bool written
                = y == 0 ? path(sheetRow, row) : value(sheetRow, y, row, fields.at(size_t(y)));
            if (!written)
                return false;
        }
        // The error goes in the column after the last value, under the "Error" header that
        // machine.headers() adds last.
        return text(ExportStep::WriteCell, sheetRow, data.columnCount() + 1, row.error);
    }

    bool path(int sheetRow, const ResultRow& row)
    {
        // The path cell takes the row's displayed text, not the machine field.
        return text(ExportStep::WritePath, sheetRow, 1, row.cells.value(0));
    }

    // A property's value in column y: typed where the row holds the value read.
    bool value(int sheetRow, int y, const ResultRow& row, const Field& field)
    {
        const Property* property = propertyWithHeader(data.headers.at(y));
        // A header with no known property is written as text.
        const ValueKind kind = property ? property->kind : ValueKind::Text;
        const QVariant read = row.values.value(y);
        // A typed time needs the stored value to be a valid QDateTime; anything else falls through
        // to text.
        if ((kind == ValueKind::Time || kind == ValueKind::DocumentTime)
            && read.typeId() == QMetaType::QDateTime && read.toDateTime().isValid()) {
            pump();
            return steps(ExportStep::WriteCell,
                [&] { sheet.setCellTime(sheetRow, y + 1, read.toDateTime().toLocalTime()); });
        }
        // A count becomes a number only when countField accepted it as a non-negative integer.
        if (kind == ValueKind::Count && field.kind == Field::Kind::Number) {
            pump();
            return steps(ExportStep::WriteCell,
                [&] { sheet.setCellNumber(sheetRow, y + 1, field.text.toDouble()); });
        }
        return text(ExportStep::WriteCell, sheetRow, y + 1, withoutEqualsSigns(row.cells.value(y)));
    }
};
} // namespace

void saveWorkbookAs(const QString& workbook, const QString& path)
{
    QFile from(workbook);
    // The whole workbook is read before the destination is touched, so a read failure leaves the
    // destination as it was.
    if (!from.open(QIODevice::ReadOnly))
        throw SaveFailure(path, from.errorString());
    const QByteArray bytes = from.readAll();
    from.close();
    SaveTarget target;
    // A failure resolving the target is reported as a SaveFailure that names the requested path.
    try {
        target = saveTargetOf(path);
    } catch (const Failure& e) {
        throw SaveFailure(path, QString::fromUtf8(e.what()));
    }
    if (target.inPlace) {
        QFile file(target.path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw SaveFailure(path, file.errorString());
    } else {
        QSaveFile file(target.path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw SaveFailure(path, file.errorString());
    }
    // The workbook file is removed only after a successful write; any throw above leaves it in
    // place.
    QFile::remove(workbook);
}

QString withoutEqualsSigns(QString value)
{
    return value.remove(QLatin1Char('='));
}

std::optional<int> exportResults(
    const ResultsData& data, Spreadsheet& sheet, Steps& steps, EventPump pump)
{
    Export run { data, sheet, steps, pump };
    // The && chain short-circuits, so the first failed step skips every later one and the result
    // is nullopt.
    const bool done = steps(ExportStep::AddWorkbook, [&] { sheet.addWorkbook(); }) && run.headers()
        && run.rows() && steps(ExportStep::FitColumns, [&] { sheet.fitColumns(); })
        && steps(ExportStep::MakeVisible, [&] { sheet.makeVisible(); });
    if (!done)
        return std::nullopt;
    return run.cut;
}
