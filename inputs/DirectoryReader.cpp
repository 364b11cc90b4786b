#include "inputs/DirectoryReader.h"

#include "core/EventPump.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <QDirIterator>
#endif

#ifdef Q_OS_UNIX
namespace
{
bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::Other;
}

// The kind from the directory entry itself; only links and unknown types cost a stat, which
// follows the link (a dangling or looping one fails and so is Other).
EntryKind kindOf(DIR* dir, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat status;
    if (fstatat(dirfd(dir), entry->d_name, &status, 0) != 0)
        return EntryKind::Other;
    return kindOfMode(status.st_mode);
}

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};
} // namespace

std::vector<DirectoryEntry> readDirectory(
    const QString& folder, EntryFilter filter, EventPump* pump)
{
    std::vector<DirectoryEntry> entries;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return entries;
    const EntryKind wanted = filter == EntryFilter::Files ? EntryKind::File : EntryKind::Folder;
    while (const dirent* entry = readdir(dir.get())) {
        if (pump)
            (*pump)();
        if (isDotOrDotDot(entry->d_name))
            continue;
        if (kindOf(dir.get(), entry) != wanted)
            continue;
        entries.push_back({ QFile::decodeName(entry->d_name), wanted, entry->d_name[0] == '.' });
    }
    return entries;
}

QString folderIdentity(const QString& folder)
{
    struct stat status;
    if (stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    return QString::number(quint64(status.st_dev)) + QLatin1Char(':')
        + QString::number(quint64(status.st_ino));
}

#else

std::vector<DirectoryEntry> readDirectory(
    const QString& folder, EntryFilter filter, EventPump* pump)
{
    std::vector<DirectoryEntry> entries;
    const QDir::Filters kinds = filter == EntryFilter::Files ? QDir::Files : QDir::Dirs;
    QDirIterator it(folder, kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const EntryKind wanted = filter == EntryFilter::Files ? EntryKind::File : EntryKind::Folder;
    while (it.hasNext()) {
        it.next();
        if (pump)
            (*pump)();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() && !info.exists())
            continue;
        entries.push_back({ info.fileName(), wanted, info.isHidden() });
    }
    return entries;
}

QString folderIdentity(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath().toCaseFolded() : QString();
}

#endif
