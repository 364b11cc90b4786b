#pragma once

#include "core/Failure.h"
#include "output/Spreadsheet.h"

#include <QStringList>

#include <functional>
#include <map>
#include <utility>

// A spreadsheet that records what it is told, for checking an export's layout and order.
struct SpreadsheetLog
{
    QStringList calls; // "add", "cell R C", "fit", "show"
    std::map<std::pair<int, int>, QString> cells;
};

class RecordingSpreadsheet : public Spreadsheet
{
public:
    explicit RecordingSpreadsheet(SpreadsheetLog& log)
        : m_log(log)
    { }

    // Throws from the call whose log entry equals this, e.g. "cell 3 2".
    QString failAt;
    // Says "cut" for texts longer than this.
    int cellLimit = 1 << 30;
    std::function<void()> onCell;

    void addWorkbook() override { record(QStringLiteral("add")); }
    bool setCellText(int row, int column, const QString& text) override
    {
        record(QStringLiteral("cell %1 %2").arg(row).arg(column));
        m_log.cells[{ row, column }] = text.left(cellLimit);
        if (onCell)
            onCell();
        return text.size() <= cellLimit;
    }
    void setCellNumber(int row, int column, double number) override
    {
        record(QStringLiteral("number %1 %2").arg(row).arg(column));
        m_log.cells[{ row, column }] = QString::number(number);
    }
    void setCellTime(int row, int column, const QDateTime& time) override
    {
        record(QStringLiteral("time %1 %2").arg(row).arg(column));
        m_log.cells[{ row, column }] = time.toString(Qt::ISODate);
    }
    void fitColumns() override { record(QStringLiteral("fit")); }
    void makeVisible() override { record(QStringLiteral("show")); }

private:
    void record(const QString& call)
    {
        m_log.calls.append(call);
        if (call == failAt)
            throw Failure(QStringLiteral("refused: ") + call);
    }

    SpreadsheetLog& m_log;
};
