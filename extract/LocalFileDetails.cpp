/*
 * Gives an item's dates, size and document details from the local file system, and lists a
 * folder's items. statusOf looks at the item once, by its path's bytes on Unix-like systems (statx
 * with the birth time on Linux) and through QFileInfo elsewhere. read joins folder and name, takes
 * the dates from that one look, and hands the path to the document reader only for a regular file.
 * folderItems throws a Failure carrying the system's message for a missing item, a non-folder, or
 * a folder that cannot be listed or entered.
 */
#include "extract/LocalFileDetails.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "core/PathJoin.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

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
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
    // Nanoseconds are cut to whole milliseconds: tv_sec 1 and tv_nsec 500000000 give 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

FileStatus statusOf(const QString& path)
{
    struct statx status;
    // Flags 0 follow a link to its target. The birth time is asked for but not every file system
    // fills it.
    if (::statx(AT_FDCWD, nativePath(path).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &status)
        != 0)
        return {};
    // Without STATX_BTIME in the returned mask, created stays an invalid QDateTime.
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
    // Any failed stat, whatever its cause, is reported as a missing item, and so is an empty
    // folder path.
    if (folder.isEmpty() || ::stat(name.constData(), &status) != 0)
        throw Failure(systemMessage(ENOENT));
    if (!S_ISDIR(status.st_mode))
        throw Failure(systemMessage(ENOTDIR));
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(name.constData()));
    // Listing needs the folder opened and entering it needs execute permission; lacking either
    // reports permission denied.
    if (!dir || ::access(name.constData(), X_OK) != 0)
        throw Failure(systemMessage(EACCES));
    QStringList items;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArrayView item(entry->d_name);
        // Each name is converted from its bytes, so a name that is not valid text is still listed.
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
    // Entries come in whatever order the system gives.
    return QDir(folder).entryList(filter, QDir::Unsorted);
}
#endif
} // namespace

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
    return { folderItems(folder) };
}

ItemDetails LocalFileDetails::detailsOf(const QString& folder, const QString& itemName)
{
    bool isFile = false;
    return read(folder, itemName, isFile);
}

std::optional<ItemDetails> LocalFileDetails::fileDetailsOf(
    const QString& folder, const QString& itemName)
{
    bool isFile = false;
    ItemDetails details = read(folder, itemName, isFile);
    // A missing item, a folder or any other non-regular item gives nothing.
    return isFile ? std::optional(std::move(details)) : std::nullopt;
}

ItemDetails LocalFileDetails::read(const QString& folder, const QString& itemName, bool& isFile)
{
    ItemDetails details;
    const QString path = joinFolderAndName(folder, itemName);
    const FileStatus file = statusOf(path);
    isFile = file.exists && file.isFile;
    // The name is set even for a missing item, which then has no dates, size or document details.
    details.name = shownPath(itemName);
    if (!file.exists)
        return details;
    details.modified = file.modified;
    details.created = file.created;
    details.accessed = file.accessed;
    if (file.isFile) {
        details.size = file.size;
        // The dates were taken above, before the reader opens the file.
        details.document = m_reader(path);
    }
    return details;
}
