#include "extract/LocalFileDetails.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "core/PathJoin.h"
#include "extract/DetailsProtocol.h"
#include "extract/PropertyCatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
enum Column
{
    Name = 0,
    Size = 1,
    Modified = 3,
    Created = 4,
    Accessed = 5,
    Title = 6,
    Author = 7,
    Subject = 8,
    Keywords = 9,
    // The three dates again as the times themselves, for outputs that keep them exact.
    ModifiedTime = 10,
    CreatedTime = 11,
    AccessedTime = 12,
    // Then a column for each further property of the file system or the document details, named
    // by its header (see localDetailColumns).
};

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString shortDate(const QDateTime& time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
}
QString exactTime(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// What the system says of a file, links followed. Asked by the path's bytes, so a name that is
// not text is found too.
struct FileStatus
{
    bool exists = false;
    bool isFile = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime created; // invalid where the file system keeps no birth time
    QDateTime accessed;
};

#ifdef Q_OS_LINUX
QDateTime timeOf(const struct statx_timestamp& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

FileStatus statusOf(const QString& path)
{
    struct statx status;
    if (::statx(AT_FDCWD, nativePath(path).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &status)
        != 0)
        return {};
    return { true, S_ISREG(status.stx_mode), qint64(status.stx_size), timeOf(status.stx_mtime),
        (status.stx_mask & STATX_BTIME) ? timeOf(status.stx_btime) : QDateTime(),
        timeOf(status.stx_atime) };
}
#else
FileStatus statusOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return { true, info.isFile(), info.size(), info.lastModified(), info.birthTime(),
        info.lastRead() };
}
#endif

#ifdef Q_OS_UNIX
struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names in a folder, "." and ".." left out, each as the file system holds it.
QStringList folderItems(const QString& folder)
{
    const QByteArray name = nativePath(folder);
    struct stat status;
    if (folder.isEmpty() || ::stat(name.constData(), &status) != 0)
        throw Failure(systemMessage(ENOENT));
    if (!S_ISDIR(status.st_mode))
        throw Failure(systemMessage(ENOTDIR));
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(name.constData()));
    if (!dir || ::access(name.constData(), X_OK) != 0)
        throw Failure(systemMessage(EACCES));
    QStringList items;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArrayView item(entry->d_name);
        if (item != "." && item != "..")
            items.append(pathFromNative(item));
    }
    return items;
}
#else
QStringList folderItems(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists())
        throw Failure(systemMessage(ENOENT));
    if (!info.isDir())
        throw Failure(systemMessage(ENOTDIR));
    if (!info.isReadable() || !info.isExecutable())
        throw Failure(systemMessage(EACCES));
    const QDir::Filters filter
        = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    return QDir(folder).entryList(filter, QDir::Unsorted);
}
#endif
} // namespace

QStringList localDetailColumns()
{
    // One list shared by every folder of a run: a run over thousands of folders keeps them all.
    static const QStringList shared = [] {
        QStringList names(FileDetails::kColumns, QStringLiteral("Others"));
        names[Name] = QStringLiteral("Name");
        names[Size] = QStringLiteral("Size");
        names[Modified] = QStringLiteral("Date Modified");
        names[Created] = QStringLiteral("Date Created");
        names[Accessed] = QStringLiteral("Date Accessed");
        names[Title] = QStringLiteral("Title");
        names[Author] = QStringLiteral("Author");
        names[Subject] = QStringLiteral("Subject");
        names[Keywords] = QStringLiteral("Keywords");
        names[ModifiedTime] = QStringLiteral("Date Modified (UTC)");
        names[CreatedTime] = QStringLiteral("Date Created (UTC)");
        names[AccessedTime] = QStringLiteral("Date Accessed (UTC)");
        int next = AccessedTime + 1;
        for (const Property& property : kPropertyCatalogue) {
            if ((property.sources & (FromFileSystem | FromDetails)) == 0
                || names.contains(property.headerText()))
                continue;
            Q_ASSERT(next < FileDetails::kColumns);
            names[next++] = property.headerText();
        }
        Q_ASSERT(next + 1 < FileDetails::kColumns);
        names[next] = DetailsProtocol::Cut;
        names[next + 1] = DetailsProtocol::Unread;
        return names;
    }();
    return shared;
}

LocalFileDetails::LocalFileDetails()
    : m_reader([](const QString& path) {
        try {
            return readDocumentInfo(path);
        } catch (const Failure&) {
            // Replaced or removed meanwhile: no document details, as for any unreadable file.
            return DocumentInfo();
        }
    })
{ }

LocalFileDetails::LocalFileDetails(DocumentReader reader)
    : m_reader(std::move(reader))
{ }

DetailFolder LocalFileDetails::openFolder(const QString& folder)
{
    return { localDetailColumns(), folderItems(folder) };
}

QStringList LocalFileDetails::detailsOf(const QString& folder, const QString& itemName)
{
    bool isFile = false;
    return read(folder, itemName, isFile);
}

std::optional<QStringList> LocalFileDetails::fileDetailsOf(
    const QString& folder, const QString& itemName)
{
    bool isFile = false;
    QStringList details = read(folder, itemName, isFile);
    return isFile ? std::optional(std::move(details)) : std::nullopt;
}

QStringList LocalFileDetails::read(const QString& folder, const QString& itemName, bool& isFile)
{
    QStringList details(kColumns);
    const QString path = joinFolderAndName(folder, itemName);
    const FileStatus file = statusOf(path);
    isFile = file.exists && file.isFile;
    details[Name] = shownPath(itemName);
    if (!file.exists)
        return details;
    if (file.isFile)
        details[Size] = QLocale().formattedDataSize(file.size);
    details[Modified] = shortDate(file.modified);
    details[Created] = shortDate(file.created);
    details[Accessed] = shortDate(file.accessed);
    details[ModifiedTime] = exactTime(file.modified);
    details[CreatedTime] = exactTime(file.created);
    details[AccessedTime] = exactTime(file.accessed);
    if (file.isFile) {
        static const qsizetype fileSize = localDetailColumns().indexOf(QStringLiteral("File Size"));
        details[fileSize] = QString::number(file.size);
        putDocumentInfo(details, m_reader(path));
    }
    return details;
}

void putDocumentInfo(QStringList& details, const DocumentInfo& document)
{
    static const QStringList columns = localDetailColumns();
    for (auto value = document.cbegin(); value != document.cend(); ++value) {
        const qsizetype column = columns.indexOf(value.key());
        const Property* property = propertyWithHeader(value.key());
        const bool taken = value.key() == DetailsProtocol::Cut
            || value.key() == DetailsProtocol::Unread
            || (property && (property->sources & FromDetails));
        if (column >= 0 && column < details.size() && taken)
            details[column] = value.value();
    }
}
