#include "core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

bool openToOthers(const QString& folder)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (stat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    return (status.st_mode & S_IWOTH) != 0 && (status.st_mode & S_ISVTX) == 0;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

QString privateTempFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    const QString chosen = temp.isEmpty() ? QDir::tempPath() : temp;
    if (!openToOthers(chosen))
        return chosen;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists() && !openToOthers(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    return cache;
}
