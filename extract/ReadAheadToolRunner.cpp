#include "extract/ReadAheadToolRunner.h"

#include "core/TempFolder.h"
#include "extract/ToolCommand.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <filesystem>

namespace
{
// The dump program's exit code for a document that needs a password it was not given.
constexpr int kPasswordRequired = 3;

bool asksForPassword(const ToolResult& result, const ToolRequest& request)
{
    return !request.password.isEmpty() && result.ending == ToolResult::Ending::Exited
        && result.exitCode == kPasswordRequired;
}
} // namespace

ReadAheadToolRunner::ReadAheadToolRunner(QString program, QStringList paths, int ahead,
    std::function<void(const QString& path)> beforeStart, ProcessLimits limits)
    : m_program(std::move(program))
    , m_paths(std::move(paths))
    , m_ahead(std::max(0, ahead))
    , m_beforeStart(std::move(beforeStart))
    , m_limits(limits)
    , m_scratch(privateTempFolder() + QStringLiteral("/folioscope-ahead-XXXXXX"))
{ }

ReadAheadToolRunner::~ReadAheadToolRunner()
{
    cancelAhead();
}

ToolResult ReadAheadToolRunner::run(const ToolRequest& request)
{
    const int position = m_cursor.countRequest();
    if (std::optional<Job> job = takeForeseen(m_jobs, position, request.path)) {
        startAhead();
        return finish(*job, request);
    }
    // Not the file foreseen: drop what was started ahead and run this one as asked.
    cancelAhead();
    m_cursor.next = position + 1;
    startAhead();
    return runNow(request);
}

// Starts the following files' dumps, each without a password, into the scratch folder.
void ReadAheadToolRunner::startAhead()
{
    if (m_ahead == 0 || !m_scratch.isValid())
        return;
    while (int(m_jobs.size()) < m_ahead && m_cursor.next < m_paths.size()) {
        const QString path = m_paths.at(m_cursor.next);
        const QString dump
            = m_scratch.filePath(QString::number(m_cursor.next) + QStringLiteral(".txt"));
        if (m_beforeStart)
            m_beforeStart(path);
        m_jobs.push_back(Job { m_cursor.next, path, dump,
            StartTool(m_program, ToolRequest { path, QString(), dump }, m_limits) });
        ++m_cursor.next;
    }
}

void ReadAheadToolRunner::cancelAhead()
{
    for (Job& job : m_jobs) {
        job.process->stop();
        QFile::remove(job.dump);
    }
    m_jobs.clear();
}

ToolResult ReadAheadToolRunner::finish(Job& job, const ToolRequest& request)
{
    ToolResult result = WaitForTool(*job.process);
    if (asksForPassword(result, request)) {
        QFile::remove(job.dump);
        return runNow(request);
    }
    if (QFile::exists(job.dump)) {
        // A plain rename: it replaces the old dump at once or fails, where QFile would fall back
        // to a copy that a full disk can cut short without a word.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(job.dump).toStdString(),
            QFile::encodeName(request.dumpPath).toStdString(), error);
        if (error) {
            QFile::remove(job.dump);
            return { ToolResult::Ending::Failed, result.exitCode,
                QStringLiteral("the dump could not be moved into place: %1")
                    .arg(QString::fromLocal8Bit(error.message())) };
        }
    }
    return result;
}

ToolResult ReadAheadToolRunner::runNow(const ToolRequest& request)
{
    ToolRequest plain = request;
    plain.password.clear();
    ToolResult result = WaitForTool(*StartTool(m_program, plain, m_limits));
    if (asksForPassword(result, request))
        result = WaitForTool(*StartTool(m_program, request, m_limits));
    return result;
}
