#include "core/SaveTarget.h"

#include <QFileInfo>

SaveTarget saveTargetOf(const QString& path)
{
    // A device or a pipe is opened through the path as given: the system follows the links,
    // /dev/stdout's to a pipe among them, which name nothing that could be followed here.
    const QFileInfo given(path);
    if (given.exists() && !given.isFile() && !given.isDir())
        return { path, true };
    // Followed link by link, so that a link to a name not yet there still gives that name.
    QFileInfo target = given;
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    if (target.isSymLink())
        target.setFile(path); // a loop: the save fails on the path as given
    return { target.filePath(), false };
}
