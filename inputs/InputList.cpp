/*
 * A list model of input paths without duplicates. m_listed mirrors m_paths for quick lookups,
 * every change is wrapped in the model's begin and end calls, and the header, which shows the
 * count, is refreshed afterwards.
 */
#include "inputs/InputList.h"

#include "core/NativePath.h"

#include <QLocale>

#include <algorithm>

void InputList::append(const QString& path)
{
    append(QStringList { path });
}

void InputList::append(const QStringList& paths)
{
    QStringList added;
    for (const QString& path : paths) {
        // The set is updated as the batch goes, so a path repeated within one call also counts as
        // a duplicate.
        if (m_listed.contains(path)) {
            ++m_duplicates;
            continue;
        }
        m_listed.insert(path);
        added.append(path);
    }
    if (added.isEmpty())
        return;
    const int first = count();
    // One insert notice covers the whole batch; the early return above avoids a range whose last
    // row is before its first.
    beginInsertRows({}, first, first + int(added.size()) - 1);
    m_paths.append(added);
    endInsertRows();
    countChanged();
}

void InputList::removeAt(int row)
{
    removeRows({ row });
}

void InputList::removeRows(QList<int> rows)
{
    // Descending order means removing a row never shifts rows still to be removed; duplicate rows
    // are dropped and out-of-range rows skipped.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool removed = false;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= count())
            continue;
        beginRemoveRows({}, row, row);
        m_listed.remove(m_paths.at(row));
        m_paths.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        countChanged();
}

void InputList::clear()
{
    beginResetModel();
    m_paths.clear();
    m_listed.clear();
    endResetModel();
    countChanged();
}

void InputList::countChanged()
{
    // The header text holds the count, so every change of count emits this.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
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
        return shownPath(m_paths.at(index.row()));
    return {};
}

QVariant InputList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (m_paths.isEmpty())
        return QStringLiteral("PDF File(s)");
    return QStringLiteral("PDF File(s): %1").arg(QLocale().toString(count()));
}
