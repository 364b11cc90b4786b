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

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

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
    m_stream = openFileStream(outputFile, append ? "ab" : "wb");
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

ProgressLine::Style ProgressLine::styleFor(std::FILE* stream, bool wanted, bool quiet)
{
    if (quiet)
        return Style::Off;
    if (isTerminal(stream))
        return Style::Terminal;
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
    const char* const start = m_style == Style::Lines ? "" : "\r\033[K";
    const char* const end = m_style == Style::Lines ? "\n" : "";
    // A rate from less than a second of work says little of the rest: until then, only the count.
    if (m_clock.elapsed() < 1000) {
        std::fprintf(m_stream, "%s%d/%d files%s", start, m_done, m_total, end);
    } else {
        const double rate = m_done / (m_clock.elapsed() / 1000.0);
        const int left = int((m_total - m_done) / rate + 0.5);
        std::fprintf(m_stream, "%s%d/%d files, %.0f files/s, %d:%02d left%s", start, m_done,
            m_total, rate, left / 60, left % 60, end);
    }
    std::fflush(m_stream);
    m_shown = m_style == Style::Terminal;
}

BatchSink::BatchSink(FailureLines& failures, ProgressLine& progress, RowStream* rows,
    RowFormat format, Keep keep, TimeStyle times, bool formulaGuard)
    : m_failures(failures)
    , m_progress(progress)
    , m_rows(rows)
    , m_format(format)
    , m_keep(rows ? Keep::Nothing : keep)
    , m_times(times)
    , m_formulaGuard(formulaGuard)
{ }

void BatchSink::begin(const QStringList& headers, int files)
{
    m_machine.emplace(headers, m_times, m_formulaGuard);
    m_kept.headers = m_keep == Keep::Values ? m_machine->headers() : headers;
    if (m_keep == Keep::Texts)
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
        m_fields.push_back(m_machine->fields(record, fileErrors(record)));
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
// The finished workbook written into a device or a pipe ("-": standard output), and then removed.
void copyInPlace(const QString& workbook, const QString& target)
{
    QFile from(workbook);
    QFile to(target);
    const auto openTarget = [&] {
        if (target == QLatin1String("-"))
            return to.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
        return to.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    };
    const bool copied
        = from.open(QIODevice::ReadOnly) && openTarget() && to.write(from.readAll()) == from.size();
    const QString failure
        = from.error() != QFileDevice::NoError ? from.errorString() : to.errorString();
    from.close();
    QFile::remove(workbook);
    if (!copied)
        throw Failure(failure);
}
} // namespace

namespace
{
// Writes one typed field into its cell; false when a text was cut to what a cell holds.
bool writeField(XlsxSpreadsheet& sheet, int row, int column, const Field& field)
{
    switch (field.kind) {
    case Field::Kind::None:
        return true;
    case Field::Kind::Number:
        sheet.setCellNumber(row, column, field.text.toDouble());
        return true;
    case Field::Kind::YesNo:
        sheet.setCellBoolean(row, column, field.text == QLatin1String("yes"));
        return true;
    case Field::Kind::Time: {
        const QDateTime time = QDateTime::fromString(field.text, Qt::ISODate);
        if (time.isValid()) {
            sheet.setCellTime(row, column, time);
            return true;
        }
        break;
    }
    case Field::Kind::Text:
        break;
    }
    return sheet.setCellText(row, column, field.text);
}
} // namespace

WorkbookLosses writeWorkbook(
    const QStringList& headers, const std::vector<std::vector<Field>>& rows, const QString& path)
{
    // The workbook is made beside the file it replaces, so that it is renamed within one file
    // system; one copied into a device is made in the private temporary folder.
    const SaveTarget target
        = path == QLatin1String("-") ? SaveTarget { path, true } : saveTargetOf(path);
    const QString folder
        = target.inPlace ? privateTempFolder() : QFileInfo(target.path).absolutePath();
    NoDesktop desktop;
    XlsxSpreadsheet sheet(desktop, folder);
    // Every value as it was read: unlike the window's export, nothing is taken out of it.
    WorkbookLosses losses;
    sheet.addWorkbook();
    for (qsizetype column = 0; column < headers.size(); ++column)
        sheet.setCellText(1, int(column) + 1, headers.at(column));
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t column = 0; column < rows[row].size(); ++column) {
            const Field& field = rows[row][column];
            if (field.text.contains(QChar(0)))
                ++losses.withNul;
            if (!writeField(sheet, int(row) + 2, int(column) + 1, field))
                ++losses.cut;
        }
    }
    sheet.fitColumns();
    sheet.makeVisible();
    if (target.inPlace) {
        copyInPlace(sheet.path(), target.path);
        return losses;
    }
    // A workbook that replaces a file keeps that file's permissions.
    const QFileInfo replaced(target.path);
    if (replaced.exists())
        QFile::setPermissions(sheet.path(), replaced.permissions());
    std::error_code error;
    std::filesystem::rename(fileSystemPath(sheet.path()), fileSystemPath(target.path), error);
    if (error) {
        QFile::remove(sheet.path());
        throw Failure(QString::fromStdString(error.message()));
    }
    return losses;
}
