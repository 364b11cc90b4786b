#pragma once

#include "extract/AheadCursor.h"
#include "extract/ToolRunner.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

// Runs a dump program once per file for a run whose files are known in advance, keeping the next
// files' dumps under way while the run waits for one (`ahead` at a time, one per spare core). The
// run still asks for the files one by one, in list order, and gets each file's own dump, so its
// rows are the same as with one program at a time. A request that is not the file foreseen drops
// what was started ahead and runs as asked.
//
// Every program runs under the limits, its time counted from its own start.
class ReadAheadToolRunner : public ToolRunner
{
public:
    // The document details of a file, read with the request's password.
    using DetailsReader = std::function<DocumentInfo(const ToolRequest& request)>;

    // `beforeStart` is told each file just before its dump is started ahead of its turn;
    // `readDetails` reads the details of a file read again with its password.
    ReadAheadToolRunner(QString program, QStringList paths, int ahead,
        std::function<void(const QString& path)> beforeStart = {}, ProcessLimits limits = {},
        DetailsReader readDetails = {});
    ~ReadAheadToolRunner() override;

    ToolResult run(const ToolRequest& request) override;
    // The program run at once with the password, beside the ones started ahead.
    ToolResult readAgain(const ToolRequest& request) override;

private:
    struct Job
    {
        int position = -1;
        QString path;
        QString dump; // where it writes, in the program's folder
        std::unique_ptr<ToolProcess> process;
    };

    void startAhead();
    void cancelAhead();

    DumpProgram m_program;
    QStringList m_paths;
    int m_ahead;
    std::function<void(const QString&)> m_beforeStart;
    DetailsReader m_readDetails;
    AheadCursor m_cursor;
    std::deque<Job> m_jobs;
};
