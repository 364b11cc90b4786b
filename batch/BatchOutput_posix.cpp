/*
 * The POSIX side of the output lock and the stream checks. OutputLock opens the output path,
 * making it when absent, and takes a non-blocking exclusive flock, reopening until the locked
 * descriptor is the file the path still names. Its destructor removes a file this run made only if
 * it is still empty and still under that path. readerGone and isTerminal ask the stream's
 * descriptor without blocking.
 */
#include "batch/BatchOutput.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "core/SaveTarget.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

OutputLock::OutputLock(const QString& path)
{
    const SaveTarget target = saveTargetOf(path);
    // Devices and pipes that are written in place get no lock and keep the descriptor at -1.
    if (target.inPlace)
        return;
    m_path = nativePath(target.path);
    // Opened again when the file it opened was replaced or removed before the lock was had: the
    // lock must be on the file the path names.
    for (;;) {
        // O_EXCL makes m_made tell whether this run created the file. That decides replaces() and
        // whether the destructor may unlink it; each pass of the loop sets it again.
        m_descriptor = ::open(m_path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        m_made = m_descriptor >= 0;
        if (!m_made && errno == EEXIST)
            m_descriptor = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_descriptor < 0)
            throw Failure(QString::fromLocal8Bit(std::strerror(errno)));
        struct stat opened;
        struct stat named;
        // A path that turns out not to be a regular file is left unlocked, so replaces() is false
        // for it.
        if (::fstat(m_descriptor, &opened) == 0 && !S_ISREG(opened.st_mode)) {
            ::close(m_descriptor);
            m_descriptor = -1;
            return;
        }
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(m_descriptor);
            m_descriptor = -1;
            // With LOCK_NB, a lock held by another run fails at once with EWOULDBLOCK instead of
            // waiting.
            if (error == EWOULDBLOCK)
                throw OutputBusy();
            throw Failure(QString::fromLocal8Bit(std::strerror(error)));
        }
        // The lock counts only if the path still names the locked inode; a file renamed over the
        // path or removed in between sends the loop back to open again.
        if (::stat(m_path.constData(), &named) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            return;
        ::close(m_descriptor);
    }
}

OutputLock::~OutputLock()
{
    if (m_descriptor < 0)
        return;
    struct stat opened;
    struct stat named;
    // A file renamed over the path at the end has another inode, so it is kept; so is a made file
    // that a run wrote into.
    if (m_made && ::fstat(m_descriptor, &opened) == 0 && opened.st_size == 0
        && ::stat(m_path.constData(), &named) == 0 && named.st_ino == opened.st_ino
        && named.st_dev == opened.st_dev)
        ::unlink(m_path.constData());
    ::close(m_descriptor);
}

bool readerGone(std::FILE* stream)
{
    // The write end of a pipe whose reader has gone polls as an error.
    pollfd end { fileno(stream), POLLOUT, 0 };
    // A timeout of 0 makes poll only look, never wait.
    return ::poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0;
}

bool isTerminal(std::FILE* stream)
{
    return ::isatty(fileno(stream)) != 0;
}
