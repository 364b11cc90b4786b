// What the user does with the results and the lists besides the outputs: the run's guard, the
// menus, copying and opening, removing and taking back, the filter, fitting columns.
#include "app/MainWindow.h"

#include "app/ResultsTable.h"
#include "app/ResultsView.h"
#include "core/Desktop.h"
#include "inputs/InputList.h"
#include "output/ResultsText.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
        // Never so narrow that a column shows nothing useful: then the view scrolls instead.
        cap = std::max(low, twips(1500));
    }
    m_placingColumns = true;
    for (int c = 0; c < columns; ++c)
        if (wanted[size_t(c)] > 0)
            header->resizeSection(c, std::max(least[size_t(c)], std::min(wanted[size_t(c)], cap)));
    m_placingColumns = false;
}

// The selected result rows, as positions in the table (not in the view), in the order shown.
QList<int> MainWindow::selectedResultRows() const
{
    QList<int> rows;
    const QItemSelectionModel* selection = ListView2->selectionModel();
    if (!selection)
        return rows;
    QModelIndexList shown = selection->selectedRows();
    std::sort(shown.begin(), shown.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : std::as_const(shown))
        rows.append(m_resultsView->mapToSource(index).row());
    return rows;
}

// A row's file as the file system names it (the shown path may stand for bytes that are not text).
QString MainWindow::resultFile(int row) const
{
    const QModelIndex cell = m_resultsTable->index(row, 0);
    const QVariant path = m_resultsTable->data(cell, ResultsTable::ValueRole);
    return path.isValid() ? path.toString()
                          : m_resultsTable->data(cell, Qt::DisplayRole).toString();
}

// The selected rows as the outputs take them, every one of them ticked.
ResultsData MainWindow::selectedResults() const
{
    const ResultsData& all = m_resultsTable->contents();
    ResultsData chosen;
    chosen.headers = all.headers;
    for (int row : selectedResultRows()) {
        ResultRow copy = all.rows.at(size_t(row));
        copy.ticked = true;
        chosen.rows.push_back(std::move(copy));
    }
    return chosen;
}

void MainWindow::openResultFiles()
{
    for (int row : selectedResultRows())
        m_services.desktop.openUrl(QUrl::fromLocalFile(resultFile(row)));
}

