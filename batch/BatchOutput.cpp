#include "batch/BatchOutput.h"

#include "core/Desktop.h"
#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/Failure.h"
#include "core/NativePath.h"
#include "core/SaveTarget.h"
#include "core/TempFolder.h"
#include "output/ResultsExport.h"
#include "output/ResultsText.h"
#include "output/XlsxSpreadsheet.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// A workbook written by the batch mode is only saved, never opened.
class NoDesktop : public Desktop
{
public:
    bool openUrl(const QUrl&) override { return true; }
    void setClipboardText(const QString&) override { }
};
} // namespace

RowStream::RowStream(std::FILE* standardOutput, const QString& outputFile, bool append)
    : m_stream(standardOutput)
{
    if (outputFile.isEmpty())
        return;
    // Written in place through the path, never renamed over, so the system's own checks on the
    // links it follows apply; ours refuses what they would, whether or not the system does.
    saveTargetOf(outputFile);
    m_stream = std::fopen(nativePath(outputFile).constData(), append ? "ab" : "wb");
    if (!m_stream)
        throw Failure(QString::fromLocal8Bit(std::strerror(errno)));
    m_owned = true;
}

RowStream::~RowStream()
{
    if (m_owned)
        std::fclose(m_stream);
}

bool RowStream::write(const QByteArray& bytes)
{
    if (!m_failure.isEmpty())
        return false;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream) != size_t(bytes.size())
        || std::fflush(m_stream) != 0) {
        m_closedPipe = errno == EPIPE;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        // Said as the text layout says it: the file is named where it is written to, standard
        // output here.
        m_failure = m_owned ? reason : QStringLiteral("standard output: %1").arg(reason);
    }
    return m_failure.isEmpty();
}

