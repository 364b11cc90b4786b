/*
 * Opens a path for reading only when it names a regular file. On Unix, `stat` rejects other kinds
 * before any open. The descriptor is then opened non-blocking and checked again with `fstat`,
 * after which `QFile` takes it over. Elsewhere a `QFileInfo` check precedes an ordinary
 * `QFile::open`.
 */
#include "extract/RegularFile.h"

#include "core/Failure.h"
#include "core/NativePath.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
QString notRegular()
{
    return QStringLiteral("not a regular file");
}
} // namespace

#if defined(Q_OS_UNIX)

namespace
{
Failure systemFailure(int error)
{
    return Failure(QString::fromLocal8Bit(std::strerror(error)));
}
} // namespace

void openRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = nativePath(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        throw systemFailure(errno);
    if (!S_ISREG(status.st_mode))
        throw Failure(notRegular());
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw systemFailure(errno);
    if (::fstat(fd, &status) != 0) {
        // `errno` is saved first because `close` may overwrite it.
        const int error = errno;
        ::close(fd);
        throw systemFailure(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Failure(notRegular());
    }
    // On success `QFile` owns the descriptor and closes it itself; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Failure(file.errorString());
    }
}

#else

void openRegularFile(QFile& file, const QString& path)
{
    const QFileInfo info(path);
    // A missing path passes this check, so the open below reports the system's own message.
    if (info.exists() && !info.isFile())
        throw Failure(notRegular());
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
}

#endif
