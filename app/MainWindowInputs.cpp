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

// The folder scan's listing: the files of each folder that match the pattern, names beginning
// with "~" left out, as the scan's numbered steps. What cannot be listed goes to `skipped`.
void appendFilesOfFolders(Steps& steps, const QStringList& folders, const QString& pattern,
    PendingInputRows& rows, EventPump& pump, const SkipReport& skipped)
{
    for (const QString& entry : folders) {
        QStringList names;
        steps(120, [&] { names = ListFilesInFolder(entry, pattern, &pump, skipped); });
        for (const QString& name : std::as_const(names)) {
            bool skip = false;
            steps(124, [&] { skip = name.startsWith(QLatin1Char('~')); });
            if (skip)
                continue;
            QString path;
            steps(126, [&] { path = entry + name; });
            steps(128, [&] { rows.add(path); });
        }
        steps(130, [&] { pump(); });
    }
    steps(128, [&] { rows.flush(); });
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
    steps(100, [&] {
        extension = m_services.prompts.askText({}, kExtensionPrompt, QStringLiteral("pdf"));
        if (extension)
            extension = cleanExtension(*extension);
    });
    bool stop = true;
    steps(102, [&] { stop = !extension || extension->isEmpty(); });
    if (stop)
        return;
    steps(104, [&] { m_services.settings.write(WindowSettings::Extension, *extension); });
    QString folder;
    steps(106, [&] {
        folder = BrowseForFolder(m_services.dialogs, QStringLiteral("Please select folder:"));
    });
    steps(108, [&] { stop = folder.isEmpty(); });
    if (stop)
        return;
    const WalkFlag walking(m_walking);
    m_inputList->takeDuplicatesLeftOut();
    steps(110, [&] { setKind(PointerKind::Busy); });
    EventPump pump;
    PendingInputRows rows(*m_inputList, pump);
    QStringList folders;
    SkippedPaths skipped;
    steps(112, [&] { folders = QStringList { folderEntry(folder) }; });
    steps(114, [&] { CollectSubfolders(folders, true, pump, skipped.report()); });
    appendFilesOfFolders(
        steps, folders, QStringLiteral("*.") + *extension, rows, pump, skipped.report());
    steps(132, [&] { setKind(PointerKind::Default); });
    // One notice for everything the scan left out, once the rows are in.
    const int duplicates = m_inputList->takeDuplicatesLeftOut();
    if (!skipped.empty() || duplicates > 0)
        steps(134, [&] {
            m_services.prompts.notify(withDuplicates(
                skipped.empty() ? QString() : skippedNotice(skipped.list()), duplicates));
        });
}

void MainWindow::PushButton7_Click()
{
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton7_Click"));
    QString title;
    QString filter;
    QStringList parts;
    // Each use starts without a chosen name: the dialog keeps no selection between uses.
    steps(104, [&] { title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"); });
    steps(106, [&] { filter = QStringLiteral("All Files (*.pdf)|*.pdf|"); });
    steps(108, [&] { parts = m_services.dialogs.openFiles(title, filter); });
    bool stop = true;
    steps(110, [&] { stop = parts.isEmpty(); });
    if (stop)
        return;
    bool single = false;
    steps(114, [&] { single = parts.size() == 1; });
    if (single) {
        steps(118, [&] { m_inputList->append(parts.first()); });
        return;
    }
    for (int i = 1; i < parts.size(); ++i) {
        QString path;
        steps(128, [&] { path = joinFolderAndName(parts.first(), parts.at(i)); });
        steps(132, [&] { m_inputList->append(path); });
    }
}

// The list can be had back (Ctrl+Z).
void MainWindow::PushButton8_Click()
{
    if (m_run || m_inputList->count() == 0)
        return;
    const QStringList before = m_inputList->paths();
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton8_Click"));
    steps(100, [&] { m_inputList->clear(); });
    keepUndo(QStringLiteral("Clear List"), [this, before] {
        // Rows added since go after those put back.
        const QStringList added = m_inputList->paths();
        m_inputList->clear();
        m_inputList->append(before);
        m_inputList->append(added);
        m_inputList->takeDuplicatesLeftOut();
    });
}

void MainWindow::PushButton9_Click()
{
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton9_Click"));
    const QString samples = joinFolderAndName(m_services.programFolder, QStringLiteral("Samples"));
    QStringList names;
    steps(100, [&] { names = ListFilesInFolder(samples, QStringLiteral("*.*")); });
    QStringList paths;
    steps(102, [&] {
        for (const QString& name : std::as_const(names))
            paths.append(joinFolderAndName(samples, name));
    });
    steps(104, [&] { m_inputList->append(paths); });
    bool open = false;
    steps(106, [&] { open = m_services.prompts.askYesNo(kSampleQuestion); });
    if (!open)
        return;
    // A missing folder opens nothing, rather than leaving the desktop to complain about it.
    steps(108, [&] {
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
