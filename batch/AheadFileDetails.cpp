/*
 * Keeps file details gathered ahead of time by a tool runner, keyed by cleaned path, and hands
 * each out once when detailsOf asks for it. makeToolRunner picks the runner and wires its
 * callbacks. With the read-ahead runner, takeAhead stores date details and starts a document read.
 * With the helper runner, takeDatesAhead stores dates and documentRead later fills title, author,
 * subject and keywords when the reading arrives. Paths never taken ahead fall back to m_local,
 * which reads document info directly.
 */
#include "batch/AheadFileDetails.h"

#include "core/ErrorReport.h"
#include "core/Failure.h"
#include "core/PathJoin.h"
#include "extract/DetailsProtocol.h"
#include "extract/ReadAheadToolRunner.h"
#include "extract/ToolCommand.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

AheadFileDetails::AheadFileDetails(const QString& programFolder, const ProcessLimits& limits)
    : m_helper(detailsHelperProgram(programFolder), limits)
    , m_local([this](const QString& path) { return m_helper.readDocumentInfo(path); })
    , m_datesOnly([](const QString&) { return DocumentInfo(); })
{ }

QStringList AheadFileDetails::detailsOf(const QString& folder, const QString& itemName)
{
    const QString path = QDir::cleanPath(joinFolderAndName(folder, itemName));
    // The hook set by beforeLookUp runs before the map is read; makeToolRunner sets it to the
    // helper runner's settle for this path.
    if (m_settle)
        m_settle(path);
    const auto taken = m_taken.find(path);
    if (taken == m_taken.end())
        return m_local.detailsOf(folder, itemName);
    // Each entry is used once: it is removed here, so a second lookup of the same path goes to
    // m_local.
    Taken details = std::move(taken->second);
    m_taken.erase(taken);
    // A failure met while taking details ahead is thrown only now, when the path is asked for.
    if (!details.failure.isEmpty())
        throw Failure(details.failure);
    if (!details.documentAsked)
        return details.texts;
    // takeAhead started this request; this call gets its result and writes the four texts into
    // their columns of the dates-only details.
    const DocumentInfo document = m_helper.readDocumentInfo(details.path);
    const QStringList columns = localDetailColumns();
    const std::pair<const char*, QString> texts[]
        = { { "Title", document.title }, { "Author", document.author },
              { "Subject", document.subject }, { "Keywords", document.keywords } };
    for (const auto& [name, text] : texts)
        details.texts[columns.indexOf(QLatin1String(name))] = text;
    return details.texts;
}

void AheadFileDetails::takeAhead(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    Taken details;
    details.path = file.filePath();
    try {
        details.texts = m_datesOnly.detailsOf(file.path(), file.fileName());
        m_helper.readDocumentInfoAhead(details.path);
        details.documentAsked = true;
    } catch (const std::exception& e) {
        details.failure = describeFailure(e);
    }
    m_taken.emplace(QDir::cleanPath(path), std::move(details));
}

void AheadFileDetails::takeDatesAhead(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    Taken details;
    details.path = file.filePath();
    details.texts = m_datesOnly.detailsOf(file.path(), file.fileName());
    m_taken.emplace(QDir::cleanPath(path), std::move(details));
}

void AheadFileDetails::documentRead(const HelperToolRunner::Reading& reading)
{
    const auto taken = m_taken.find(QDir::cleanPath(reading.path));
    if (taken == m_taken.end())
        return;
    if (!reading.failure.isEmpty()) {
        taken->second.failure = reading.failure;
        return;
    }
    static const QStringList columns = localDetailColumns();
    for (const QString& name : { DetailsProtocol::Title, DetailsProtocol::Author,
             DetailsProtocol::Subject, DetailsProtocol::Keywords }) {
        const qsizetype column = columns.indexOf(name);
        // Columns missing from the list, or beyond the stored texts, are left unchanged.
        if (column >= 0 && column < taken->second.texts.size())
            taken->second.texts[column] = reading.values.value(name);
    }
}

std::unique_ptr<ToolRunner> makeToolRunner(const QString& programFolder, const QStringList& paths,
    int jobs, const ProcessLimits& limits, AheadFileDetails& details)
{
    const QString dumpProgram = toolProgram(programFolder);
    // A dump program that isOurDumpProgram rejects gets the read-ahead runner with one job fewer;
    // otherwise the helper runner gets all the jobs.
    if (!isOurDumpProgram(dumpProgram, limits))
        return std::make_unique<ReadAheadToolRunner>(
            dumpProgram, paths, jobs - 1,
            [&details](const QString& path) { details.takeAhead(path); }, limits);
    auto helpers = std::make_unique<HelperToolRunner>(
        detailsHelperProgram(programFolder), dumpProgram, paths, jobs,
        [&details](const QString& path) { details.takeDatesAhead(path); },
        [&details](const HelperToolRunner::Reading& reading) { details.documentRead(reading); },
        limits);
    details.beforeLookUp([runner = helpers.get()](const QString& path) { runner->settle(path); });
    return helpers;
}
