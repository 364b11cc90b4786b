/*
 * Details taken ahead wait in a map keyed by cleaned path. take fills an entry and may send the
 * file's document request, documentRead fills in a helper runner's answer, and detailsOf uses each
 * entry once or falls back to a plain lookup. FileReader picks the runner. When isOurDumpProgram
 * fails, a read-ahead runner calls takeAhead. Otherwise a helper runner calls takeDatesAhead and
 * documentRead, is told of each lookup first, and learns the chosen columns through chooseColumns.
 */
#include "extract/FileReader.h"

#include "core/ErrorReport.h"
#include "core/Failure.h"
#include "core/PathJoin.h"
#include "extract/DetailsProtocol.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ReadAheadToolRunner.h"
#include "extract/ToolCommand.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

AheadFileDetails::AheadFileDetails(const QString& programFolder, const ProcessLimits& limits)
    : m_helper(detailsHelperProgram(programFolder), limits)
    , m_helperProgram(detailsHelperProgram(programFolder))
    , m_limits(limits)
    , m_local([this](const QString& path) {
        // With no fields asked for, no helper is run and the document stays empty.
        return m_fields.isEmpty() ? DocumentInfo() : m_helper.readDocumentInfo(path, m_fields);
    })
    , m_datesOnly([](const QString&) { return DocumentInfo(); })
{ }

ItemDetails AheadFileDetails::detailsOf(const QString& folder, const QString& itemName)
{
    const QString path = QDir::cleanPath(joinFolderAndName(folder, itemName));
    // The hook is called before the map is searched, so what it does for this path comes first.
    if (m_settle)
        m_settle(path);
    const auto taken = m_taken.find(path);
    if (taken == m_taken.end())
        return m_local.detailsOf(folder, itemName);
    // The entry is moved out and erased, so a second request for the same path goes to the plain
    // lookup.
    Taken ahead = std::move(taken->second);
    m_taken.erase(taken);
    if (!ahead.failure.isEmpty())
        throw Failure(ahead.failure);
    // Collects the answer to the request sent ahead, with the fields as they stand now.
    if (ahead.documentAsked)
        ahead.details.document = m_helper.readDocumentInfo(ahead.path, m_fields);
    return std::move(ahead.details);
}

void AheadFileDetails::take(const QString& path, bool askDocument)
{
    const QFileInfo file(path);
    Taken ahead;
    // The path as given goes to the helper. The map key is the cleaned path, so that detailsOf,
    // which cleans the folder joined with the name, finds it.
    ahead.path = file.filePath();
    try {
        std::optional<ItemDetails> dates = m_datesOnly.fileDetailsOf(file.path(), file.fileName());
        // Anything but a regular file is looked up when its turn comes.
        if (!dates)
            return;
        ahead.details = std::move(*dates);
        if (askDocument && !m_fields.isEmpty()) {
            // Only sends the request; detailsOf collects the answer.
            m_helper.readDocumentInfoAhead(ahead.path, m_fields);
            ahead.documentAsked = true;
        }
    } catch (const std::exception& e) {
        // Replaced or removed meanwhile: the file fails when its turn comes.
        ahead.failure = describeFailure(e);
    }
    m_taken.emplace(QDir::cleanPath(path), std::move(ahead));
}

void AheadFileDetails::documentRead(const HelperToolRunner::Reading& reading)
{
    // An answer for a path not taken, or already used, is dropped.
    const auto taken = m_taken.find(QDir::cleanPath(reading.path));
    if (taken == m_taken.end())
        return;
    if (!reading.failure.isEmpty()) {
        // detailsOf throws this failure when the entry is used, whatever details it holds.
        taken->second.failure = reading.failure;
        return;
    }
    taken->second.details.document = reading.document;
}

void AheadFileDetails::chooseColumns(const QStringList& headers)
{
    m_fields = documentFields(headers);
    if (m_columnsChosen)
        m_columnsChosen(headers);
}

DocumentInfo AheadFileDetails::readWithPassword(const ToolRequest& request)
{
    // Made on the first protected file only, so a run without one starts no second helper.
    if (!m_passwordHelper)
        m_passwordHelper = std::make_unique<DetailsHelper>(m_helperProgram, m_limits);
    return DetailsProtocol::detailsOf(
        m_passwordHelper->read(request.path, m_fields, request.password));
}

FileReader::FileReader(
    const QString& programFolder, const QStringList& paths, int jobs, const ProcessLimits& limits)
    : m_details(programFolder, limits)
{
    const QString dumpProgram = toolProgram(programFolder);
    if (!isOurDumpProgram(dumpProgram, limits)) {
        // With jobs of 4, the read-ahead runner is given 3.
        m_tool = std::make_unique<ReadAheadToolRunner>(
            dumpProgram, paths, jobs - 1,
            [this](const QString& path) { m_details.takeAhead(path); }, limits,
            [this](const ToolRequest& request) { return m_details.readWithPassword(request); });
        return;
    }
    auto helpers = std::make_unique<HelperToolRunner>(
        detailsHelperProgram(programFolder), dumpProgram, paths, jobs,
        [this](const QString& path) { m_details.takeDatesAhead(path); },
        [this](const HelperToolRunner::Reading& reading) { m_details.documentRead(reading); },
        limits);
    // The pointer stays valid after the move into m_tool, since moving a unique_ptr leaves its
    // object in place.
    m_details.beforeLookUp([runner = helpers.get()](const QString& path) { runner->settle(path); });
    m_details.onColumnsChosen(
        [runner = helpers.get()](const QStringList& headers) { runner->chooseColumns(headers); });
    m_tool = std::move(helpers);
}
