#include "output/XlsxSpreadsheet.h"

#include "core/Desktop.h"
#include "core/Failure.h"
#include "core/NativePath.h"
#include "core/PathJoin.h"
#include "core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace
{
// The widest column a sheet allows, in characters.
constexpr double kWidestColumn = 255;

QString lxwMessage(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// The library prints its own "[ERROR]" lines on the error stream. While one lives, those lines
// are kept from the terminal and collected instead, so that a failure can give the system's
// reason the library names ("System error = ...").
class LibraryMessages
{
public:
    LibraryMessages()
    {
#ifdef Q_OS_UNIX
        int ends[2];
        std::fflush(stderr);
        if (::pipe(ends) != 0)
            return;
        // A full pipe drops further lines rather than block the library.
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            if (m_saved >= 0)
                ::close(m_saved);
            m_saved = -1;
            return;
        }
        ::close(ends[1]);
        m_read = ends[0];
#endif
    }
    ~LibraryMessages()
    {
        finish();
    }
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    // The system's reason named in the lines collected, if any; ends the collecting.
    QString systemReason()
    {
        finish();
        const QByteArray marker = "System error = ";
        const qsizetype at = m_text.lastIndexOf(marker);
        if (at < 0)
            return {};
        const QByteArray rest = m_text.mid(at + marker.size());
        return QString::fromLocal8Bit(rest.left(rest.indexOf('\n'))).trimmed();
    }

private:
    void finish()
    {
#ifdef Q_OS_UNIX
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(m_read, chunk, sizeof chunk);
            if (n <= 0)
                break;
            m_text.append(chunk, n);
        }
        ::close(m_read);
#endif
    }

    int m_saved = -1;
    int m_read = -1;
    QByteArray m_text;
};

// The permissions a new file gets: read and write for all, less the process's file mode mask.
void giveUsualPermissions(const QString& path)
{
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(nativePath(path).constData(), 0666 & ~mask);
#else
    Q_UNUSED(path);
#endif
}

// The folder for the library's row files as the bytes its C calls take: the file system's on
// Unix; on Windows the ANSI code page, through the folder's short name when its own name holds
// characters beyond that page (the library names the workbook itself in UTF-8).
QByteArray rowsFolderBytes(const QString& folder)
{
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(folder);
    const QByteArray ansi = native.toLocal8Bit();
    if (QString::fromLocal8Bit(ansi) == native)
        return ansi;
    std::wstring shortName(32768, L'\0');
    const DWORD length = ::GetShortPathNameW(reinterpret_cast<const wchar_t*>(native.utf16()),
        shortName.data(), DWORD(shortName.size()));
    if (length == 0 || length >= shortName.size())
        return ansi;
    return QString::fromWCharArray(shortName.data(), int(length)).toLocal8Bit();
#else
    return nativePath(folder);
#endif
}

// The text cut to what a cell holds, without splitting a surrogate pair.
QStringView fitted(QStringView text)
{
    if (text.size() <= XlsxSpreadsheet::kCellLimit)
        return text;
    qsizetype keep = XlsxSpreadsheet::kCellLimit;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

qsizetype longestLine(QStringView text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}
} // namespace

XlsxSpreadsheet::XlsxSpreadsheet(Desktop& desktop, QString folder)
    : m_desktop(desktop)
    , m_folder(folder.isEmpty() ? privateTempFolder() : std::move(folder))
{ }

XlsxSpreadsheet::~XlsxSpreadsheet()
{
    discard();
}

// A workbook that was never completed leaves no file behind.
void XlsxSpreadsheet::discard()
{
    if (!m_workbook)
        return;
    lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    QFile::remove(m_path);
}

void XlsxSpreadsheet::addWorkbook()
{
    discard();
    QTemporaryFile reserved(joinFolderAndName(m_folder, QStringLiteral("Folioscope-XXXXXX.xlsx")));
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        const QString folder = QDir::toNativeSeparators(m_folder);
        throw WorkbookFailure(QStringLiteral("The workbook could not be made in %1: %2")
                                  .arg(folder, reserved.errorString()),
            folder, reserved.errorString());
    }
    m_path = reserved.fileName();
    reserved.close();
    giveUsualPermissions(m_path);

    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    // The library keeps the rows in files of its own until the workbook is closed: in the
    // workbook's folder, not the system's, so that a disk without room fails the workbook.
    m_rowsFolder = rowsFolderBytes(m_folder);
    options.tmpdir = m_rowsFolder.data();
    LibraryMessages messages;
    m_workbook = workbook_new_opt(nativePath(m_path).constData(), &options);
    if (m_workbook) {
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        m_header = workbook_add_format(m_workbook);
        format_set_bold(m_header);
        m_time = workbook_add_format(m_workbook);
        format_set_num_format(m_time, "yyyy-mm-dd hh:mm:ss");
    }
    const QString reason = messages.systemReason();
    if (!m_sheet) {
        discard();
        QFile::remove(m_path);
        const QString message = reason.isEmpty()
            ? QStringLiteral("The workbook could not be made: out of memory or no room for "
                             "temporary files.")
            : QStringLiteral("The workbook could not be made: %1").arg(reason);
        throw WorkbookFailure(message, QDir::toNativeSeparators(m_path), message);
    }
    m_lastRow = 0;
    m_lastColumn = 0;
    m_widths.clear();
    m_unshown.clear();
}

