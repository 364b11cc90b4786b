#include "extract/ExtractionRun.h"

#include "core/NativePath.h"
#include "core/Secrets.h"
#include "extract/DetailsProtocol.h"
#include "extract/DumpParser.h"
#include "extract/FileDetails.h"
#include "extract/FilePath.h"
#include "extract/PdfVersion.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultColumns.h"
#include "extract/ToolProcess.h"
#include "extract/ToolRunner.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

// A folder's listing, made once per run: a folder of many files costs one listing, not one per
// file. An item is found by its exact name. Where no item has that name (a file system that
// ignores letter case may list it otherwise), every item of its lower-case name counts, in
// listing order (letter case ignored, ties broken by case).
struct ExtractionRun::Folder
{
    QString failure; // why the folder could not be opened; empty when it was
    QHash<QString, QStringList> itemsByLowerName;
};

namespace
{
// A dump program's message without the "program: file: " that it puts before its own words, since
// the file is named beside the reason wherever it is shown.
// The program may name the file as it is shown (see shownPath).
QString ownWords(const QString& message, const QString& path)
{
    for (const QString& name : { path, shownPath(path) }) {
        const QString named = name + QStringLiteral(": ");
        if (message.startsWith(named))
            return message.mid(named.size());
        const int at = message.indexOf(QStringLiteral(": ") + named);
        if (at > 0 && !message.left(at).contains(QLatin1Char(' ')))
            return message.mid(at + 2 + named.size());
    }
    return message;
}

// The dump's text with its references to control characters ("&#9;", "&#0;": the characters the
// dump program writes as references) made the characters again. Any other "&#" stays as it is.
QString resolveReferences(const QString& text)
{
    if (!text.contains(QLatin1String("&#")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()
            && text.at(i + 1) == QLatin1Char('#')) {
            // At most five digits, then ";".
            qsizetype end = i + 2;
            while (end < text.size() && end < i + 7 && text.at(end) >= QLatin1Char('0')
                && text.at(end) <= QLatin1Char('9'))
                ++end;
            const uint code = QStringView(text).mid(i + 2, end - i - 2).toUInt();
            if (end > i + 2 && end < text.size() && text.at(end) == QLatin1Char(';')
                && (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028
                    || code == 0x2029)) {
                out += QChar(char16_t(code));
                i = end;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// True when the property takes a value from any of the sources.
bool fedBy(const Property& property, unsigned sources)
{
    return (property.sources & sources) != 0;
}

// The steps of reading one file, numbered as the error reports of the extracting handler show
// them. The steps that write the dump's values are the catalogue's (DumpStep).
namespace FileStep
{
enum : int
{
    LetEventsRun = 144,
    ListFolder = 164,
    CopyFileDetails = 180,
    AskPassword = 244,
    // The dump program's reading, and the document details read again with a password.
    ReadDump = 258,
    ReadHeaderVersion = 320,
    TakeHelperVersion = 328,
};
}

// What a run was doing when a step failed, as its failures name it.
const QString kSelectingColumns = QStringLiteral("property selection");
const QString kReadingDetails = QStringLiteral("file details");
const QString kDumping = QStringLiteral("metadata dump");
const QString kReadingVersion = QStringLiteral("PDF version");
} // namespace

ExtractionRun::ExtractionRun(ExtractionSetup setup)
    : m_setup(std::move(setup))
{ }

ExtractionRun::~ExtractionRun() = default;

void ExtractionRun::run()
{
    m_stopping = false;
    Steps steps(m_setup.report);
    steps.setSource(kSelectingColumns);
    m_headers = m_setup.columns.headers(steps);
    m_setup.details.chooseColumns(m_headers);
    const int files = int(m_setup.paths.size());
    m_setup.sink.begin(m_headers, files);
    RunEnd end { files, 0, false };
    for (int i = 0; i < files; ++i) {
        FileRecord record = extractFile(i, m_setup.paths.at(i));
        if (m_stopping || !m_setup.sink.take(std::move(record))) {
            end.stopped = true;
            break;
        }
        ++end.done;
    }
    m_folders.clear();
    allowToolStarts();
    m_setup.sink.end(end);
}

void ExtractionRun::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    // Whatever waits for a program returns at once, and nothing more is started for this run.
    stopAllTools();
}

FileRecord ExtractionRun::extractFile(int position, const QString& path)
{
    FileRecord record;
    record.position = position;
    record.cells = QStringList(m_headers.size());
    // The cell shows the path; the value keeps its bytes for the outputs that carry them.
    record.cells[0] = shownPath(path);
    record.values = QVariantList(m_headers.size());
    record.values[0] = path;
    Steps steps;
    steps.setPath(record.cells[0]);
    steps.setSource(kReadingDetails);
    steps(FileStep::LetEventsRun, [&] { m_events.whenDue(); });
    if (m_stopping)
        return record;
    const QString name = FileNameOfPath(path);
    const QString folder = folderPathOf(path);
    const Folder& listing = openFolder(folder);
    bool cut = false;
    QString unread;
    if (!listing.failure.isEmpty()) {
        steps.fail(FileStep::ListFolder, listing.failure);
    } else if (steps(FileStep::CopyFileDetails,
                   [&] { cut = copyFileDetails(record, folder, listing, name, unread); })) {
        if (cut)
            sayValueCut(steps, FileStep::CopyFileDetails);
        sayUnread(record, steps, FileStep::CopyFileDetails, unread);
    }
    const ToolResult read = runTool(record, steps);
    readVersion(record, steps, read);
    record.failures = steps.failed();
    return record;
}

const ExtractionRun::Folder& ExtractionRun::openFolder(const QString& folder)
{
    // The folders used last are kept: files of one folder usually follow each other, so each
    // folder is listed once, and a run over thousands of folders does not keep them all.
    const auto recent = std::find_if(m_folders.begin(), m_folders.end(),
        [&](const auto& entry) { return entry.first == folder; });
    if (recent != m_folders.end()) {
        m_folders.splice(m_folders.begin(), m_folders, recent);
        return *m_folders.front().second;
    }
    auto opened = std::make_shared<Folder>();
    try {
        DetailFolder listing = m_setup.details.openFolder(folder);
        for (const QString& item : std::as_const(listing.itemNames))
            opened->itemsByLowerName[item.toLower()].append(item);
        for (QStringList& names : opened->itemsByLowerName)
            std::sort(names.begin(), names.end());
    } catch (const std::exception& e) {
        opened->failure = describeFailure(e);
    }
    m_folders.emplace_front(folder, std::move(opened));
    if (m_folders.size() > kFoldersKept)
        m_folders.pop_back();
    return *m_folders.front().second;
}

bool ExtractionRun::copyFileDetails(FileRecord& record, const QString& folder,
    const Folder& listing, const QString& name, QString& unread)
{
    bool cut = false;
    QStringList items = listing.itemsByLowerName.value(name.toLower());
    if (items.contains(name))
        items = QStringList { name };
    for (const QString& item : items) {
        const ItemDetails details = m_setup.details.detailsOf(folder, item);
        if (details.size)
            setCell(record, QStringLiteral("File Size"), QString::number(*details.size));
        setFileTime(record, QStringLiteral("Date Modified"), details.modified);
        setFileTime(record, QStringLiteral("Date Created"), details.created);
        setFileTime(record, QStringLiteral("Date Accessed"), details.accessed);
        QString itemUnread;
        cut = copyDocumentDetails(record, details.document, itemUnread) || cut;
        if (!itemUnread.isEmpty())
            unread = itemUnread;
    }
    return cut;
}

void ExtractionRun::sayUnread(
    const FileRecord& record, Steps& steps, int step, const QString& unread) const
{
    for (const QString& line : unread.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype index = m_headers.indexOf(line.section(QStringLiteral(": "), 0, 0));
        if (index > 0 && record.cells.at(index).isEmpty())
            steps.fail(step, line);
    }
}

// A value cut at its bound fails its source once for the file; the row keeps every value, the
// cut one with its start.
void ExtractionRun::sayValueCut(Steps& steps, int step) const
{
    const QString message = DetailsProtocol::valueCutMessage();
    const std::vector<FailedStep>& failed = steps.failed();
    if (std::none_of(failed.begin(), failed.end(), [&](const FailedStep& failure) {
            return failure.source == steps.source() && failure.message == message;
        }))
        steps.fail(step, message);
}

ToolResult ExtractionRun::runTool(FileRecord& record, Steps& steps)
{
    const QString& path = record.path();
    steps.setSource(kDumping);
    ToolResult result;
    if (!steps(FileStep::ReadDump, [&] { result = m_setup.tool.run({ path, QString() }); }))
        return {};
    // A protected file is read again, its dump and its details, with each password given for it,
    // until one opens it.
    bool noneGiven = false;
    for (int refused = 0; needsPassword(result) && m_setup.password && !m_stopping; ++refused) {
        std::optional<QString> password;
        if (!steps(FileStep::AskPassword, [&] { password = m_setup.password(path, refused); })
            || !password || m_stopping)
            break;
        noneGiven = password->isEmpty();
        if (noneGiven)
            break;
        // A program that holds a password cannot be dumped or traced by another user.
        holdSecrets();
        if (!steps(FileStep::ReadDump, [&] {
                result = m_setup.tool.readAgain({ path, *password });
            }))
            return {};
    }
    QString unread;
    if (result.succeeded()) {
        const bool cut = copyDocumentDetails(record, result.details, unread);
        steps.setSource(kReadingDetails);
        if (cut)
            sayValueCut(steps, FileStep::ReadDump);
        sayUnread(record, steps, FileStep::ReadDump, unread);
        steps.setSource(kDumping);
    }
    if (!result.succeeded()) {
        record.unread = noneGiven && needsPassword(result)
            ? QStringLiteral("no password given")
            : ownWords(toolFailureReason(result), path);
        record.unreadOfTheRun = result.ofTheRun;
        record.needsPassword = needsPassword(result);
    } else if (!result.dump && !result.summary)
        record.unread = QStringLiteral("the metadata program wrote no dump");
    if (result.summary)
        copySummaryValues(record, steps, *result.summary);
    else if (result.dump)
        copyDumpValues(record, steps, *result.dump);
    return result;
}

// The details a protected file gave when it was read with its password, before its dump's values
// as for any file.
bool ExtractionRun::copyDocumentDetails(
    FileRecord& record, const DocumentInfo& details, QString& unread)
{
    unread = details.texts.value(DetailsProtocol::Unread);
    for (auto detail = details.texts.cbegin(); detail != details.texts.cend(); ++detail) {
        const Property* property = propertyWithHeader(detail.key());
        if (property && fedBy(*property, FromDetails) && property->kind != ValueKind::DocumentTime
            && !detail.value().isEmpty())
            setCell(record, detail.key(), detail.value());
    }
    for (auto time = details.times.cbegin(); time != details.times.cend(); ++time) {
        const Property* property = propertyWithHeader(time.key());
        if (property && fedBy(*property, FromDetails) && property->kind == ValueKind::DocumentTime)
            setDocumentTime(record, time.key(), *time);
    }
    return !details.texts.value(DetailsProtocol::Cut).isEmpty();
}

void ExtractionRun::copyDumpValues(FileRecord& record, Steps& steps, const QByteArray& dump)
{
    for (const DumpValue& value : parseDump(dumpLines(dump))) {
        steps(value.step, [&] {
            if (m_headers.indexOf(value.header) <= 0)
                return;
            if (!value.value)
                throw Failure(
                    QStringLiteral("The dump ends without a value for \"%1\"").arg(value.header));
            QString text = *value.value;
            if (DetailsProtocol::cutValue(text))
                sayValueCut(steps, value.step);
            setCell(record, value.header, text, resolveReferences(text));
        });
    }
}

// The values as the helper read them, each written as the dump's line for it would be written, at
// the same step; a value cut fails the source at the step of the first one cut.
void ExtractionRun::copySummaryValues(
    FileRecord& record, Steps& steps, const DetailsProtocol::SummaryValues& summary)
{
    std::vector<const Property*> fromDump;
    for (const Property& property : kPropertyCatalogue)
        if (property.dumpLine != DumpLine::None && m_headers.indexOf(property.headerText()) > 0)
            fromDump.push_back(&property);
    std::sort(fromDump.begin(), fromDump.end(),
        [](const Property* a, const Property* b) { return a->dumpStep < b->dumpStep; });
    for (const Property* property : fromDump) {
        const QString key = QLatin1String(property->dumpKey);
        if (property->dumpLine == DumpLine::KeyAndValue) {
            if (summary.pages)
                setCell(record, property->headerText(), QString::number(*summary.pages));
            continue;
        }
        const auto value = summary.info.constFind(key);
        if (value == summary.info.cend())
            continue;
        if (summary.cut.contains(key))
            sayValueCut(steps, property->dumpStep);
        setCell(record, property->headerText(), *value);
    }
}

void ExtractionRun::readVersion(FileRecord& record, Steps& steps, const ToolResult& read)
{
    for (const Property& property : kPropertyCatalogue) {
        if (!fedBy(property, FromHeader) || m_headers.indexOf(property.headerText()) <= 0)
            continue;
        steps.setSource(kReadingVersion);
        if (read.version)
            setCell(record, property.headerText(), *read.version);
        else if (!read.versionFailure.isEmpty())
            steps.fail(FileStep::TakeHelperVersion, read.versionFailure);
        else
            steps(FileStep::ReadHeaderVersion,
                [&] { setCell(record, property.headerText(), readPdfVersion(record.path())); });
    }
}

void ExtractionRun::setCell(FileRecord& record, const QString& header, const QString& text,
    std::optional<QString> value) const
{
    const qsizetype index = m_headers.indexOf(header);
    if (index <= 0)
        return;
    record.cells[index] = text;
    record.values[index] = value ? *value : text;
}

void ExtractionRun::setFileTime(
    FileRecord& record, const QString& header, const QDateTime& time) const
{
    if (!time.isValid())
        return;
    setCell(record, header, QLocale().toString(time, QLocale::ShortFormat));
    setValue(record, header, time);
}

void ExtractionRun::setDocumentTime(
    FileRecord& record, const QString& header, const QDateTime& time) const
{
    if (!time.isValid())
        return;
    setCell(record, header, QLocale().toString(time.toLocalTime(), QLocale::ShortFormat));
    setValue(record, header, time);
}

void ExtractionRun::setValue(FileRecord& record, const QString& header, const QVariant& value) const
{
    const qsizetype index = m_headers.indexOf(header);
    if (index > 0 && !record.cells.at(index).isEmpty())
        record.values[index] = value;
}
