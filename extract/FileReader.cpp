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
        return m_fields.isEmpty() ? DocumentInfo() : m_helper.readDocumentInfo(path, m_fields);
    })
    , m_datesOnly([](const QString&) { return DocumentInfo(); })
{ }

QStringList AheadFileDetails::detailsOf(const QString& folder, const QString& itemName)
{
    const QString path = QDir::cleanPath(joinFolderAndName(folder, itemName));
    if (m_settle)
        m_settle(path);
    const auto taken = m_taken.find(path);
    if (taken == m_taken.end())
        return m_local.detailsOf(folder, itemName);
    Taken details = std::move(taken->second);
    m_taken.erase(taken);
    if (!details.failure.isEmpty())
        throw Failure(details.failure);
    if (!details.documentAsked)
        return details.texts;
    putDocumentInfo(details.texts, m_helper.readDocumentInfo(details.path, m_fields));
    return details.texts;
}

void AheadFileDetails::take(const QString& path, bool askDocument)
{
    const QFileInfo file(path);
    Taken details;
    details.path = file.filePath();
    try {
        std::optional<QStringList> texts = m_datesOnly.fileDetailsOf(file.path(), file.fileName());
        // Anything but a regular file is looked up when its turn comes.
        if (!texts)
            return;
        details.texts = std::move(*texts);
        if (askDocument && !m_fields.isEmpty()) {
            m_helper.readDocumentInfoAhead(details.path, m_fields);
            details.documentAsked = true;
        }
    } catch (const std::exception& e) {
        // Replaced or removed meanwhile: the file fails when its turn comes.
        details.failure = describeFailure(e);
    }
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
    putDocumentInfo(taken->second.texts, reading.values);
}

void AheadFileDetails::chooseColumns(const QStringList& headers)
{
    m_fields = documentFields(headers);
    if (m_columnsChosen)
        m_columnsChosen(headers);
}

QHash<QString, QString> AheadFileDetails::readWithPassword(const ToolRequest& request)
{
    if (!m_passwordHelper)
        m_passwordHelper = std::make_unique<DetailsHelper>(m_helperProgram, m_limits);
    return m_passwordHelper->read(request.path, m_fields, request.password);
}

FileReader::FileReader(
    const QString& programFolder, const QStringList& paths, int jobs, const ProcessLimits& limits)
    : m_details(programFolder, limits)
{
    const QString dumpProgram = toolProgram(programFolder);
    if (!isOurDumpProgram(dumpProgram, limits)) {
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
    m_details.beforeLookUp([runner = helpers.get()](const QString& path) { runner->settle(path); });
    m_details.onColumnsChosen(
        [runner = helpers.get()](const QStringList& headers) { runner->chooseColumns(headers); });
    m_tool = std::move(helpers);
}
