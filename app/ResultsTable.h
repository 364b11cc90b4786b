#pragma once

#include "extract/ResultsData.h"

#include <QAbstractTableModel>

// The results table: the one store of results, shown by the window's results view and read by
// the outputs. Column 0 carries the row's tick box.
//
// While an extraction run fills the table it is locked: commands that would remove rows (clear,
// delete) are refused then, so the run never writes into a row that vanished. Renderings work on
// a copy of the data taken when they start.
class ResultsTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // The row's note, empty for none, in any column.
    static constexpr int NoteRole = Qt::UserRole + 1;
    // The value a cell was made from (see ResultRow::values), null where the run kept none.
    static constexpr int ValueRole = Qt::UserRole + 2;

    // Everything the table holds, to put back as it was (see restore).
    struct Saved
    {
        ResultsData data;
        std::vector<QString> notes;
    };

    const ResultsData& contents() const { return m_data; }
    ResultsData snapshot() const { return m_data; }

    // Columns
    // Replaces the columns; rows keep their cells.
    void setHeaders(const QStringList& headers);
    void removeAllColumns();
    void addColumn(const QString& header);
    int subItemIndexOf(const QString& header) const { return m_data.subItemIndexOf(header); }

    // Rows. Row numbers count from 0.
    int appendRow(const QString& path);
    // A row of the cells, "Filename" first, with its note (empty for none).
    int appendRow(QStringList cells, const QString& note);
    int appendRow(ResultRow row, const QString& note);
    // Rows at the end, in one insertion, each with its note.
    void appendRows(std::vector<ResultRow> rows, std::vector<QString> notes);
    // Makes room for this many rows in all, so a long run's rows take no more memory than they
    // need.
    void reserveRows(int rows);
    // Sets sub-item `index` (1 for the second column, ...) of a row.
    void setSubItem(int row, int index, const QString& value);
    void setTicked(int row, bool ticked);
    // What failed for a row's file: the tool tip of each of its cells (NoteRole).
    void setNote(int row, const QString& note);
    void tickAll();
    // Refused (false) while the table is locked.
    bool removeRowAt(int row);
    bool removeAllRows();
    // Removes the rows at the positions, in any order; refused (false) while locked.
    bool removeRows(QList<int> rows);
    // The model's own removeRows(row, count, parent) stays visible beside it (and refuses).
    using QAbstractTableModel::removeRows;

    Saved save() const { return { m_data, m_notes }; }
    // Puts back what save() took: headers, rows and notes.
    void restore(Saved saved);

    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ResultsData m_data;
    std::vector<QString> m_notes; // one per row; not part of any output
    bool m_locked = false;
};
