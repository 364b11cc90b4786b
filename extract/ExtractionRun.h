#pragma once

#include "core/ErrorReport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class ColumnSource;
class FileDetails;
class Pointer;
class GuardedTemporaryDir;
class ResultsTable;
class ToolRunner;

// What a run reads from and writes to. None of it needs a window.
struct ExtractionSetup
{
    // The files, in list order, as they stood when the run was started.
    QStringList paths;
    ResultsTable& table;
    const ColumnSource& columns;
    // Where failing steps go: the window shows them, the batch mode lists them.
    Steps::Sink report;
    // Told the run's notices: "No files added." and the closing notice.
    std::function<void(const QString&)> notify;
    Pointer& pointer;
    // Told the progress, 0 to 100, after every file and 0 at the end.
    std::function<void(int)> progress;
    // Asked before every file's dump: the file's password, empty for none.
    std::function<QString(const QString& path)> password;
    FileDetails& details;
    ToolRunner& tool;
};

// A file whose dump could not be read, and why.
struct UnreadFile
{
    QString path;
    QString reason;
};

// The closing notice of a run: "Done.", and when some files could not be read, how many and the
// first ten of them with their reasons.
QString closingNotice(int files, const std::vector<UnreadFile>& unread);

// One extraction run: rebuilds the results table's columns and fills one ticked row per file from
// three sources in turn: the file details, the dump program's values, and the file's header for
// the "PDF Version" column.
//
// Window events are delivered once per file and while the dump program runs, so commands can run
// in the middle of a run. The run therefore works on its own copy of the paths and locks the
// table while it writes, so that nothing removes the rows it fills.
//
// A failing step is reported and the run goes on. When one source fails for a file (its folder,
// its dump, its header), that source is reported once and its remaining steps for that file are
// skipped. A file the dump program could not read keeps its row and is named in the closing
// notice.
class ExtractionRun
{
public:
    explicit ExtractionRun(ExtractionSetup setup);
    ~ExtractionRun();

    void run();

    // Told each row's number once its file is done, in list order, before the progress moves
    // on. A caller that writes rows as they come may then drop their cells from the table.
    void onRowDone(std::function<void(int row)> done) { m_rowDone = std::move(done); }

    // Ends the run once the file under way is done: the files after it get no row, and the run
    // closes as after its last file. For a caller whose rows can no longer go anywhere.
    void stopAfterThisFile() { m_stopping = true; }

    // Every failed step, with its file and what it was doing.
    const std::vector<FailedStep>& failures() const { return m_steps.failed(); }
    // Every file whose dump could not be read, in run order.
    const std::vector<UnreadFile>& unreadFiles() const { return m_unread; }

private:
    struct Folder;

    void extractFile(int number, const QString& path);
    const Folder& openFolder(const QString& folder);
    void copyFileDetails(
        int row, const QString& folder, const Folder& listing, const QString& name);
    void runTool(int row, const QString& path);
    void noteUnread(int row, const QString& path, const QString& reason);
    void copyDumpValues(int row, const QByteArray& dump);
    void readVersion(int row, const QString& path);
    void makeDumpFolder();

    ExtractionSetup m_setup;
    std::function<void(int row)> m_rowDone;
    bool m_stopping = false;
    Steps m_steps;
    std::vector<UnreadFile> m_unread;
    static constexpr size_t kFoldersKept = 16;
    std::list<std::pair<QString, std::shared_ptr<Folder>>> m_folders; // most recent first
    std::unique_ptr<GuardedTemporaryDir> m_dumpFolder;
    QString m_dumpPath;
    QString m_dumpFolderFailure;
};
