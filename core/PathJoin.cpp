/*
 * Joins folders and names so that they meet at exactly one separator, and adds ".exe" to program
 * names on Windows.
 */
#include "core/PathJoin.h"

#include <QDir>

namespace
{
bool endsWithSeparator(const QString& folder)
{
    // On Windows a backslash counts as well as '/', so "C:\a\" is not given a second separator.
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
}
} // namespace

QString folderEntry(const QString& folder)
{
    // Joining with an empty name appends one separator: "/a" becomes "/a/", while "/" stays as it
    // is.
    return endsWithSeparator(folder) ? folder : joinFolderAndName(folder, QString());
}

QString joinFolderAndName(const QString& folder, const QString& name)
{
    // Made at its own length: a walk may keep a million of them.
    const bool separated = endsWithSeparator(folder);
    QString path;
    path.reserve(folder.size() + (separated ? 0 : 1) + name.size());
    path += folder;
    if (!separated)
        path += QLatin1Char('/');
    path += name;
    return path;
}

QString programInFolder(const QString& folder, const QString& name)
{
#ifdef Q_OS_WIN
    return joinFolderAndName(folder, name + QStringLiteral(".exe"));
#else
    return joinFolderAndName(folder, name);
#endif
}
