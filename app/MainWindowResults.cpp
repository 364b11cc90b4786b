// What the user does with the results besides the outputs: the run's guard, fitting columns.
#include "app/MainWindow.h"

#include "app/ResultsView.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

void MainWindow::setRunning(bool running)
{
    for (QWidget* control :
        { PushButton7, PushButton4, PushButton8, PushButton9, PushButton6, PushButton5 })
        control->setEnabled(!running);
}

// Each column as wide as its widest cell among the first rows, or its header, up to a share of
// the view; when the view has room beside them, the columns that are cut get it.
void MainWindow::fitResultColumns()
{
    QHeaderView* header = ListView2->header();
    const int columns = header->count();
    if (columns == 0)
        return;
    const int room = ListView2->viewport()->width();
    std::vector<int> wanted(size_t(columns), 0);
    std::vector<int> least(size_t(columns), 0);
    const QFontMetrics headerFont(header->font());
    int total = 0;
    m_placingColumns = true;
    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c))
            continue;
        // A width the user gave stays.
        if (m_columnWidths.contains(m_resultsView->headerData(c, Qt::Horizontal).toString()))
            continue;
        least[size_t(c)]
            = headerFont.horizontalAdvance(m_resultsView->headerData(c, Qt::Horizontal).toString())
            + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 16;
        ListView2->resizeColumnToContents(c);
        wanted[size_t(c)] = std::max(least[size_t(c)], header->sectionSize(c));
        total += wanted[size_t(c)];
    }
    // Fill the room: no column wider than `cap`, the cap as high as the room allows.
    int cap = total;
    if (total > room) {
        int low = 0;
        int high = total;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            int sum = 0;
            for (int c = 0; c < columns; ++c)
                sum += std::max(least[size_t(c)], std::min(wanted[size_t(c)], mid));
            if (sum <= room)
                low = mid;
            else
                high = mid - 1;
        }
        cap = std::max(low, room / 3);
    }
    m_placingColumns = true;
    for (int c = 0; c < columns; ++c)
        if (wanted[size_t(c)] > 0)
            header->resizeSection(c, std::max(least[size_t(c)], std::min(wanted[size_t(c)], cap)));
    m_placingColumns = false;
}
