#include "extract/HelperToolRunner.h"

#include "core/ErrorReport.h"
#include "core/Failure.h"
#include "extract/DetailsProtocol.h"

#include <QDir>

#include <algorithm>

namespace
{
// Files asked for ahead of the run, for each helper: enough that a helper done with its files
// finds the next ones waiting while the run takes its answers in list order.
constexpr size_t kAheadPerHelper = 4;

// What each request asks for besides the document fields: the summary, with the values the
// headers' columns take from the dump, and the header's version from the same bytes, so that the
// run need not open the file again for it.
QStringList summaryFields(const QStringList& headers)
{
    QStringList fields { DetailsProtocol::Summary, DetailsProtocol::Version };
    for (const Property& property : kPropertyCatalogue) {
        if (!headers.contains(property.headerText()))
            continue;
        if (property.dumpLine == DumpLine::KeyThenValue)
            fields.append(DetailsProtocol::infoField(QLatin1String(property.dumpKey)));
        else if (property.dumpLine == DumpLine::KeyAndValue)
            fields.append(DetailsProtocol::PageCount);
    }
    return fields;
}

QStringList allHeaders()
{
    QStringList headers;
    for (const Property& property : kPropertyCatalogue)
        headers.append(property.headerText());
    return headers;
}

} // namespace

HelperToolRunner::HelperToolRunner(QString helperProgram, QString toolProgram, QStringList paths,
    int jobs, std::function<void(const QString& path)> beforeRead,
    std::function<void(const Reading& reading)> afterRead, ProcessLimits limits)
    : m_helperProgram(std::move(helperProgram))
    , m_limits(limits)
    , m_toolProgram(std::move(toolProgram), limits)
    , m_paths(std::move(paths))
    , m_beforeRead(std::move(beforeRead))
    , m_afterRead(std::move(afterRead))
{
    chooseColumns(allHeaders());
    for (int i = 0; i < std::max(1, jobs); ++i)
        m_helpers.push_back(std::make_unique<DetailsHelper>(m_helperProgram, limits));
}

// What is still under way is not waited for: its helpers end with them.
HelperToolRunner::~HelperToolRunner() = default;

ToolResult HelperToolRunner::run(const ToolRequest& request)
{
    if (m_cursor.atStart())
        startAhead();
    const int position = m_cursor.countRequest();
    if (std::optional<Job> job = takeForeseen(m_jobs, position, request.path)) {
        if (!job->received)
            receive(*job);
        startAhead();
        return finish(*job, request);
    }
    // Not the file foreseen: drop what was under way and read this one as asked.
    cancelAhead();
    Job job { position, request.path, 0, false, {}, {}, 0, false };
    m_helpers.front()->send(request.path, m_fields);
    takeAnswer(job);
    m_cursor.next = position + 1;
    startAhead();
    return finish(job, request);
}

ToolResult HelperToolRunner::readAgain(const ToolRequest& request)
{
    if (!m_againHelper)
        m_againHelper = std::make_unique<DetailsHelper>(m_helperProgram, m_limits);
    Job job { -1, request.path, 0, true, {}, {}, 0, false };
    try {
        job.values = m_againHelper->read(request.path, m_fields, request.password);
    } catch (const HelperOutOfMemory& e) {
        job.failure = describeFailure(e);
        job.outOfMemory = true;
    } catch (const std::exception& e) {
        job.failure = describeFailure(e);
    }
    job.spentMs = m_againHelper->lastRequestMs();
    return finish(job, request, true);
}

void HelperToolRunner::chooseColumns(const QStringList& headers)
{
    m_fields = summaryFields(headers) + documentFields(headers);
}

void HelperToolRunner::settle(const QString& path)
{
    // The first file is asked for when its details are first wanted.
    if (m_cursor.atStart())
        startAhead();
    if (!m_jobs.empty() && !m_jobs.front().received
        && QDir::cleanPath(m_jobs.front().path) == QDir::cleanPath(path))
        receive(m_jobs.front());
}

// Asks the helpers for the following files, each file of the one with the least work left, so
// that a long file holds up no helper but its own.
void HelperToolRunner::startAhead()
{
    while (m_jobs.size() < m_helpers.size() * kAheadPerHelper && m_cursor.next < m_paths.size()) {
        const QString path = m_paths.at(m_cursor.next);
        size_t helper = 0;
        size_t least = m_helpers.front()->pending();
        for (size_t i = 1; i < m_helpers.size() && least > 0; ++i) {
            const size_t pending = m_helpers.at(i)->pending();
            if (pending < least) {
                least = pending;
                helper = i;
            }
        }
        if (m_beforeRead)
            m_beforeRead(path);
        m_helpers.at(helper)->send(path, m_fields);
        m_jobs.push_back(Job { m_cursor.next, path, helper, false, {}, {}, 0, false });
        ++m_cursor.next;
    }
}

void HelperToolRunner::cancelAhead()
{
    for (Job& job : m_jobs)
        if (!job.received)
            receive(job);
    m_jobs.clear();
}

void HelperToolRunner::takeAnswer(Job& job)
{
    DetailsHelper& helper = *m_helpers.at(job.helper);
    try {
        job.values = helper.receive();
    } catch (const HelperOutOfMemory& e) {
        job.failure = describeFailure(e);
        job.outOfMemory = true;
    } catch (const std::exception& e) {
        job.failure = describeFailure(e);
    }
    job.spentMs = helper.lastRequestMs();
}

void HelperToolRunner::receive(Job& job)
{
    takeAnswer(job);
    job.received = true;
    if (m_afterRead)
        m_afterRead(Reading { job.path, DetailsProtocol::detailsOf(job.values), job.failure });
}

ToolResult HelperToolRunner::finish(const Job& job, const ToolRequest& request, bool withPassword)
{
    using namespace DetailsProtocol;
    // The same reading would run into the same memory limit.
    if (job.outOfMemory)
        return { ToolResult::Ending::OutOfMemory, 1, job.failure };
    // The file's failure reads as the program's own.
    if (!job.failure.isEmpty())
        return m_toolProgram.run(request, withPassword, job.spentMs);
    ToolResult result;
    if (job.values.contains(Version))
        result.version = job.values.value(Version);
    result.versionFailure = job.values.value(VersionFailure);
    if ((result.summary = summaryOf(job.values))) {
        if (withPassword)
            result.details = detailsOf(job.values);
        return result;
    }
    bool known = false;
    result.exitCode = job.values.value(DumpExit).toInt(&known);
    if (!known)
        return m_toolProgram.run(request, withPassword, job.spentMs);
    if (!withPassword && needsPassword(result) && !request.password.isEmpty())
        return readAgain(request);
    result.message = job.values.value(DumpMessage).split(QLatin1Char('\n')).constFirst().trimmed();
    return result;
}

bool isOurDumpProgram(const QString& program, ProcessLimits limits)
{
    ToolProcess tool(limits);
    tool.process().setStandardInputFile(QProcess::nullDevice());
    tool.start(program, { QStringLiteral("--version") });
    if (!tool.process().waitForFinished(10000)) {
        tool.stop();
        return false;
    }
    return tool.process().exitStatus() == QProcess::NormalExit && tool.process().exitCode() == 0
        && tool.process().readAllStandardOutput().contains("Folioscope");
}