void MainWindow::showResultFolders()
{
    QStringList folders;
    for (int row : selectedResultRows()) {
        const QString folder = QFileInfo(resultFile(row)).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString& folder : std::as_const(folders))
        m_services.desktop.openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::copyResultPaths()
{
    QStringList paths;
    for (int row : selectedResultRows())
        paths.append(m_resultsTable->contents().cell(row, 0));
    if (!paths.isEmpty())
        m_services.desktop.setClipboardText(paths.join(QLatin1Char('\n')));
}

void MainWindow::copyResultRows()
{
    const ResultsData chosen = selectedResults();
    if (chosen.rows.empty())
        return;
    CopyResultsToClipboard(chosen, m_services.desktop);
    m_resultsUnsaved = false;
}

// Removed rows can be put back (Ctrl+Z).
void MainWindow::removeResultRows()
{
    const QList<int> rows = selectedResultRows();
    if (rows.isEmpty() || m_run)
        return;
    ResultsTable::Saved before = m_resultsTable->save();
    if (!m_resultsTable->removeRows(rows))
        return;
    keepUndo(
        rows.size() == 1 ? QStringLiteral("Remove Row")
                         : QStringLiteral("Remove %1 Rows").arg(rows.size()),
        [this, before = std::move(before)]() mutable {
            m_resultsTable->restore(std::move(before));
        },
        true);
    showShownCount();
}

// The menu of the selected result rows, its actions enabled for what is selected.
QMenu* MainWindow::resultsMenu()
{
    if (!m_resultsMenu) {
        m_resultsMenu = new QMenu(this);
        const auto add = [this](const QString& text, void (MainWindow::*slot)(),
                             const QKeySequence& keys = {}) {
            QAction* action = m_resultsMenu->addAction(text, this, slot);
            action->setShortcut(keys);
            // Shown in the menu; the lists take the keys themselves.
            action->setShortcutVisibleInContextMenu(true);
            action->setShortcutContext(Qt::WidgetShortcut);
            return action;
        };
        add(QStringLiteral("Open"), &MainWindow::openResultFiles);
        add(QStringLiteral("Show in Folder"), &MainWindow::showResultFolders);
        m_resultsMenu->addSeparator();
        add(QStringLiteral("Copy Path"), &MainWindow::copyResultPaths);
        add(QStringLiteral("Copy Rows"), &MainWindow::copyResultRows, QKeySequence::Copy);
        m_resultsMenu->addSeparator();
        add(QStringLiteral("Remove Rows"), &MainWindow::removeResultRows, QKeySequence::Delete);
        m_resultsMenu->addSeparator();
        add(QStringLiteral("Filter Results\u2026"), &MainWindow::focusFilter, QKeySequence::Find);
    }
    const bool any = !selectedResultRows().isEmpty();
    for (QAction* action : m_resultsMenu->actions()) {
        if (action->text() == QLatin1String("Remove Rows"))
            action->setEnabled(any && !m_run);
        else if (!action->isSeparator() && !action->text().startsWith(QLatin1String("Filter")))
            action->setEnabled(any);
    }
    return m_resultsMenu;
}

// Shows and hides result columns, fits them, opens the chooser.
QMenu* MainWindow::resultsHeaderMenu()
{
    if (!m_headerMenu)
        m_headerMenu = new QMenu(this);
    m_headerMenu->clear();
    QHeaderView* header = ListView2->header();
    for (int section = 1; section < header->count(); ++section) {
        const QString name = m_resultsView->headerData(section, Qt::Horizontal).toString();
        QAction* action = m_headerMenu->addAction(name);
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(section));
        connect(action, &QAction::toggled, this, [this, name](bool shown) {
            if (shown)
                m_hiddenColumns.remove(name);
            else
                m_hiddenColumns.insert(name);
            applyHiddenColumns();
        });
    }
    if (header->count() > 1)
        m_headerMenu->addSeparator();
    m_headerMenu->addAction(QStringLiteral("Fit Columns"), this, [this] {
        // Fitting is asked for: the widths the user gave give way too.
        m_columnWidths.clear();
        fitResultColumns();
    });
    QAction* choose = m_headerMenu->addAction(
        QStringLiteral("Choose Properties\u2026"), this, &MainWindow::PushButton6_Click);
    choose->setEnabled(!m_run);
    return m_headerMenu;
}

void MainWindow::applyHiddenColumns()
{
    QHeaderView* header = ListView2->header();
    for (int section = 1; section < header->count(); ++section)
        header->setSectionHidden(section,
            m_hiddenColumns.contains(
                m_resultsView->headerData(section, Qt::Horizontal).toString()));
}

void MainWindow::keepUndo(const QString& what, std::function<void()> restore, bool ofResults)
{
    m_undo = UndoStep { what, std::move(restore), ofResults };
}

void MainWindow::undo()
{
    if (!m_undo || m_run)
        return;
    const UndoStep step = std::move(*m_undo);
    m_undo.reset();
    step.restore();
    showShownCount();
}

void MainWindow::focusFilter()
{
    m_filterWanted = true;
    layOut();
    filterField->setFocus(Qt::ShortcutFocusReason);
    filterField->selectAll();
}

// "12 of 300 shown" while a filter hides rows; nothing otherwise.
void MainWindow::showShownCount()
{
    const int all = m_resultsTable->rowCount();
    const int shown = m_resultsView->rowCount();
    const QLocale locale;
    shownCount->setText(m_resultsView->filterText().isEmpty()
            ? QString()
            : QStringLiteral("%1 of %2 shown").arg(locale.toString(shown), locale.toString(all)));
}

// What an output says when a filter left rows out of it.
QString MainWindow::filteredNote(const QString& did) const
{
    const int all = m_resultsTable->rowCount();
    const int shown = m_resultsView->rowCount();
    if (m_resultsView->filterText().isEmpty() || shown == all)
        return {};
    const QLocale locale;
    return QStringLiteral("Only the rows the filter shows were %1: %2 of %3.")
        .arg(did, locale.toString(shown), locale.toString(all));
}

