#pragma once

#include "extract/ResultsData.h"

#include <QCollator>
#include <QIcon>
#include <QSortFilterProxyModel>

#include <vector>

class QHeaderView;

// The results as the window shows them: sorted by the column whose header was clicked last
// (numbers as numbers, dates as dates, other text in the locale's order; a second click reverses
// the order, a third brings the list's order back), each row whose file failed marked with a
// warning sign. A cell is shown on one line, and cut in the middle when it is longer than a column
// could show, so that no value a file holds can make a row tall or slow to draw. The outputs take
// the rows in the order shown, with their texts as they are.
class ResultsView : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ResultsView(QObject* parent = nullptr);

    // Sorts as the user clicks this header's sections.
    void followClicks(QHeaderView* header);

    // The table's data with its rows in the order shown.
    ResultsData shown(const ResultsData& data) const;

    // Keeps only the rows with a cell that contains the text, letter case aside; empty: all.
    void setFilterText(const QString& text);
    const QString& filterText() const { return m_filter; }

    void setSourceModel(QAbstractItemModel* source) override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // A cell's sort key: empty cells sort last; numbers and times by `number`, text by `text`.
    struct Key
    {
        bool empty = true;
        bool numeric = false;
        double number = 0;
        int text = -1; // index into m_textKeys
    };
    const Key& keyOf(int sourceRow) const;
    void forgetKeys();

    QIcon m_warning;
    QCollator m_collator;
    QString m_filter;
    mutable int m_keyColumn = -1;
    mutable std::vector<Key> m_keys; // by source row, for m_keyColumn
    mutable std::vector<QCollatorSortKey> m_textKeys;
};
