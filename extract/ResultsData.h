#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One results row: cells[0] is the file's path (column "Filename"), cells[c] the value of
// column c; a cell no source filled is empty. Beside the texts, a row from a run keeps the values
// read and what failed, for the outputs that keep values typed (a workbook).
struct ResultRow
{
    QStringList cells;
    bool ticked = false;
    // The values read, as FileRecord::values has them; empty for a row of texts alone.
    QVariantList values {};
    // What failed for the file, as an output's "Error" says it; empty when it was read.
    QString error {};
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
