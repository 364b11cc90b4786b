#pragma once

#include "core/ErrorReport.h"
#include "extract/FileRecord.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <vector>

class MousePointer;
class Prompts;
class ResultsTable;

// A file whose dump could not be read, and why.
struct UnreadFile
{
    QString path;
    QString reason;
    bool ofTheRun = false; // the reason is the run's, the same for every file
};

// The closing notice of a run: "Done.", or "Stopped after N of M files." for a run that was
// stopped, and when some files could not be read, how many and the first ten of them with their
// reasons. A reason of the run's is said once, with the number of files it cost, before them.
QString closingNotice(const RunEnd& end, const std::vector<UnreadFile>& unread);

// What failed for a file in plain words, one reason a line: why it could not be read, then why
// each step failed; a reason is said once (an empty file is empty to every source).
QStringList failureReasons(const FileRecord& record);

// The window's sink: a run's records become the rows of the results table as they come. The
// table's columns and rows are replaced when the run begins, and it refuses to lose rows until
// the run ends; the progress follows the files done. What failed for a file never stops the run
// with a box: its row is marked (the note of every cell: the reasons) and the closing notice, shown
// when every row is ticked at the end, holds every failed file in its details, its path once and
// then its reasons. A reason the run gives every file alike is said once in the notice, not with
// each file. Each row keeps the values read and what failed, for the workbook.
class TableSink : public RecordSink
{
public:
    // `progress` is told the files done and the run's files after every file, and 0 of 0 at the
    // end.
    TableSink(ResultsTable& table, MousePointer& pointer, Prompts& prompts, const QString& label,
        std::function<void(int done, int files)> progress);
    ~TableSink() override;

    void begin(const QStringList& headers, int files) override;
    bool take(FileRecord record) override;
    // Records in list order, added to the table at once.
    void takeAll(std::vector<FileRecord> records);
    void end(const RunEnd& end) override;

    // No closing notice: the window is going away.
    void silence() { m_silent = true; }
    // Told at the end: "N files read, K could not be read, T s".
    void onSummary(std::function<void(const QString&)> summary) { m_summary = std::move(summary); }

private:
    ResultsTable& m_table;
    MousePointer& m_pointer;
    Prompts& m_prompts;
    Steps m_steps;
    std::function<void(int, int)> m_progress;
    std::function<void(const QString&)> m_summary;
    QElapsedTimer m_clock;
    int m_files = 0;
    int m_done = 0;
    std::vector<UnreadFile> m_unread;
    QStringList m_details; // every failed file with what failed
    bool m_silent = false;
};
