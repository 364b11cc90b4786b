#pragma once

#include "app/ResultsTableView.h"
#include "app/Services.h"
#include "core/MousePointer.h"
#include "extract/FileRecord.h"
#include "extract/ResultsData.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QHash>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ExtractionThread;
class InputList;
class ResultsTable;
class ResultsView;
class TableSink;
class QCheckBox;
class QCloseEvent;
class QResizeEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeView;
class QUrl;

// Form1, the main window. It hosts every control; each control event is one handler, named
// control, underscore, event. Handlers gather what they need, call the logic and show results.
// The handlers of each part of the program live in a source file of their own:
// MainWindow.cpp (start-up, options, chooser), MainWindowInputs.cpp (the input list),
// MainWindowExtract.cpp (the extraction run) and MainWindowOutput.cpp (the results' outputs).
class MainWindow : public QWidget, public MousePointer
{
    Q_OBJECT

public:
    explicit MainWindow(Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up steps after the window is built: skin, centring, caption, icon, cursor,
    // home page chance, splash, the input list's column and the password option.
    void startUp();

    // MousePointer
    void setKind(PointerKind kind) override;
    PointerKind kind() const override { return m_pointerKind; }

    InputList& inputList() { return *m_inputList; }

    // Adds the files and folders the program was started with (what "Open With" passes) as a
    // drop of them adds them: a file as named, a folder with every file of its tree. Relative
    // paths are taken from the current folder. Ignored while a walk runs, as a drop is.
    void addStartPaths(const QStringList& paths);
    ResultsTable& resultsTable() { return *m_resultsTable; }
    // The results in the order shown, as the outputs take them.
    ResultsData shownResults() const;

    // Controls, named as the user-visible layout names them.
    QTreeView* ListView1 = nullptr;
    ResultsTableView* ListView2 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton6 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QPushButton* PushButton13 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // Above the results: keeps the rows holding its text; beside it, how many are shown.
    QLineEdit* filterField = nullptr;
    QLabel* shownCount = nullptr;

    // Handlers
    void PushButton1_Click(); // save results as text file
    void PushButton2_Click(); // copy results to clipboard
    void PushButton3_Click(); // start extracting; during a run, stop it
    void PushButton4_Click(); // add all files of a folder
    void PushButton5_Click(); // clear results
    void PushButton6_Click(); // choose properties
    void PushButton7_Click(); // add files by dialog
    void PushButton8_Click(); // clear the input list
    void PushButton9_Click(); // load the sample files
    void PushButton13_Click(); // export results to a spreadsheet
    void Check1_Click();
    void ListView1_KeyDown(QKeyEvent* event);
    void ListView1_DblClick();
    void ListView1_DragOver(QDragMoveEvent* event); // drag enter and drag move
    void ListView1_Drop(QDropEvent* event);
    void ListView2_KeyDown(QKeyEvent* event);

    // The hand cursor shown over push buttons (the default arrow when HAND-M.CUR is missing).
    const std::optional<QCursor>& handCursor() const { return m_handCursor; }

    // Stops the run under way, if any (the Escape key).
    void stopExtracting();
    // The menu of the selected result rows (Open, Show in Folder, Copy Path, Copy Rows, Remove
    // Rows), and the results header's menu (each column shown or hidden, Fit Columns, Choose
    // Properties…), made for what is selected and shown now.
    QMenu* resultsMenu();
    QMenu* resultsHeaderMenu();
    // Takes back the last removal of input rows or result rows (Ctrl+Z).
    void undo();
    // What undo() would take back, empty when nothing.
    QString undoText() const { return m_undo ? m_undo->what : QString(); }
    // Whether a run is under way: it works beside the window, which answers meanwhile.
    bool isExtracting() const;
    // Lets events run until the run under way has ended and its closing notice was shown, or
    // the time is up; true when no run is under way any more.
    bool waitForRun(int timeoutMs = 60000);

Q_SIGNALS:
    // A run has ended: its rows are in the table and its closing notice was shown.
    void runFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void layOut();
    void keepColumnWidths();
    void saveWindowState();
    void restoreWindowState();
    void connectHandlers();
    void applyCursor();
    int twips(int value) const;
    void addDropped(const QList<QUrl>& urls);
    void showProgress(int done, int files);
    void showStatus(const QString& text);
    static QString durationText(qint64 seconds);
    // The run on its thread.
    void takeRunRecords();
    void addPendingRecords();
    void endRun();
    void finishRun();
    // Disables, during a run, what would change the list, the chosen properties or the results.
    void setRunning(bool running);
    void fitResultColumns();
    void buildFilter();
    void fitScreen();
    void moveSplit(double startShare, int dy);
    bool showsFilter() const;
    int listsExtraHeight() const;
    void buildShortcuts();
    void describeControls();
    // The results' own actions.
    QList<int> selectedResultRows() const;
    QString resultFile(int row) const;
    ResultsData selectedResults() const;
    void openResultFiles();
    void showResultFolders();
    void copyResultPaths();
    void copyResultRows();
    void removeResultRows();
    void copyInputPaths();
    void removeInputRows(const QList<int>& rows);
    void applyHiddenColumns();
    void focusFilter();
    void showShownCount();
    QString filteredNote(const QString& did) const;
    static void releaseMemory();
    struct UndoStep
    {
        QString what;
        std::function<void()> restore;
        bool ofResults = false;
    };
    void keepUndo(const QString& what, std::function<void()> restore, bool ofResults = false);

    // Where each control of the window first stands, in twips.
    struct Place
    {
        QWidget* widget;
        QRect twips;
    };
    std::vector<Place> m_places;
    QHash<QString, int> m_columnWidths; // given by the user, by header
    bool m_placingColumns = false;
    Services m_services;
    InputList* m_inputList = nullptr;
    ResultsTable* m_resultsTable = nullptr;
    ResultsView* m_resultsView = nullptr; // the table as shown: sorted, failed rows marked
    PointerKind m_pointerKind = PointerKind::Default;
    std::optional<QCursor> m_handCursor;
    bool m_walking = false; // a folder scan or a dropped folder is being walked
    std::unique_ptr<ExtractionThread> m_run; // the run under way
    std::unique_ptr<TableSink> m_sink;
    std::deque<FileRecord> m_pendingRecords; // handed over by the run, not yet in the table
    bool m_runEnded = false; // the run has ended; its last rows may still be pending
    QElapsedTimer m_runClock;
    bool m_resultsUnsaved = false; // a run's results neither saved, exported nor copied
    std::optional<UndoStep> m_undo;
    QMenu* m_resultsMenu = nullptr;
    QMenu* m_headerMenu = nullptr;
    QSet<QString> m_hiddenColumns; // result columns the user hid, by header
    bool m_filterWanted = false; // the filter was asked for (Ctrl+F) at a size without room
    QWidget* m_splitHandle = nullptr;
    double m_inputShare = 0.25;
    bool m_closing = false; // closed during a run: closes once the run has let go
};
