/*
 * Reads folder listings and keeps track of what walks could not take. On POSIX systems it reads
 * entries with opendir and readdir, takes each entry's kind from d_type and calls stat only for
 * links and entries of unknown type; elsewhere it goes through QDirIterator. SkippedPaths::report
 * hands out a callback that keeps each failed path once and drops paths left out by a walk's own
 * rules, and skippedNotice turns that list into text. pathBehindDecoded maps a shown path back to
 * the names on disk, and folderIdentity gives one key for every path that reaches the same folder.
 */
#include "inputs/DirectoryReader.h"

#include "core/EventPump.h"
#include "core/NativePath.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <QDirIterator>
#endif

SkipReport SkippedPaths::report()
{
    // The callback captures this, so the SkippedPaths must outlive every walk holding it. Left-out
    // paths are dropped before the duplicate check; a second report of a path already kept is
    // ignored, so its first reason stays.
    return [this](const SkippedPath& skipped) {
        if (skipped.leftOut || m_seen.contains(skipped.path))
            return;
        m_seen.insert(skipped.path);
        m_list.push_back(skipped);
    };
}

QString skippedNotice(const std::vector<SkippedPath>& skipped)
{
    // Only the first 20 are named: with 23 skipped the notice has the count line, 20 named lines
    // and "…and 3 more.".
    constexpr size_t kNamed = 20;
    QString notice = skipped.size() == 1
        ? QStringLiteral("1 folder or file was skipped:")
        : QStringLiteral("%1 folders or files were skipped:").arg(skipped.size());
    for (size_t i = 0; i < std::min(skipped.size(), kNamed); ++i)
        notice += QStringLiteral("\n%1: %2").arg(shownPath(skipped[i].path), skipped[i].reason);
    if (skipped.size() > kNamed)
        notice += QStringLiteral("\n\u2026and %1 more.").arg(skipped.size() - kNamed);
    return notice;
}

QString systemErrorText(int error)
{
    // strerror gives text in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}

bool pathTooLong(const QString& path)
{
#if defined(Q_OS_WIN)
    // The longest path the wide calls take (MinGW's PATH_MAX is the old 260 of the narrow ones).
    return path.size() >= 32767;
#elif defined(PATH_MAX)
    // A UTF-16 unit takes at most three bytes: most paths need no conversion to tell.
    if (path.size() * 3 < PATH_MAX)
        return false;
    // Only paths that pass the shortcut are converted: with a PATH_MAX of 4096, a path of 1365
    // units or fewer returns false without conversion.
    return nativePath(path).size() >= PATH_MAX;
#else
    Q_UNUSED(path);
    return false;
#endif
}

#ifdef Q_OS_UNIX
namespace
{
bool isDotOrDotDot(const char* name)
{
    // Compares raw bytes, so only exactly "." and ".." match; a name such as ".hidden" passes.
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
// follows the link (a dangling or looping one fails and so is Other, its error in `linkError`).
EntryKind kindOf(DIR* dir, const dirent* entry, int& linkError)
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
    // fstatat works relative to the open directory's descriptor, and flag 0 follows links. Only
    // ENOENT and ELOOP are kept as link errors; any other failure gives Other with linkError still
    // 0, so a files reading drops that entry without a report.
    if (fstatat(dirfd(dir), entry->d_name, &status, 0) != 0) {
        if (errno == ENOENT || errno == ELOOP)
            linkError = errno;
        return EntryKind::Other;
    }
    return kindOfMode(status.st_mode);
}

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

// The entry for a name read from the file system, which holds its bytes whether or not they are
// text.
DirectoryEntry entryNamed(const char* name, EntryKind kind)
{
    // Hidden means only a leading dot here.
    return { pathFromNative(name), kind, name[0] == '.' };
}
} // namespace

std::vector<DirectoryEntry> readDirectory(
    const QString& folder, EntryFilter filter, EventPump* pump, const SkipReport& skipped)
{
    std::vector<DirectoryEntry> entries;
    // DirCloser closes the directory on every return path.
    const std::unique_ptr<DIR, DirCloser> dir(opendir(nativePath(folder).constData()));
    if (!dir) {
        if (skipped)
            skipped({ folder, systemErrorText(errno) });
        return entries;
    }
    const EntryKind wanted = filter == EntryFilter::Files ? EntryKind::File : EntryKind::Folder;
    for (;;) {
        // readdir returns null both at the end and on failure, so errno is cleared first and only
        // a nonzero value counts as failure; entries read before it are kept.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0 && skipped)
                skipped({ folder, systemErrorText(errno) });
            break;
        }
        // The pump runs for every entry read, "." and ".." and unwanted kinds included.
        if (pump)
            (*pump)();
        if (isDotOrDotDot(entry->d_name))
            continue;
        int linkError = 0;
        const EntryKind kind = kindOf(dir.get(), entry, linkError);
        // Entries of the unwanted kind are dropped; a link that cannot be followed is kept, as
        // Other, only in a reading of files.
        if (kind == wanted) {
            entries.push_back(entryNamed(entry->d_name, wanted));
        } else if (linkError != 0 && filter == EntryFilter::Files) {
            entries.push_back(entryNamed(entry->d_name, EntryKind::Other));
            entries.back().linkError = linkError;
        }
    }
    return entries;
}

