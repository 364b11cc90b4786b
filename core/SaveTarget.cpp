#include "core/SaveTarget.h"

#include <QFileInfo>

SaveTarget saveTargetOf(const QString& path)
{
    // Followed link by link, so that a link to a name not yet there still gives that name.
    QFileInfo target(path);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    if (target.isSymLink())
        target.setFile(path); // a loop: the save fails on the path as given
    SaveTarget save;
    save.path = target.filePath();
    save.inPlace = target.exists() && !target.isFile() && !target.isDir();
    return save;
}