void XlsxSpreadsheet::checkPlace(int row, int column) const
{
    if (!m_sheet)
        throw Failure(QStringLiteral("No workbook is open."));
    const QString file = QDir::toNativeSeparators(m_path);
    if (row > kRowLimit) {
        const QString message
            = QStringLiteral("Row %1 does not fit in a sheet, which holds %2 rows.")
                  .arg(row)
                  .arg(kRowLimit);
        throw WorkbookFailure(message, file, message);
    }
    if (column > kColumnLimit) {
        const QString message
            = QStringLiteral("Column %1 does not fit in a sheet, which holds %2 columns.")
                  .arg(column)
                  .arg(kColumnLimit);
        throw WorkbookFailure(message, file, message);
    }
    if (row < 1 || column < 1 || row < m_lastRow)
        throw Failure(QStringLiteral("Cell (%1, %2) is out of order.").arg(row).arg(column));
}

bool XlsxSpreadsheet::setCellText(int row, int column, const QString& text)
{
    checkPlace(row, column);
    const QStringView kept = fitted(text);
    m_utf8 = kept.toUtf8();
    // The library takes C strings: a NUL would end the cell early, so it is left out.
    if (Q_UNLIKELY(m_utf8.contains('\0')))
        m_utf8.replace(QByteArrayView("\0", 1), QByteArrayView());
    errno = 0;
    check(worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
              m_utf8.constData(), row == 1 ? m_header : nullptr),
        row, column);
    placed(row, column, kept);
    return kept.size() == text.size();
}

void XlsxSpreadsheet::setCellNumber(int row, int column, double number)
{
    checkPlace(row, column);
    errno = 0;
    check(
        worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), number, nullptr),
        row, column);
    placed(row, column, QString::number(number));
}

void XlsxSpreadsheet::setCellTime(int row, int column, const QDateTime& time)
{
    checkPlace(row, column);
    const QDate date = time.date();
    const QTime clock = time.time();
    lxw_datetime cell { date.year(), date.month(), date.day(), clock.hour(), clock.minute(),
        double(clock.second()) };
    errno = 0;
    check(
        worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), &cell, m_time),
        row, column);
    placed(row, column, u"yyyy-mm-dd hh:mm:ss");
}

void XlsxSpreadsheet::setCellBoolean(int row, int column, bool value)
{
    checkPlace(row, column);
    errno = 0;
    check(worksheet_write_boolean(
              m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value ? 1 : 0, nullptr),
        row, column);
    placed(row, column, u"FALSE");
}

void XlsxSpreadsheet::check(int error, int row, int column) const
{
    // A row the library could not keep is lost without an error of its own: the system's reason
    // is that of the write that failed in this call.
    const int system = errno;
    if (m_sheet->optimize_tmpfile && std::ferror(m_sheet->optimize_tmpfile)) {
        const QString shown = QDir::toNativeSeparators(m_path);
        const QString why = system != 0 ? QString::fromLocal8Bit(std::strerror(system))
                                        : QStringLiteral("the rows could not be kept");
        throw WorkbookFailure(
            QStringLiteral("The workbook could not be written to %1: %2").arg(shown, why), shown,
            why);
    }
    if (error != LXW_NO_ERROR) {
        const QString message = QStringLiteral("Cell (%1, %2): %3")
                                    .arg(row)
                                    .arg(column)
                                    .arg(lxwMessage(lxw_error(error)));
        throw WorkbookFailure(message, QDir::toNativeSeparators(m_path), message);
    }
}

void XlsxSpreadsheet::placed(int row, int column, QStringView text)
{
    m_lastRow = row;
    m_lastColumn = std::max(m_lastColumn, column);
    if (m_widths.size() < size_t(column))
        m_widths.resize(size_t(column), 0);
    qsizetype& width = m_widths[size_t(column - 1)];
    if (text.size() > width)
        width = std::max(width, longestLine(text));
}

void XlsxSpreadsheet::fitColumns()
{
    if (!m_sheet)
        throw Failure(QStringLiteral("No workbook is open."));
    for (size_t c = 0; c < m_widths.size(); ++c) {
        if (m_widths[c] == 0)
            continue;
        const double width = std::min(kWidestColumn, double(m_widths[c]) + 1);
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    if (m_lastRow >= 1 && m_lastColumn >= 1)
        worksheet_autofilter(m_sheet, 0, 0, lxw_row_t(m_lastRow - 1), lxw_col_t(m_lastColumn - 1));
}

void XlsxSpreadsheet::makeVisible()
{
    if (!m_workbook)
        throw Failure(QStringLiteral("No workbook is open."));
    LibraryMessages messages;
    const lxw_error error = workbook_close(m_workbook);
    const QString reason = messages.systemReason();
    m_workbook = nullptr;
    m_sheet = nullptr;
    const QString shown = QDir::toNativeSeparators(m_path);
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_path);
        const QString why = reason.isEmpty() ? lxwMessage(error) : reason;
        throw WorkbookFailure(
            QStringLiteral("The workbook could not be written to %1: %2").arg(shown, why), shown,
            why);
    }
    // Without an application for workbooks the file is still there: the caller says where.
    if (!m_desktop.openUrl(QUrl::fromLocalFile(m_path)))
        m_unshown = shown;
}
