/*
 * Runs the dump program for a fixed list of paths, keeping up to `m_ahead` dumps under way ahead
 * of the caller. `run` numbers each request through `m_cursor`. When `takeForeseen` yields a
 * started job for that position and path, `run` tops up the read-ahead and finishes that job.
 * Otherwise it cancels every job started ahead, moves the cursor past the request and runs the
 * request directly. `startAhead` fills `m_jobs` in list order from `m_cursor.next`, and
 * `cancelAhead` stops those jobs and discards their dumps.
 */
#include "extract/ReadAheadToolRunner.h"

#include <algorithm>

ReadAheadToolRunner::ReadAheadToolRunner(QString program, QStringList paths, int ahead,
    std::function<void(const QString& path)> beforeStart, ProcessLimits limits,
    DetailsReader readDetails)
    : m_program(std::move(program), limits)
    , m_paths(std::move(paths))
    , m_ahead(std::max(0, ahead))
    , m_beforeStart(std::move(beforeStart))
    , m_readDetails(std::move(readDetails))
{ }

ReadAheadToolRunner::~ReadAheadToolRunner()
{
    // Stops and discards every job still pending, so no program or dump started ahead outlives the
    // runner.
    cancelAhead();
}

ToolResult ReadAheadToolRunner::run(const ToolRequest& request)
{
    const int position = m_cursor.countRequest();
    if (std::optional<Job> job = takeForeseen(m_jobs, position, request.path)) {
        // Taking the job freed a slot, so the next file is started before this one is waited on.
        startAhead();
        return m_program.finish(*job->process, job->dump, request);
    }
    // Not the file foreseen: drop what was started ahead and run this one as asked.
    cancelAhead();
    // Read-ahead resumes with the file after this request: a request at position 4 sets next to 5.
    m_cursor.next = position + 1;
    startAhead();
    return m_program.run(request);
}

ToolResult ReadAheadToolRunner::readAgain(const ToolRequest& request)
{
    // Runs directly, beside the jobs started ahead, and leaves `m_jobs` and the cursor untouched.
    ToolResult result = m_program.run(request, true);
    if (result.succeeded() && m_readDetails)
        result.details = m_readDetails(request);
    return result;
}

// Starts the following files' dumps, each without a password.
void ReadAheadToolRunner::startAhead()
{
    while (int(m_jobs.size()) < m_ahead && m_cursor.next < m_paths.size()) {
        QString failure;
        const QString dump = m_program.dumpPath(m_cursor.next, failure);
        // With no dump path this round stops and the failure text is dropped; a later call tries
        // the same file again, since the cursor has not moved.
        if (dump.isEmpty())
            return;
        const QString path = m_paths.at(m_cursor.next);
        if (m_beforeStart)
            m_beforeStart(path);
        m_jobs.push_back(Job { m_cursor.next, path, dump, m_program.start(path, dump) });
        // The cursor moves only after the job is queued, so a file that was not started is not
        // skipped.
        ++m_cursor.next;
    }
}

void ReadAheadToolRunner::cancelAhead()
{
    for (Job& job : m_jobs) {
        job.process->stop();
        m_program.discard(job.dump);
    }
    m_jobs.clear();
}
