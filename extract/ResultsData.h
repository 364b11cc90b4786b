#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One results row: cells[0] is the file's path (column "Filename"), cells[c] the value of
// column c; a cell no source filled is empty.
struct ResultRow
{
    QStringList cells;
    bool ticked = false;
};

// The results table as plain data: column headers and rows. The outputs render from it and need
// no window.
struct ResultsData
{
    QStringList headers;
    std::vector<ResultRow> rows;

    int columnCount() const { return int(headers.size()); }
    int rowCount() const { return int(rows.size()); }
    // The cell of row r in column c (both from 0); an unset cell reads as empty text.
    QString cell(int r, int c) const;
    // The sub-item index of the first column whose header equals the text exactly (the column's
    // position from 0); 0 when no column has it, so "Filename" and absent columns both give 0.
    int subItemIndexOf(const QString& header) const;
};
