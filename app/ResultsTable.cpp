/*
 * Holds the results data and one note per row in two parallel vectors that keep the same length
 * and order. Each change is wrapped in the model's begin/end calls or followed by dataChanged, so
 * attached views and proxies stay in step. Row removal is refused while the table is locked.
 * Column 0 carries the tick state, and NoteRole and ValueRole expose the note and the kept value
 * beside the shown text.
 */
#include "app/ResultsTable.h"

#include <algorithm>
#include <functional>
#include <iterator>

void ResultsTable::removeAllColumns()
{
    // Each row keeps only its first cell and value, so cells ["a.pdf", "Title", "3"] become
    // ["a.pdf"]; empty lists stay empty.
    beginResetModel();
    m_data.headers.clear();
    for (ResultRow& row : m_data.rows) {
        row.cells = row.cells.mid(0, 1);
        row.values = row.values.mid(0, 1);
    }
    endResetModel();
}

void ResultsTable::setHeaders(const QStringList& headers)
{
    beginResetModel();
    m_data.headers = headers;
    endResetModel();
}

void ResultsTable::addColumn(const QString& header)
{
    const int column = m_data.columnCount();
    beginInsertColumns({}, column, column);
    m_data.headers.append(header);
    endInsertColumns();
}

int ResultsTable::appendRow(const QString& path)
{
    return appendRow(QStringList { path }, QString());
}

int ResultsTable::appendRow(QStringList cells, const QString& note)
{
    ResultRow added;
    added.cells = std::move(cells);
    return appendRow(std::move(added), note);
}

int ResultsTable::appendRow(ResultRow added, const QString& note)
{
    const int row = m_data.rowCount();
    beginInsertRows({}, row, row);
    m_data.rows.push_back(std::move(added));
    // The note is pushed alongside its row so both vectors keep equal length.
    m_notes.push_back(note);
    endInsertRows();
    return row;
}

void ResultsTable::appendRows(std::vector<ResultRow> rows, std::vector<QString> notes)
{
    if (rows.empty())
        return;
    const int first = m_data.rowCount();
    // With 5 rows and 3 added, rows 5 to 7 are announced.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    // Missing notes become empty and extra ones are dropped, keeping one note per row.
    notes.resize(rows.size());
    std::move(rows.begin(), rows.end(), std::back_inserter(m_data.rows));
    std::move(notes.begin(), notes.end(), std::back_inserter(m_notes));
    endInsertRows();
}

void ResultsTable::reserveRows(int rows)
{
    // A negative count is taken as zero.
    m_data.rows.reserve(size_t(std::max(rows, 0)));
    m_notes.reserve(size_t(std::max(rows, 0)));
}

void ResultsTable::setNote(int row, const QString& note)
{
    // Rows out of range are ignored.
    if (row < 0 || row >= m_data.rowCount())
        return;
    m_notes[size_t(row)] = note;
    // Every column is announced because the note is the tool tip of each cell; max keeps the range
    // valid when there are no columns.
    Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, m_data.columnCount() - 1)),
        { Qt::ToolTipRole, NoteRole });
}

void ResultsTable::setSubItem(int row, int index, const QString& value)
{
    // The row must exist: vector::at throws for any other.
    QStringList& cells = m_data.rows.at(size_t(row)).cells;
    // Short rows are padded with empty cells: index 3 on two cells appends two.
    while (cells.size() <= index)
        cells.append(QString());
    cells[index] = value;
    const QModelIndex changed = this->index(row, index);
    Q_EMIT dataChanged(changed, changed, { Qt::DisplayRole });
}

void ResultsTable::setTicked(int row, bool ticked)
{
    m_data.rows.at(size_t(row)).ticked = ticked;
    const QModelIndex changed = index(row, 0);
    Q_EMIT dataChanged(changed, changed, { Qt::CheckStateRole });
}

void ResultsTable::tickAll()
{
    for (ResultRow& row : m_data.rows)
        row.ticked = true;
    if (!m_data.rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(m_data.rowCount() - 1, 0), { Qt::CheckStateRole });
}

bool ResultsTable::removeRowAt(int row)
{
    if (m_locked || row < 0 || row >= m_data.rowCount())
        return false;
    beginRemoveRows({}, row, row);
    m_data.rows.erase(m_data.rows.begin() + row);
    m_notes.erase(m_notes.begin() + row);
    endRemoveRows();
    return true;
}

bool ResultsTable::removeAllRows()
{
    if (m_locked)
        return false;
    beginResetModel();
    // Gives the memory back, not only the rows: a table of a large run is large.
    std::vector<ResultRow>().swap(m_data.rows);
    std::vector<QString>().swap(m_notes);
    endResetModel();
    return true;
}

bool ResultsTable::removeRows(QList<int> rows)
{
    if (m_locked)
        return false;
    // Descending order keeps earlier removals from shifting later positions; [2, 5, 2] becomes [5,
    // 2]. Rows out of range are skipped, yet the call still returns true.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : std::as_const(rows))
        removeRowAt(row);
    return true;
}

void ResultsTable::restore(Saved saved)
{
    beginResetModel();
    m_data = std::move(saved.data);
    m_notes = std::move(saved.notes);
    // Notes are padded or cut to the row count so the one-note-per-row rule holds for any saved
    // data.
    m_notes.resize(m_data.rows.size());
    endResetModel();
}

int ResultsTable::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_data.rowCount();
}

int ResultsTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_data.columnCount();
}

QVariant ResultsTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_data.rowCount())
        return {};
    if (role == NoteRole)
        return m_notes.at(size_t(index.row()));
    if (role == ValueRole) {
        const QVariantList& values = m_data.rows.at(size_t(index.row())).values;
        return index.column() < values.size() ? values.at(index.column()) : QVariant();
    }
    if (role == Qt::ToolTipRole) {
        const QString& note = m_notes.at(size_t(index.row()));
        // An empty note falls through, so the tool tip becomes the cell's text.
        if (!note.isEmpty())
            return note;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_data.cell(index.row(), index.column());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return m_data.rows.at(size_t(index.row())).ticked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool ResultsTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only ticking column 0 is editable; any state but Qt::Checked counts as unticked.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ResultsTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ResultsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections past the headers give no title.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_data.columnCount())
        return m_data.headers.at(section);
    return {};
}
