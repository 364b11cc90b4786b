// Handlers of the input list: adding files, folders, drops and samples; removing rows; the
// files and folders the program was started with.
#include "app/MainWindow.h"

#include "app/WindowSettings.h"
#include "core/Desktop.h"
#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/FileDialogs.h"
#include "core/SettingsStore.h"
#include "inputs/AddFolder.h"
#include "inputs/DroppedFiles.h"
#include "inputs/InputList.h"
#include "inputs/PendingInputRows.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QTreeView>

#include <utility>

namespace
{
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kSampleQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// Marks a walk as running for as long as it lives.
class WalkFlag
{
public:
    explicit WalkFlag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~WalkFlag() { m_flag = false; }
    WalkFlag(const WalkFlag&) = delete;
    WalkFlag& operator=(const WalkFlag&) = delete;

private:
    bool& m_flag;
};

// The extension as typed, made what it means: "pdf", ".pdf" and "*.pdf" all mean pdf (letter case
// does not matter to the listing). Surrounding spaces, one leading "*" and then one leading "."
// go; "*" alone stays, meaning every file.
QString cleanExtension(const QString& typed)
{
    QString extension = typed.trimmed();
    if (extension.size() > 1 && extension.startsWith(QLatin1Char('*')))
        extension.remove(0, 1);
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return extension;
}

// A notice that says how many files were already in the list, after what it said before.
QString withDuplicates(const QString& notice, int duplicates)
{
    if (duplicates == 0)
        return notice;
    const QString line = QStringLiteral("%1 file(s) already in the list were not added again.")
                             .arg(QLocale().toString(duplicates));
    return notice.isEmpty() ? line : notice + QStringLiteral("\n\n") + line;
}

// The row the user selected, or -1.
int selectedRow(const QTreeView* view)
{
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The steps of PushButton4_Click (Add Folder), numbered as its error reports show them; the folder
// scan's listing is part of it.
namespace PushButton4Step
{
enum : int
{
    AskExtension = 100,
    CheckExtension = 102,
    KeepExtension = 104,
    BrowseForFolder = 106,
    CheckFolder = 108,
    ShowBusyPointer = 110,
    StartWithFolder = 112,
    CollectSubfolders = 114,
    ListFiles = 120,
    CheckTildeName = 124,
    JoinPath = 126,
    AddRow = 128,
    LetEventsRun = 130,
    ShowDefaultPointer = 132,
    NotifySkipped = 134,
};
}

// The folder scan's listing: the files of each folder that match the pattern, names beginning
// with "~" left out, as the scan's numbered steps. What cannot be listed goes to `skipped`.
void appendFilesOfFolders(Steps& steps, const QStringList& folders, const QString& pattern,
    PendingInputRows& rows, EventPump& pump, const SkipReport& skipped)
{
    for (const QString& entry : folders) {
        QStringList names;
        steps(PushButton4Step::ListFiles,
            [&] { names = ListFilesInFolder(entry, pattern, &pump, skipped); });
        for (const QString& name : std::as_const(names)) {
            bool skip = false;
            steps(
                PushButton4Step::CheckTildeName, [&] { skip = name.startsWith(QLatin1Char('~')); });
            if (skip)
                continue;
            QString path;
            steps(PushButton4Step::JoinPath, [&] { path = entry + name; });
            steps(PushButton4Step::AddRow, [&] { rows.add(path); });
        }
        steps(PushButton4Step::LetEventsRun, [&] { pump(); });
    }
    steps(PushButton4Step::AddRow, [&] { rows.flush(); });
}
} // namespace

void MainWindow::PushButton4_Click()
{
    // One walk at a time: a scan asked for while another walks (from the events the walk lets
    // run) is ignored, so the rows of the two never interleave.
    if (m_walking)
        return;
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton4_Click"));
    std::optional<QString> extension;
    steps(PushButton4Step::AskExtension, [&] {
        extension = m_services.prompts.askText({}, kExtensionPrompt, QStringLiteral("pdf"));
        if (extension)
            extension = cleanExtension(*extension);
    });
    bool stop = true;
    steps(PushButton4Step::CheckExtension, [&] { stop = !extension || extension->isEmpty(); });
    if (stop)
        return;
    steps(PushButton4Step::KeepExtension,
        [&] { m_services.settings.write(WindowSettings::Extension, *extension); });
    QString folder;
    steps(PushButton4Step::BrowseForFolder, [&] {
        folder = BrowseForFolder(m_services.dialogs, QStringLiteral("Please select folder:"));
    });
    steps(PushButton4Step::CheckFolder, [&] { stop = folder.isEmpty(); });
    if (stop)
        return;
    const WalkFlag walking(m_walking);
    m_inputList->takeDuplicatesLeftOut();
    steps(PushButton4Step::ShowBusyPointer, [&] { setKind(PointerKind::Busy); });
    EventPump pump;
    PendingInputRows rows(*m_inputList, pump);
    QStringList folders;
    SkippedPaths skipped;
    steps(PushButton4Step::StartWithFolder, [&] { folders = QStringList { folderEntry(folder) }; });
    steps(PushButton4Step::CollectSubfolders,
        [&] { CollectSubfolders(folders, true, pump, skipped.report()); });
    appendFilesOfFolders(
        steps, folders, QStringLiteral("*.") + *extension, rows, pump, skipped.report());
    steps(PushButton4Step::ShowDefaultPointer, [&] { setKind(PointerKind::Default); });
    // One notice for everything the scan left out, once the rows are in.
    const int duplicates = m_inputList->takeDuplicatesLeftOut();
    if (!skipped.empty() || duplicates > 0)
        steps(PushButton4Step::NotifySkipped, [&] {
            m_services.prompts.notify(withDuplicates(
                skipped.empty() ? QString() : skippedNotice(skipped.list()), duplicates));
        });
}

namespace
{
// The steps of PushButton7_Click (Add Files).
namespace PushButton7Step
{
enum : int
{
    SetTitle = 104,
    SetFilter = 106,
    AskFiles = 108,
    CheckChosen = 110,
    CheckSingle = 114,
    AddSingleFile = 118,
    JoinPath = 128,
    AddFile = 132,
};
}
} // namespace

void MainWindow::PushButton7_Click()
{
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton7_Click"));
    QString title;
    QString filter;
    QStringList parts;
    // Each use starts without a chosen name: the dialog keeps no selection between uses.
    steps(PushButton7Step::SetTitle,
        [&] { title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"); });
    steps(PushButton7Step::SetFilter, [&] { filter = QStringLiteral("All Files (*.pdf)|*.pdf|"); });
    steps(PushButton7Step::AskFiles, [&] { parts = m_services.dialogs.openFiles(title, filter); });
    bool stop = true;
    steps(PushButton7Step::CheckChosen, [&] { stop = parts.isEmpty(); });
    if (stop)
        return;
    bool single = false;
    steps(PushButton7Step::CheckSingle, [&] { single = parts.size() == 1; });
    if (single) {
        steps(PushButton7Step::AddSingleFile, [&] { m_inputList->append(parts.first()); });
        return;
    }
    for (int i = 1; i < parts.size(); ++i) {
        QString path;
        steps(PushButton7Step::JoinPath,
            [&] { path = joinFolderAndName(parts.first(), parts.at(i)); });
        steps(PushButton7Step::AddFile, [&] { m_inputList->append(path); });
    }
}

namespace
{
// The steps of PushButton8_Click (Clear List).
namespace PushButton8Step
{
enum : int
{
    ClearList = 100,
};
}
} // namespace

// The list can be had back (Ctrl+Z).
void MainWindow::PushButton8_Click()
{
    if (m_run || m_inputList->count() == 0)
        return;
    const QStringList before = m_inputList->paths();
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton8_Click"));
    steps(PushButton8Step::ClearList, [&] { m_inputList->clear(); });
    keepUndo(QStringLiteral("Clear List"), [this, before] {
        // Rows added since go after those put back.
        const QStringList added = m_inputList->paths();
        m_inputList->clear();
        m_inputList->append(before);
        m_inputList->append(added);
        m_inputList->takeDuplicatesLeftOut();
    });
}

namespace
{
// The steps of PushButton9_Click (Add Samples).
namespace PushButton9Step
{
enum : int
{
    ListSamples = 100,
    JoinPaths = 102,
    AddSamples = 104,
    AskToOpenFolder = 106,
    OpenFolder = 108,
};
}
} // namespace

void MainWindow::PushButton9_Click()
{
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton9_Click"));
    const QString samples = joinFolderAndName(m_services.programFolder, QStringLiteral("Samples"));
    QStringList names;
    steps(PushButton9Step::ListSamples,
        [&] { names = ListFilesInFolder(samples, QStringLiteral("*.*")); });
    QStringList paths;
    steps(PushButton9Step::JoinPaths, [&] {
        for (const QString& name : std::as_const(names))
            paths.append(joinFolderAndName(samples, name));
    });
    steps(PushButton9Step::AddSamples, [&] { m_inputList->append(paths); });
    bool open = false;
    steps(PushButton9Step::AskToOpenFolder,
        [&] { open = m_services.prompts.askYesNo(kSampleQuestion); });
    if (!open)
        return;
    // A missing folder opens nothing, rather than leaving the desktop to complain about it.
    steps(PushButton9Step::OpenFolder, [&] {
        if (QDir(samples).exists())
            m_services.desktop.openUrl(QUrl::fromLocalFile(folderEntry(samples)));
    });
}

void MainWindow::ListView1_KeyDown(QKeyEvent* event)
{
    if (!ListView1->selectionModel())
        return;
    if (event->matches(QKeySequence::Copy)) {
        copyInputPaths();
        return;
    }
    if (event->key() != Qt::Key_Delete)
        return;
    QList<int> rows;
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows())
        rows.append(index.row());
    removeInputRows(rows);
}

void MainWindow::ListView1_DblClick()
{
    const int row = selectedRow(ListView1);
    if (row >= 0)
        removeInputRows({ row });
}

// Removed rows can be had back (Ctrl+Z); nothing is removed during a run.
void MainWindow::removeInputRows(const QList<int>& rows)
{
    if (m_run || rows.isEmpty())
        return;
    const QStringList before = m_inputList->paths();
    m_inputList->removeRows(rows);
    keepUndo(rows.size() == 1 ? QStringLiteral("Remove File")
                              : QStringLiteral("Remove %1 Files").arg(rows.size()),
        [this, before] {
            // Rows added since stay, after those put back.
            const QStringList added = m_inputList->paths();
            m_inputList->clear();
            m_inputList->append(before);
            m_inputList->append(added);
            m_inputList->takeDuplicatesLeftOut();
        });
}

void MainWindow::copyInputPaths()
{
    QStringList paths;
    QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : std::as_const(rows))
        paths.append(index.data().toString());
    if (!paths.isEmpty())
        m_services.desktop.setClipboardText(paths.join(QLatin1Char('\n')));
}

void MainWindow::ListView1_DragOver(QDragMoveEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (m_walking || m_run || !mime || !offersLocalFiles(*mime)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MainWindow::ListView1_Drop(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (m_walking || m_run || !mime || !offersLocalFiles(*mime)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    addDropped(mime->urls());
}

void MainWindow::addStartPaths(const QStringList& paths)
{
    if (m_walking)
        return;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(path))));
    addDropped(urls);
}

void MainWindow::addDropped(const QList<QUrl>& urls)
{
    const WalkFlag walking(m_walking);
    m_inputList->takeDuplicatesLeftOut();
    SkippedPaths skipped;
    {
        EventPump pump;
        PendingInputRows rows(*m_inputList, pump);
        // A drop has no error report of its own: whatever fails leaves the rows gathered so far.
        try {
            addDroppedUrls(
                urls, [&](const QString& path) { rows.add(path); }, pump, skipped.report());
        } catch (...) { }
    }
    // As after a folder scan: one notice for everything left out, once the rows are in.
    const int duplicates = m_inputList->takeDuplicatesLeftOut();
    if (!skipped.empty() || duplicates > 0)
        m_services.prompts.notify(withDuplicates(
            skipped.empty() ? QString() : skippedNotice(skipped.list()), duplicates));
}
