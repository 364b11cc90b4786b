#include "core/PathJoin.h"

#include <QDir>

QString folderEntry(const QString& folder)
{
    const bool endsWithSeparator
        = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
    return endsWithSeparator ? folder : folder + QLatin1Char('/');
}

QString joinFolderAndName(const QString& folder, const QString& name)
{
    return folderEntry(folder) + name;
}

QString programInFolder(const QString& folder, const QString& name)
{
#ifdef Q_OS_WIN
    return joinFolderAndName(folder, name + QStringLiteral(".exe"));
#else
    return joinFolderAndName(folder, name);
#endif
}
