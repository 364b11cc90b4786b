/*
 * Turns a run's file records into rows of the results table and builds the notice shown when the
 * run ends. begin clears and locks the table. take and takeAll append rows while collecting unread
 * files and per-file failure details. end restores the pointer, unlocks and ticks the table,
 * reports the summary and shows the notice built by closingNotice. failureReasons supplies both
 * each row's note and the detail lines, and the destructor unlocks the table once more.
 */
#include "app/TableSink.h"

#include "app/ResultsTable.h"
#include "core/MousePointer.h"
#include "core/Prompts.h"
#include "output/RowFormats.h"

#include <QLocale>

#include <algorithm>

QString closingNotice(const RunEnd& end, const std::vector<UnreadFile>& unread)
{
    QString notice = end.stopped
        ? QStringLiteral("Stopped after %1 of %2 files.").arg(end.done).arg(end.files)
        : QStringLiteral("Done.");
    if (unread.empty())
        return notice;
    notice += QStringLiteral("\n\n%1 of %2 files could not be read:")
                  .arg(unread.size())
                  .arg(end.files);
    // Run-wide reasons are counted per exact text, in the order first seen. Two files with run
    // reason R and one file with its own reason give "3 of N files could not be read:", then "2
    // files: R", then "path: reason".
    std::vector<std::pair<QString, int>> ofTheRun; // each reason with its files, as first seen
    std::vector<const UnreadFile*> named;
    for (const UnreadFile& file : unread) {
        if (!file.ofTheRun) {
            named.push_back(&file);
            continue;
        }
        const auto seen = std::find_if(ofTheRun.begin(), ofTheRun.end(),
            [&](const auto& reason) { return reason.first == file.reason; });
        if (seen == ofTheRun.end())
            ofTheRun.emplace_back(file.reason, 1);
        else
            ++seen->second;
    }
    for (const auto& [reason, files] : ofTheRun)
        notice += QStringLiteral("\n%1 %2: %3")
                      .arg(files)
                      .arg(files == 1 ? QStringLiteral("file") : QStringLiteral("files"), reason);
    constexpr size_t kNamed = 10;
    for (size_t i = 0; i < std::min(named.size(), kNamed); ++i)
        notice += QStringLiteral("\n%1: %2").arg(named[i]->path, named[i]->reason);
    // Named files past the tenth are only counted: 13 named files give ten lines and then "…and 3
    // more.".
    if (named.size() > kNamed)
        notice += QStringLiteral("\n\u2026and %1 more.").arg(named.size() - kNamed);
    return notice;
}

QStringList failureReasons(const FileRecord& record)
{
    QStringList reasons;
    const auto add = [&](const QString& reason) {
        // Duplicates are found by a case-insensitive comparison and dropped, so the first spelling
        // is kept; when the unread reason is present it is added first and therefore always leads.
        const bool said = std::any_of(reasons.begin(), reasons.end(),
            [&](const QString& known) { return known.compare(reason, Qt::CaseInsensitive) == 0; });
        if (!said)
            reasons.append(reason);
    };
    if (!record.unread.isEmpty())
        add(record.unread);
    for (const FailedStep& failure : record.failures)
        add(failure.message);
    return reasons;
}

namespace
{
// The steps the table takes in the extracting handler's run, numbered as its error reports show
// them.
namespace TableStep
{
enum : int
{
    ShowBusyPointer = 102,
    RemoveRows = 138,
    ShowProgress = 330,
    HideProgress = 334,
    ShowDefaultPointer = 336,
    TickAll = 340,
};
}
} // namespace

TableSink::TableSink(ResultsTable& table, MousePointer& pointer, Prompts& prompts,
    const QString& label, std::function<void(int done, int files)> progress)
    : m_table(table)
    , m_pointer(pointer)
    , m_prompts(prompts)
    , m_steps(prompts, label)
    , m_progress(std::move(progress))
{ }

TableSink::~TableSink()
{
    // Unlocks even when end is never reached, so a run cut short still leaves the table usable.
    m_table.setLocked(false);
}

void TableSink::begin(const QStringList& headers, int files)
{
    m_files = files;
    m_done = 0;
    m_clock.start();
    m_unread.clear();
    m_details.clear();
    m_steps(TableStep::ShowBusyPointer, [&] { m_pointer.setKind(PointerKind::Busy); });
    m_table.setHeaders(headers);
    m_steps(TableStep::RemoveRows, [&] { m_table.removeAllRows(); });
    m_table.reserveRows(files);
    // Nothing removes the rows of a run under way.
    m_table.setLocked(true);
}

bool TableSink::take(FileRecord record)
{
    std::vector<FileRecord> one;
    one.push_back(std::move(record));
    // Each record goes through takeAll, so single and batched records get the same rows, notes and
    // progress; take never asks the run to stop.
    takeAll(std::move(one));
    return true;
}

void TableSink::takeAll(std::vector<FileRecord> records)
{
    std::vector<ResultRow> rows;
    std::vector<QString> notes;
    rows.reserve(records.size());
    notes.reserve(records.size());
    for (FileRecord& record : records) {
        const QStringList failed = failureReasons(record);
        if (!record.unread.isEmpty())
            m_unread.push_back({ record.pathShown(), record.unread, record.unreadOfTheRun });
        // The run's own reason is said once in the notice; the row keeps it in its note.
        const QStringList own = record.unreadOfTheRun ? failed.mid(1) : failed;
        if (!own.isEmpty())
            m_details.append(
                record.pathShown() + QStringLiteral(": ") + own.join(QStringLiteral("; ")));
        QString error = fileErrors(record);
        rows.push_back(
            { std::move(record.cells), false, std::move(record.values), std::move(error) });
        notes.push_back(failed.join(QLatin1Char('\n')));
    }
    // m_done counts every record taken, read or not, so progress reports files handled rather than
    // files read.
    m_done += int(rows.size());
    m_table.appendRows(std::move(rows), std::move(notes));
    m_steps(TableStep::ShowProgress, [&] { m_progress(m_done, m_files); });
}

void TableSink::end(const RunEnd& end)
{
    m_steps(TableStep::HideProgress, [&] { m_progress(0, 0); });
    m_steps(TableStep::ShowDefaultPointer, [&] { m_pointer.setKind(PointerKind::Default); });
    m_table.setLocked(false);
    m_steps(TableStep::TickAll, [&] { m_table.tickAll(); });
    if (m_summary) {
        const QLocale locale;
        // Files read are those done minus the unread ones. For example, 10 done and 2 unread in
        // 3450 ms give "8 files read, 2 could not be read, 3.5 s", with numbers in the current
        // locale's format.
        m_summary(QStringLiteral("%1 files read, %2 could not be read, %3 s")
                      .arg(locale.toString(m_done - int(m_unread.size())),
                          locale.toString(int(m_unread.size())),
                          locale.toString(double(m_clock.elapsed()) / 1000.0, 'f', 1)));
    }
    // The summary is still reported when the sink is silenced; only the notice is skipped.
    if (m_silent)
        return;
    const QString notice = closingNotice(end, m_unread);
    if (m_details.isEmpty())
        m_prompts.notify(notice);
    else
        m_prompts.notify(notice, m_details.join(QLatin1Char('\n')));
}