QString pathBehindDecoded(const QString& decoded)
{
    // Only absolute paths that hold U+FFFD are reworked; any other path is returned as it is.
    if (!decoded.contains(QChar::ReplacementCharacter) || !decoded.startsWith(QLatin1Char('/')))
        return decoded;
    const QStringList parts = decoded.split(QLatin1Char('/'));
    QString path;
    // Starting at 1 skips the empty part before the leading slash. Each part holding U+FFFD is
    // compared with the names of the folder built so far, decoded as UTF-8 the same lossy way;
    // exactly one match replaces it, while none or several give back the input unchanged.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (part.contains(QChar::ReplacementCharacter)) {
            QStringList matches;
            const QString folder = path.isEmpty() ? QStringLiteral("/") : path;
            for (const EntryFilter filter : { EntryFilter::Folders, EntryFilter::Files })
                for (const DirectoryEntry& entry : readDirectory(folder, filter))
                    if (QString::fromUtf8(nativePath(entry.name)) == part)
                        matches.append(entry.name);
            if (matches.size() != 1)
                return decoded;
            part = matches.constFirst();
        }
        path += QLatin1Char('/') + part;
    }
    return path;
}

QString folderIdentity(const QString& folder, int* error)
{
    struct stat status;
    const int result = stat(nativePath(folder).constData(), &status);
    if (result != 0 || !S_ISDIR(status.st_mode)) {
        if (error)
            *error = result != 0 ? errno : ENOTDIR;
        return {};
    }
    // stat follows links, so every path to one folder yields the same device:inode key.
    return QString::number(quint64(status.st_dev)) + QLatin1Char(':')
        + QString::number(quint64(status.st_ino));
}

#else

std::vector<DirectoryEntry> readDirectory(
    const QString& folder, EntryFilter filter, EventPump* pump, const SkipReport& skipped)
{
    std::vector<DirectoryEntry> entries;
    // The unreadable folder is reported up front with EACCES, and the iteration still runs.
    if (skipped && !QFileInfo(folder).isReadable())
        skipped({ folder, systemErrorText(EACCES) });
    const QDir::Filters kinds = filter == EntryFilter::Files ? QDir::Files : QDir::Dirs;
    QDirIterator it(folder, kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const EntryKind wanted = filter == EntryFilter::Files ? EntryKind::File : EntryKind::Folder;
    while (it.hasNext()) {
        it.next();
        if (pump)
            (*pump)();
        const QFileInfo info = it.fileInfo();
        // Dangling links are dropped without a report and never get a linkError here.
        if (info.isSymLink() && !info.exists())
            continue;
        entries.push_back({ info.fileName(), wanted, info.isHidden() });
    }
    return entries;
}

QString pathBehindDecoded(const QString& decoded)
{
    // Names there are UTF-16, which Qt decodes without loss.
    return decoded;
}

QString folderIdentity(const QString& folder, int* error)
{
    const QFileInfo info(folder);
    if (error && !info.isDir())
        *error = info.exists() ? ENOTDIR : ENOENT;
    // The canonical path resolves links, and case folding makes spellings that differ only in case
    // give one key.
    return info.isDir() ? info.canonicalFilePath().toCaseFolded() : QString();
}

#endif
