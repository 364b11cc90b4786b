#pragma once

#include "core/Failure.h"

#include <QDateTime>
#include <QString>

// A failure of a workbook kept in a file. Besides its message it names the file (the folder
// when no file could be made there) and the reason on its own, so that a report can put the
// path first.
class WorkbookFailure : public Failure
{
public:
    WorkbookFailure(const QString& message, const QString& file, const QString& reason)
        : Failure(message)
        , m_file(file)
        , m_reason(reason)
    { }

    const QString& file() const { return m_file; }
    const QString& reason() const { return m_reason; }

private:
    QString m_file;
    QString m_reason;
};

// A spreadsheet application that a results export writes into, reduced to the operations the
// export needs. Failures are thrown as Failure, those of a workbook's file as WorkbookFailure.
class Spreadsheet
{
public:
    virtual ~Spreadsheet() = default;

    // Starts a new, empty workbook with one sheet, which the other operations act on.
    virtual void addWorkbook() = 0;
    // Sets a cell (row and column from 1) to a text, kept as text: never read as a number, a
    // date or a formula. Cells come row by row, rows in increasing order. Returns false when
    // the text was longer than a cell holds and only its start was kept.
    virtual bool setCellText(int row, int column, const QString& text) = 0;
    // Sets a cell to a number, or to a point in time shown as a date and time, in the same order
    // as the texts.
    virtual void setCellNumber(int row, int column, double number) = 0;
    virtual void setCellTime(int row, int column, const QDateTime& time) = 0;
    // Sizes every column to its content.
    virtual void fitColumns() = 0;
    // Shows the workbook to the user. A workbook kept in a file is only complete once its cells
    // are written, so this comes last.
    virtual void makeVisible() = 0;
    // Where a workbook kept in a file that no application could show was left; empty when it was
    // shown.
    virtual QString keptUnshown() const { return {}; }
};
