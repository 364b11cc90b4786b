#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The input list: the full paths of the files the next extraction run reads, in list order.
// Rows hold the path exactly as it was added; duplicates are allowed; new rows go to the end.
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
    void clear();

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_paths;
};
