#include "extract/ExtractionRun.h"

#include "core/Pointer.h"
#include "core/TempFolder.h"
#include "extract/DumpParser.h"
#include "extract/FileDetails.h"
#include "extract/FilePath.h"
#include "extract/PdfVersion.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultColumns.h"
#include "extract/ResultsTable.h"
#include "extract/ToolProcess.h"
#include "extract/ToolRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

// A folder's listing, made once per run: a folder of many files costs one listing, not one per
// file. An item is found by its exact name. Where no item has that name (a file system that
// ignores letter case may list it otherwise), every item of its lower-case name counts, in
// listing order (letter case ignored, ties broken by case).
struct ExtractionRun::Folder
{
    QString failure; // why the folder could not be opened; empty when it was
    QStringList columnNames;
    QHash<QString, QStringList> itemsByLowerName;
};

namespace
{
// The file details that feed a results column: the detail's column name is the column's header.
const QStringList kDetailHeaders { Header::Title, Header::Author, Header::Subject, Header::Keywords,
    Header::DateModified, Header::DateCreated, Header::DateAccessed };

// Keeps rows from being removed while the run writes into them.
class TableLock
{
public:
    explicit TableLock(ResultsTable& table)
        : m_table(table)
    {
        m_table.setLocked(true);
    }
    ~TableLock() { m_table.setLocked(false); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    ResultsTable& m_table;
};

// A dump program's message without the "program: file: " that it puts before its own words, since
// the file is named beside the reason wherever it is shown.
QString ownWords(const QString& message, const QString& path)
{
    const QString named = path + QStringLiteral(": ");
    if (message.startsWith(named))
        return message.mid(named.size());
    const int at = message.indexOf(QStringLiteral(": ") + named);
    if (at > 0 && !message.left(at).contains(QLatin1Char(' ')))
        return message.mid(at + 2 + named.size());
    return message;
}

// What a run was doing when a step failed, as its failures name it.
const QString kSelectingColumns = QStringLiteral("property selection");
const QString kReadingDetails = QStringLiteral("file details");
const QString kDumping = QStringLiteral("metadata dump");
const QString kReadingVersion = QStringLiteral("PDF version");
const QString kFinishing = QStringLiteral("extraction");
} // namespace

QString closingNotice(int files, const std::vector<UnreadFile>& unread)
{
    QString notice = QStringLiteral("Done.");
    if (unread.empty())
        return notice;
    constexpr size_t kNamed = 10;
    notice += QStringLiteral("\n\n%1 of %2 files could not be read:").arg(unread.size()).arg(files);
    for (size_t i = 0; i < std::min(unread.size(), kNamed); ++i)
        notice += QStringLiteral("\n%1: %2").arg(unread[i].path, unread[i].reason);
    if (unread.size() > kNamed)
        notice += QStringLiteral("\n\u2026and %1 more.").arg(unread.size() - kNamed);
    return notice;
}

ExtractionRun::ExtractionRun(ExtractionSetup setup)
    : m_setup(std::move(setup))
    , m_steps(m_setup.report)
{ }

ExtractionRun::~ExtractionRun() = default;

void ExtractionRun::run()
{
    if (m_setup.paths.isEmpty()) {
        m_setup.notify(QStringLiteral("No files added."));
        return;
    }
    m_steps.setSource(kSelectingColumns);
    m_steps(102, [&] { m_setup.pointer.setKind(PointerKind::Busy); });
    m_setup.columns.rebuildColumns(m_setup.table, m_steps);
    m_steps(138, [&] { m_setup.table.removeAllRows(); });
    m_setup.table.reserveRows(int(m_setup.paths.size()));
    {
        const TableLock lock(m_setup.table);
        makeDumpFolder();
        for (int i = 0; i < m_setup.paths.size() && !m_stopping; ++i)
            extractFile(i + 1, m_setup.paths.at(i));
        m_steps.setPath(QString());
        m_steps.setSource(kFinishing);
        m_dumpFolder.reset();
        m_steps(334, [&] { m_setup.progress(0); });
        m_steps(336, [&] { m_setup.pointer.setKind(PointerKind::Default); });
        m_steps(340, [&] { m_setup.table.tickAll(); });
    }
    m_setup.notify(closingNotice(int(m_setup.paths.size()), m_unread));
}

// The dump goes into a folder of the run's own that only this user can enter, so no one else can
// plant or link a file where the dump is read.
void ExtractionRun::makeDumpFolder()
{
    const QString base = privateTempFolder();
    m_dumpFolder
        = std::make_unique<GuardedTemporaryDir>(base + QStringLiteral("/folioscope-XXXXXX"));
    if (!m_dumpFolder->isValid()) {
        m_dumpFolderFailure = QStringLiteral("no folder for the dump in %1: %2")
                                  .arg(base, m_dumpFolder->errorString());
        m_steps.setPath(m_setup.paths.first());
        m_steps.setSource(kDumping);
        m_steps.fail(240, m_dumpFolderFailure);
        return;
    }
    m_dumpPath = m_dumpFolder->filePath(QStringLiteral("result.txt"));
}

void ExtractionRun::extractFile(int number, const QString& path)
{
    m_steps.setPath(path);
    m_steps.setSource(kReadingDetails);
    m_steps(144, [] { QCoreApplication::processEvents(); });
    const QString name = FileNameOfPath(path);
    const QString folder = FolderPathOf(path);
    const Folder& listing = openFolder(folder);
    if (!listing.failure.isEmpty())
        m_steps.fail(164, listing.failure);
    int row = -1;
    m_steps(172, [&] { row = m_setup.table.appendRow(path); });
    if (row < 0)
        return;
    if (listing.failure.isEmpty())
        m_steps(180, [&] { copyFileDetails(row, folder, listing, name); });
    runTool(row, path);
    readVersion(row, path);
    if (m_rowDone)
        m_rowDone(row);
    m_steps.setSource(kFinishing);
    m_steps(330, [&] {
        m_setup.progress(int(std::nearbyint(double(number) / double(m_setup.paths.size()) * 100)));
    });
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
        opened->columnNames = std::move(listing.columnNames);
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

void ExtractionRun::copyFileDetails(
    int row, const QString& folder, const Folder& listing, const QString& name)
{
    QStringList items = listing.itemsByLowerName.value(name.toLower());
    if (items.contains(name))
        items = QStringList { name };
    for (const QString& item : items) {
        const QStringList details = m_setup.details.detailsOf(folder, item);
        const int columns = int(std::min(details.size(), listing.columnNames.size()));
        for (int j = 0; j < std::min(columns, int(FileDetails::kColumns)); ++j) {
            if (!details.at(j).isEmpty() && kDetailHeaders.contains(listing.columnNames.at(j)))
                writeCell(m_setup.table, row, listing.columnNames.at(j), details.at(j));
        }
    }
}

void ExtractionRun::runTool(int row, const QString& path)
{
    m_steps.setSource(kDumping);
    if (m_dumpPath.isEmpty()) {
        noteUnread(row, path, m_dumpFolderFailure);
        return;
    }
    if (QFile::exists(m_dumpPath)) {
        DeleteFileQuietly(m_dumpPath);
        // The last file's dump would be read as this one's.
        if (QFile::exists(m_dumpPath)) {
            noteUnread(row, path, QStringLiteral("the previous dump could not be removed"));
            return;
        }
    }
    QString password;
    m_steps(244, [&] {
        if (m_setup.password)
            password = m_setup.password(path);
    });
    ToolResult result;
    const bool ran = m_steps(258, [&] {
        result = m_setup.tool.run({ path, password, m_dumpPath });
    });
    if (ran && !result.succeeded())
        noteUnread(row, path, ownWords(toolFailureReason(result), path));
    if (ran && result.dump) {
        copyDumpValues(row, *result.dump);
        return;
    }
    if (!QFile::exists(m_dumpPath)) {
        if (ran && result.succeeded())
            noteUnread(row, path, QStringLiteral("the metadata program wrote no dump"));
        return;
    }
    QByteArray dump;
    const bool read = m_steps(262, [&] {
        QFile file(m_dumpPath);
        if (!file.open(QIODevice::ReadOnly))
            throw StepFailure(262, file.errorString());
        dump = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw StepFailure(264, file.errorString());
    });
    if (read)
        copyDumpValues(row, dump);
    DeleteFileQuietly(m_dumpPath);
}

void ExtractionRun::noteUnread(int row, const QString& path, const QString& reason)
{
    m_unread.push_back({ path, reason });
    m_setup.table.setNote(row, reason);
}

void ExtractionRun::copyDumpValues(int row, const QByteArray& dump)
{
    for (const DumpValue& value : parseDump(dumpLines(dump))) {
        m_steps(value.step, [&] {
            if (m_setup.table.subItemIndexOf(value.header) <= 0)
                return;
            if (!value.value)
                throw Failure(
                    QStringLiteral("The dump ends without a value for \"%1\"").arg(value.header));
            writeCell(m_setup.table, row, value.header, *value.value);
        });
    }
}

void ExtractionRun::readVersion(int row, const QString& path)
{
    if (m_setup.table.subItemIndexOf(Header::PdfVersion) <= 0)
        return;
    m_steps.setSource(kReadingVersion);
    m_steps(320, [&] { writeCell(m_setup.table, row, Header::PdfVersion, readPdfVersion(path)); });
}
