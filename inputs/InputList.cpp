#include "inputs/InputList.h"

void InputList::append(const QString& path)
{
    append(QStringList { path });
}

void InputList::append(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + int(paths.size()) - 1);
    m_paths.append(paths);
    endInsertRows();
}

void InputList::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_paths.removeAt(row);
    endRemoveRows();
}

void InputList::clear()
{
    beginResetModel();
    m_paths.clear();
    endResetModel();
}

int InputList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant InputList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_paths.at(index.row());
    return {};
}

QVariant InputList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("PDF File(s)");
    return {};
}
