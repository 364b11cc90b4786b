#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

#include <utility>

// The input list: the full paths of the files the next extraction run reads, in list order.
// Rows hold the path exactly as it was added; new rows go to the end. A path already in the list
// is not added again: those left out are counted until the count is taken. The column's header
// says how many files the list holds.
class InputList : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void append(const QString& path);
    void append(const QStringList& paths);
    int count() const { return int(m_paths.size()); }
    const QStringList& paths() const { return m_paths; }
    // Removes the row at a position; nothing happens for a position that does not exist.
    void removeAt(int row);
    // Removes the rows at the positions, in any order.
    void removeRows(QList<int> rows);
    // The model's own removeRows(row, count, parent) stays visible beside it (and refuses).
    using QAbstractListModel::removeRows;
    // The paths left out as already listed since the count was last taken.
    int takeDuplicatesLeftOut() { return std::exchange(m_duplicates, 0); }
    void clear();

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void countChanged();

    QStringList m_paths;
    QSet<QString> m_listed;
    int m_duplicates = 0;
};
