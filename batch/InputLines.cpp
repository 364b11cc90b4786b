#include "batch/InputLines.h"

#include "core/NativePath.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#endif

namespace
{
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Waits until the file has something to read; throws ReadingStopped when `stop` has first.
void awaitInput(int descriptor, int stop)
{
#ifdef Q_OS_UNIX
    if (stop < 0)
        return;
    for (;;) {
        pollfd watched[2] = { { descriptor, POLLIN, 0 }, { stop, POLLIN, 0 } };
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            throw ReadingStopped();
        return;
    }
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(stop);
#endif
}

// True when nothing comes to read within the time.
bool quietFor(int descriptor, int milliseconds)
{
#ifdef Q_OS_UNIX
    pollfd watched { descriptor, POLLIN, 0 };
    int ready;
    while ((ready = ::poll(&watched, 1, milliseconds)) < 0 && errno == EINTR) { }
    return ready == 0;
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(milliseconds);
    return false;
#endif
}

qint64 readSome(int descriptor, char* buffer, qint64 size)
{
    for (;;) {
#ifdef Q_OS_UNIX
        const qint64 got = ::read(descriptor, buffer, size_t(size));
#else
        const qint64 got = ::_read(descriptor, buffer, unsigned(size));
#endif
        if (got >= 0 || errno != EINTR)
            return got;
    }
}
} // namespace

InputFile::InputFile(const QString& path)
{
    if (path == QLatin1String("-")) {
        m_descriptor = 0;
        return;
    }
#ifdef Q_OS_UNIX
    // By its bytes, as its name need not be text; a pipe (a shell's <(...)) is read as well.
    m_descriptor = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
#else
    m_descriptor = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY);
#endif
    if (m_descriptor < 0)
        throw Failure(systemMessage(errno));
    m_owned = true;
}

InputFile::~InputFile()
{
    if (!m_owned)
        return;
#ifdef Q_OS_UNIX
    ::close(m_descriptor);
#else
    ::_close(m_descriptor);
#endif
}

QByteArray readRecords(int descriptor, char separator, const RecordBounds& bounds,
    const std::function<void(QByteArray record, qint64 line)>& take, int stop,
    const std::function<void()>& idle)
{
    bool taken = false; // records were handed over since `idle` was last called
    constexpr qint64 kChunk = 1 << 16;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    QByteArray pending;
    qint64 line = 1;
    qint64 total = 0;
    const auto tooLong = [&] {
        return Failure(
            QStringLiteral("line %1 is longer than %2").arg(line).arg(sizeText(bounds.record)));
    };
    for (;;) {
        if (idle && taken && quietFor(descriptor, 50)) {
            taken = false;
            idle();
        }
        awaitInput(descriptor, stop);
        const qint64 got = readSome(descriptor, chunk.data(), kChunk);
        if (got < 0)
            throw Failure(systemMessage(errno));
        if (got == 0)
            return pending;
        total += got;
        if (bounds.whole > 0 && total > bounds.whole)
            throw Failure(QStringLiteral("the file is longer than %1 (at line %2)")
                              .arg(sizeText(bounds.whole))
                              .arg(line));
        // Only the new piece is searched: a long record costs its length once.
        const char* const start = chunk.constData();
        qint64 from = 0;
        while (from < got) {
            if (bounds.skipEmpty && pending.isEmpty()) {
                for (; from < got && start[from] == separator; ++from)
                    ++line;
                if (from == got)
                    break;
            }
            const void* found = std::memchr(start + from, separator, size_t(got - from));
            const qint64 end = found ? static_cast<const char*>(found) - start : got;
            if (pending.size() + (end - from) > bounds.record)
                throw tooLong();
            pending.append(start + from, end - from);
            if (!found)
                break;
            if (!pending.isEmpty() || !bounds.skipEmpty) {
                take(std::move(pending), line);
                taken = true;
            }
            pending = QByteArray();
            ++line;
            from = end + 1;
        }
    }
}

QString sizeText(qint64 bytes)
{
    if (bytes >= (1 << 30) && bytes % (1 << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bytes >> 30);
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= (1 << 10) && bytes % (1 << 10) == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty()) {
        // Through a volatile pointer, so that the compiler cannot leave the writes out.
        volatile char* data = bytes.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            data[i] = 0;
    }
    bytes.clear();
}

void wipe(QString& text)
{
    if (!text.isEmpty()) {
        volatile char16_t* data = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            data[i] = 0;
    }
    text.clear();
}