// Gives the memory of a large table back to the system once its rows are gone.
void MainWindow::releaseMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void MainWindow::buildFilter()
{
    filterField = new QLineEdit(this);
    filterField->setPlaceholderText(QStringLiteral("Filter results (Ctrl+F)"));
    filterField->setClearButtonEnabled(true);
    filterField->setFont(QFont(font().family(), font().pointSize()));
    shownCount = new QLabel(this);
    // Filtering many rows at every key would make typing slow: the filter follows a pause.
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(150);
    connect(filterField, &QLineEdit::textChanged, pause, qOverload<>(&QTimer::start));
    connect(pause, &QTimer::timeout, this, [this] {
        m_resultsView->setFilterText(filterField->text());
        showShownCount();
    });
    // Escape in an empty field gives the room back to the results.
    connect(filterField, &QLineEdit::editingFinished, this, [this] {
        if (filterField->text().isEmpty() && m_filterWanted) {
            m_filterWanted = false;
            layOut();
        }
    });
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(m_resultsView, signal, this, [this] { showShownCount(); });
    connect(m_resultsView, &QAbstractItemModel::modelReset, this, [this] { showShownCount(); });
}

// Keys for the commands; those of the lists (Delete, Ctrl+C, Ctrl+A) are the lists' own.
void MainWindow::buildShortcuts()
{
    const auto bind = [this](const QKeySequence& keys, const std::function<void()>& command) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, command);
    };
    // A key does what its button does, and nothing while the button is disabled.
    const auto press = [](QPushButton* button) {
        return [button] {
            if (button->isEnabled())
                button->click();
        };
    };
    bind(QKeySequence(Qt::Key_Escape), [this] { stopExtracting(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), press(PushButton7));
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), press(PushButton4));
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F5) })
        bind(keys, [this] {
            // Starts a run; never stops one (that is Escape's).
            if (!m_run)
                PushButton3->click();
        });
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), press(PushButton1));
    bind(QKeySequence(Qt::CTRL | Qt::Key_E), press(PushButton13));
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { focusFilter(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo(); });
}

// What assistive technology says of each control: its name and what it does.
void MainWindow::describeControls()
{
    const struct
    {
        QWidget* control;
        const char* name;
        const char* description;
    } controls[] = {
        { ListView1, "Files to read",
            "The PDF files the next extraction reads. Drop files or folders here; Delete or a "
            "double-click removes the selected files, Ctrl+Z brings them back." },
        { PushButton7, "Add PDF files", "Chooses PDF files to add to the list (Ctrl+O)." },
        { PushButton4, "Add all files in a folder",
            "Adds every file of a folder and its subfolders with an extension you give "
            "(Ctrl+Shift+O)." },
        { PushButton8, "Clear list", "Removes every file from the list; Ctrl+Z brings them back." },
        { PushButton9, "Load sample files",
            "Adds the example documents that come with Folioscope." },
        { PushButton6, "Choose properties", "Chooses which document properties to extract." },
        { PushButton3, "Start extracting",
            "Reads the chosen properties of every listed file (Ctrl+R or F5); during a run, "
            "stops it (Escape)." },
        { Frame1, "Option", "Options for the extraction." },
        { Check1, "Prompt for passwords", "Asks for a password for each protected file." },
        { filterField, "Filter results",
            "Shows only the results with a cell holding this text (Ctrl+F)." },
        { shownCount, "Rows shown", "How many results the filter shows, of all." },
        { ListView2, "Results",
            "One row per file read. Right-click for Open, Show in Folder, Copy and Remove; "
            "right-click the header to show or hide columns." },
        { PushButton1, "Save results as text",
            "Saves the ticked rows shown as a text file (Ctrl+S)." },
        { PushButton13, "Export results as a workbook",
            "Exports the ticked rows shown as a spreadsheet workbook (Ctrl+E)." },
        { PushButton2, "Copy results", "Copies the ticked rows shown to the clipboard." },
        { PushButton5, "Clear results", "Removes every result row." },
        { ProgressBar1, "Progress", "How far the extraction is, and what the last run did." },
        { m_splitHandle, "Divider between the lists",
            "Drag to give one list more height than the other." },
    };
    for (const auto& c : controls) {
        c.control->setAccessibleName(QString::fromLatin1(c.name));
        c.control->setAccessibleDescription(QString::fromLatin1(c.description));
    }
}
