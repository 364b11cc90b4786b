/*
 * Splits a descriptor's bytes into records as they arrive, reading 64 KiB at a time. Each pass may
 * call idle, waits in awaitInput (which throws on a stop), reads with readSome and checks the
 * whole bound. It then cuts the new bytes at each separator into pending, which carries a record
 * across reads. sizeText words the bounds for messages, and the wipe overloads zero a buffer
 * before clearing it.
 */
#include "batch/InputLines.h"

#include "batch/InputWait.h"

#include <cerrno>
#include <cstring>

namespace
{
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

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
        // Idle runs only after records were handed over and 50 ms passed with nothing new.
        // Clearing taken keeps it from running again until more records come.
        if (idle && taken && quietFor(descriptor, 50)) {
            taken = false;
            idle();
        }
        awaitInput(descriptor, stop);
        const qint64 got = readSome(descriptor, chunk.data(), kChunk);
        if (got < 0)
            throw Failure(systemMessage(errno));
        // At the end, pending holds the bytes after the last separator, and is empty when the
        // input ended with one.
        if (got == 0) {
            if (separator == '\n')
                dropLineEnd(pending);
            return pending;
        }
        total += got;
        if (bounds.whole > 0 && total > bounds.whole)
            throw Failure(QStringLiteral("the file is longer than %1 (at line %2)")
                              .arg(sizeText(bounds.whole))
                              .arg(line));
        // Only the new piece is searched: a long record costs its length once.
        const char* const start = chunk.constData();
        qint64 from = 0;
        while (from < got) {
            // Separators are skipped only at the start of a record, each still counting a line.
            // With bytes pending, a separator ends the record begun in an earlier read.
            if (bounds.skipEmpty && pending.isEmpty()) {
                for (; from < got && start[from] == separator; ++from)
                    ++line;
                if (from == got)
                    break;
            }
            const void* found = std::memchr(start + from, separator, size_t(got - from));
            const qint64 end = found ? static_cast<const char*>(found) - start : got;
            // Checked before appending, so pending never passes the bound. With a 64 KiB bound,
            // 65000 bytes pending and 600 more, the error names the record's own line.
            if (pending.size() + (end - from) > bounds.record)
                throw tooLong();
            pending.append(start + from, end - from);
            if (!found)
                break;
            if (separator == '\n')
                dropLineEnd(pending);
            // Tested after dropLineEnd, so a line of only a CR counts as empty where the CR is
            // dropped.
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
    // Only an exact multiple takes a unit: 65536 gives "64 KiB", while 1536 gives "1536 bytes".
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
