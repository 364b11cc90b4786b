#pragma once

#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "extract/DetailsProtocol.h"
#include "extract/FileRecord.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class ColumnSource;
class FileDetails;
class ToolRunner;
struct ToolResult;

// What a run reads and where its records go. None of it needs a window.
struct ExtractionSetup
{
    // The files, in list order, as they stood when the run was started.
    QStringList paths;
    const ColumnSource& columns;
    // Where the failures of the run's own steps go, those about no file.
    Steps::Sink report;
    // Asked for the password of a file whose dump said it needs one, and again after each
    // password that did not open it (`refused` of them so far): the password to read the file
    // again with; nothing to leave it unread, or an empty one to leave it unread as a file for
    // which no password was given. A file that opens without a password is never asked for one.
    std::function<std::optional<QString>(const QString& path, int refused)> password;
    FileDetails& details;
    ToolRunner& tool;
    RecordSink& sink;
};

// One extraction run: takes the columns, then turns each file of the list into a record, in list
// order, from its sources in turn (the file details, the dump program's values, the file's header
// for "PDF Version"; see the property catalogue), and hands it to the sink as soon as it is done.
//
// Window events are delivered between files (at most every 20 ms, so that a window is not
// repainted for every one of thousands of quick files) and while the programs run, so commands
// can run in the middle of a run; the run works on its own copy of the paths.
//
// A failing step is kept in its file's record and the run goes on. When one source fails for a
// file (its folder, its dump, its header), that source fails once and its remaining steps for that
// file are skipped. A file the dump program could not read keeps its record, with the reason. A
// value cut at DetailsProtocol::kMaxValueChars (by the file details helper, or here from the dump)
// fails its source once with DetailsProtocol::valueCutMessage(), at the step that writes the value,
// and the file keeps the rest. A
// chosen property left empty because what it is read from could not be read fails its source
// with the property and the reason, so no blank cell of a chosen property goes unexplained.
class ExtractionRun
{
public:
    explicit ExtractionRun(ExtractionSetup setup);
    ~ExtractionRun();

    void run();

    // Ends the run at once, from a window event during it: the programs under way are ended, the
    // file under way gets no record, and the sink is told the run was stopped.
    void stop();

private:
    struct Folder;

    FileRecord extractFile(int position, const QString& path);
    const Folder& openFolder(const QString& folder);
    // These two are true when the details held a value that was cut; `unread` gets the
    // details' fields left unread (see DetailsProtocol::Unread).
    bool copyFileDetails(FileRecord& record, const QString& folder, const Folder& listing,
        const QString& name, QString& unread);
    bool copyDocumentDetails(FileRecord& record, const DocumentInfo& details, QString& unread);
    void sayValueCut(Steps& steps, int step) const;
    // Fails the step once for each chosen property left empty whose field was unread.
    void sayUnread(const FileRecord& record, Steps& steps, int step, const QString& unread) const;
    // The dump program's result, for the header's version when it read that too.
    ToolResult runTool(FileRecord& record, Steps& steps);
    void copyDumpValues(FileRecord& record, Steps& steps, const QByteArray& dump);
    void copySummaryValues(
        FileRecord& record, Steps& steps, const DetailsProtocol::SummaryValues& summary);
    // From the result when it gives the version, else from the file's header.
    void readVersion(FileRecord& record, Steps& steps, const ToolResult& read);
    // Writes a text into the record's cell of the column with that header, and its value (the
    // text itself unless given); nothing when the column is not shown.
    void setCell(FileRecord& record, const QString& header, const QString& text,
        std::optional<QString> value = std::nullopt) const;
    // A file's time: the locale's text in the cell, the time itself beside it.
    void setFileTime(FileRecord& record, const QString& header, const QDateTime& time) const;
    // A time the document states: the locale's text in the cell, like a file date, and the time
    // with the document's own offset beside it.
    void setDocumentTime(FileRecord& record, const QString& header, const QDateTime& time) const;
    // Puts the value itself beside a cell a source filled (a time).
    void setValue(FileRecord& record, const QString& header, const QVariant& value) const;

    ExtractionSetup m_setup;
    QStringList m_headers;
    bool m_stopping = false;
    EventPump m_events;
    static constexpr size_t kFoldersKept = 16;
    std::list<std::pair<QString, std::shared_ptr<Folder>>> m_folders; // most recent first
};
