/*
 * POSIX waiting and reading for the batch lists, with each system call retried when a signal
 * interrupts it. Standard input is used as descriptor 0 and never closed. Other files are opened
 * by their native bytes and closed on exec.
 */
#include "batch/InputLines.h"
#include "batch/InputWait.h"

#include "core/NativePath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

void awaitInput(int descriptor, int stop)
{
    // Without a stop descriptor the read itself blocks, so there is nothing to wait for here.
    if (stop < 0)
        return;
    for (;;) {
        pollfd watched[2] = { { descriptor, POLLIN, 0 }, { stop, POLLIN, 0 } };
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            // Other poll errors return at once, leaving the read to go on.
            return;
        }
        // The stop is checked first, so when both are ready the reading stops.
        if (watched[1].revents != 0)
            throw ReadingStopped();
        return;
    }
}

bool quietFor(int descriptor, int milliseconds)
{
    pollfd watched { descriptor, POLLIN, 0 };
    int ready;
    while ((ready = ::poll(&watched, 1, milliseconds)) < 0 && errno == EINTR) { }
    return ready == 0;
}

qint64 readSome(int descriptor, char* buffer, qint64 size)
{
    for (;;) {
        const qint64 got = ::read(descriptor, buffer, size_t(size));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

void dropLineEnd(QByteArray&)
{ }

InputFile::InputFile(const QString& path)
{
    if (path == QLatin1String("-")) {
        m_descriptor = 0;
        return;
    }
    // By its bytes, as its name need not be text; a pipe (a shell's <(...)) is read as well.
    m_descriptor = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0)
        throw Failure(systemMessage(errno));
    m_owned = true;
}

InputFile::~InputFile()
{
    if (!m_owned)
        return;
    ::close(m_descriptor);
}