void RowStream::close()
{
    if (m_owned) {
        m_owned = false;
        if (std::fclose(m_stream) != 0 && m_failure.isEmpty())
            m_failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (m_closedPipe)
        throw ClosedPipe();
    if (!m_failure.isEmpty())
        throw Failure(m_failure);
}

#ifdef Q_OS_UNIX
OutputLock::OutputLock(const QString& path)
{
    const SaveTarget target = saveTargetOf(path);
    if (target.inPlace)
        return;
    m_path = nativePath(target.path);
    // Opened again when the file it opened was replaced or removed before the lock was had: the
    // lock must be on the file the path names.
    for (;;) {
        m_descriptor = ::open(m_path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        m_made = m_descriptor >= 0;
        if (!m_made && errno == EEXIST)
            m_descriptor = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_descriptor < 0)
            throw Failure(QString::fromLocal8Bit(std::strerror(errno)));
        struct stat opened;
        struct stat named;
        if (::fstat(m_descriptor, &opened) == 0 && !S_ISREG(opened.st_mode)) {
            ::close(m_descriptor);
            m_descriptor = -1;
            return;
        }
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(m_descriptor);
            m_descriptor = -1;
            if (error == EWOULDBLOCK)
                throw OutputBusy();
            throw Failure(QString::fromLocal8Bit(std::strerror(error)));
        }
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
    if (m_made && ::fstat(m_descriptor, &opened) == 0 && opened.st_size == 0
        && ::stat(m_path.constData(), &named) == 0 && named.st_ino == opened.st_ino
        && named.st_dev == opened.st_dev)
        ::unlink(m_path.constData());
    ::close(m_descriptor);
}
#else
OutputLock::OutputLock(const QString&)
{ }
OutputLock::~OutputLock() = default;
#endif

bool readerGone(std::FILE* stream)
{
#ifdef Q_OS_UNIX
    // The write end of a pipe whose reader has gone polls as an error.
    pollfd end { fileno(stream), POLLOUT, 0 };
    return ::poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0;
#else
    Q_UNUSED(stream);
    return false;
#endif
}

ProgressLine::Style ProgressLine::styleFor(std::FILE* stream, bool wanted, bool quiet)
{
    if (quiet)
        return Style::Off;
#ifdef Q_OS_UNIX
    if (isatty(fileno(stream)) != 0)
        return Style::Terminal;
#else
    Q_UNUSED(stream);
#endif
    return wanted ? Style::Lines : Style::Off;
}

ProgressLine::ProgressLine(std::FILE* stream, int total, Style style)
    : m_stream(stream)
    , m_total(total)
    , m_style(style)
{
    m_clock.start();
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", m_stream);
    std::fflush(m_stream);
    m_shown = false;
    m_lastShown = -1;
}

void ProgressLine::fileDone()
{
    ++m_done;
    // A line of its own every five seconds (the summary line says the end); the terminal's line
    // up to ten times a second, and at the last file.
    const bool terminal = m_style == Style::Terminal;
    const qint64 interval = terminal ? 100 : 5000;
    if (m_style == Style::Off
        || (m_lastShown >= 0 && m_clock.elapsed() - m_lastShown < interval
            && !(terminal && m_done >= m_total)))
        return;
    m_lastShown = m_clock.elapsed();
    const double seconds = std::max(0.001, m_clock.elapsed() / 1000.0);
    const double rate = m_done / seconds;
    const int left = rate > 0 ? int((m_total - m_done) / rate + 0.5) : 0;
    const bool lines = m_style == Style::Lines;
    std::fprintf(m_stream, "%s%d/%d files, %.0f files/s, %d:%02d left%s", lines ? "" : "\r\033[K",
        m_done, m_total, rate, left / 60, left % 60, lines ? "\n" : "");
    std::fflush(m_stream);
    m_shown = m_style == Style::Terminal;
}

BatchSink::BatchSink(FailureLines& failures, ProgressLine& progress, RowStream* rows,
    RowFormat format, Keep keep, TimeStyle times)
    : m_failures(failures)
    , m_progress(progress)
    , m_rows(rows)
    , m_format(format)
    , m_keep(rows ? Keep::Nothing : keep)
    , m_times(times)
{ }

void BatchSink::begin(const QStringList& headers, int files)
{
    m_machine.emplace(headers, m_times);
    m_kept.headers = headers;
    if (m_keep != Keep::Nothing)
        m_kept.rows.reserve(size_t(files));
    if (m_rows)
        m_rows->write(m_machine->headerLine(m_format));
}

bool BatchSink::take(FileRecord record)
{
    if (!record.failures.empty() || !record.unread.isEmpty()) {
        ++m_failed;
        m_progress.clear();
        m_failures.print(record);
    }
    if (record.needsPassword)
        ++m_needingPassword;
    m_progress.fileDone();
    switch (m_keep) {
    case Keep::Nothing:
        return m_rows->write(m_machine->rowLine(m_format, record, fileErrors(record)));
    case Keep::Texts:
        m_kept.rows.push_back({ std::move(record.cells), true });
        break;
    case Keep::Values:
        m_kept.rows.push_back({ {}, true, std::move(record.values), fileErrors(record) });
        break;
    }
    return true;
}

void writeTextLayout(const ResultsData& data, std::FILE* stream)
{
    QFile out;
    if (!out.open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Failure(out.errorString());
    writeFileLayout(data, out, EventPump::never());
    if (std::fflush(stream) != 0)
        throw Failure(QString::fromLocal8Bit(std::strerror(errno)));
}

namespace
{
// The finished workbook written into a device or a pipe, and then removed.
void copyInPlace(const QString& workbook, const QString& target)
{
    QFile from(workbook);
    QFile to(target);
    const bool copied = from.open(QIODevice::ReadOnly)
        && to.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && to.write(from.readAll()) == from.size();
    const QString failure
        = from.error() != QFileDevice::NoError ? from.errorString() : to.errorString();
    from.close();
    QFile::remove(workbook);
    if (!copied)
        throw Failure(failure);
}
} // namespace

int writeWorkbook(const ResultsData& data, const QString& path, TimeStyle times)
{
    // The workbook is made beside the file it replaces, so that it is renamed within one file
    // system; one copied into a device is made in the private temporary folder.
    const SaveTarget target = saveTargetOf(path);
    const QString folder
        = target.inPlace ? privateTempFolder() : QFileInfo(target.path).absolutePath();
    NoDesktop desktop;
    XlsxSpreadsheet sheet(desktop, folder);
    // Every value as it was read: unlike the window's export, nothing is taken out of it.
    Steps steps;
    const std::optional<int> cut
        = exportResults(data, sheet, steps, EventPump::never(), { false, times });
    if (!cut)
        throw Failure(steps.failed().front().message);
    if (target.inPlace) {
        copyInPlace(sheet.path(), target.path);
        return *cut;
    }
    // A workbook that replaces a file keeps that file's permissions.
    const QFileInfo replaced(target.path);
    if (replaced.exists())
        QFile::setPermissions(sheet.path(), replaced.permissions());
    std::error_code error;
    std::filesystem::rename(
        nativePath(sheet.path()).toStdString(), nativePath(target.path).toStdString(), error);
    if (error) {
        QFile::remove(sheet.path());
        throw Failure(QString::fromStdString(error.message()));
    }
    return *cut;
}
