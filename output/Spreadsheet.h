#pragma once

#include <QString>

// A spreadsheet application that a results export writes into, reduced to the operations the
// export needs. Failures are thrown as Failure.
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
    // Sizes every column to its content.
    virtual void fitColumns() = 0;
    // Shows the workbook to the user. A workbook kept in a file is only complete once its cells
    // are written, so this comes last.
    virtual void makeVisible() = 0;
};
