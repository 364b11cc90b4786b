#include "core/SaveTarget.h"

#include "core/Failure.h"
#include "core/NativePath.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
void refuseLinkOfAnotherInSharedFolder(const QFileInfo& link)
{
#ifdef Q_OS_UNIX
    struct stat linkStatus;
    struct stat folderStatus;
    if (::lstat(nativePath(link.filePath()).constData(), &linkStatus) != 0
        || ::stat(nativePath(link.absolutePath()).constData(), &folderStatus) != 0)
        return; // gone: whatever the save then finds fails it
    const bool shared
        = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    if (shared && linkStatus.st_uid != ::geteuid() && linkStatus.st_uid != folderStatus.st_uid)
        throw Failure(QStringLiteral(
            "refusing to follow a link in a shared folder that another user owns: %1")
                          .arg(link.filePath()));
#else
    Q_UNUSED(link);
#endif
}
} // namespace

SaveTarget saveTargetOf(const QString& path)
{
    // Followed link by link, so that a link to a name not yet there still gives that name.
    QFileInfo target(path);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth) {
        refuseLinkOfAnotherInSharedFolder(target);
        target.setFile(target.symLinkTarget());
    }
    // A device or a pipe is opened through the path as given: the system follows the links,
    // /dev/stdout's to a pipe among them, which name nothing that could be followed here.
    const QFileInfo given(path);
    if (given.exists() && !given.isFile() && !given.isDir())
        return { path, true };
    if (target.isSymLink())
        target.setFile(path); // a loop: the save fails on the path as given
    return { target.filePath(), false };
}
