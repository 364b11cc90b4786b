#pragma once

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

// The results as a list with columns, as the input list looks: no row numbers, no grid, one line
// per row, whole rows selected. A table view rather than a tree: adding rows at the end costs it
// next to nothing however many there are, where a tree lays out every row again.
class ResultsTableView : public QTableView
{
public:
    explicit ResultsTableView(QWidget* parent = nullptr)
        : QTableView(parent)
    {
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setShowGrid(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }

    // The column headers, as a tree view names them.
    QHeaderView* header() const { return horizontalHeader(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QTableView::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    }
};
