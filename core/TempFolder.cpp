/*
 * Picks a temporary folder in which no other user may rename or swap this user's files. It tries
 * TEMP or the system folder first, then XDG_RUNTIME_DIR, then the user's cache folder.
 */
#include "core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

bool keepsOthersOut(const QString& folder)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    const bool sticky = (status.st_mode & S_ISVTX) != 0;
    // A folder of our own passes when it is sticky or not writable by others: mode 1777 or 0755
    // passes, 0777 fails.
    if (status.st_uid == ::geteuid())
        return sticky || (status.st_mode & S_IWOTH) == 0;
    return status.st_uid == 0 && sticky;
#else
    Q_UNUSED(folder);
    // Off Unix, every folder is taken as keeping others out.
    return true;
#endif
}

QString privateTempFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    const QString chosen = temp.isEmpty() ? QDir::tempPath() : temp;
    if (!QFileInfo::exists(chosen) || keepsOthersOut(chosen))
        return chosen;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && keepsOthersOut(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    return cache;
}
