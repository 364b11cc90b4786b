#include "batch/FailureLines.h"

#include "output/ResultsText.h"

#include <algorithm>
#include <numeric>

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QString failureLine(const QString& path, const QString& source, const QString& message)
{
    const QString where = path.isEmpty() ? QStringLiteral("folioscope") : path;
    return escapeControlCharacters(QStringLiteral("%1: %2: %3").arg(where, source, message));
}

RecordedFailures FailureWalk::next()
{
    RecordedFailures recorded;
    const std::vector<FailedStep>& steps = m_run.failures();
    recorded.steps.assign(steps.begin() + std::ptrdiff_t(m_stepsSeen), steps.end());
    m_stepsSeen = steps.size();
    const std::vector<UnreadFile>& unread = m_run.unreadFiles();
    recorded.unread.assign(unread.begin() + std::ptrdiff_t(m_unreadSeen), unread.end());
    m_unreadSeen = unread.size();
    return recorded;
}

QString fileErrors(const RecordedFailures& recorded)
{
    QStringList parts;
    for (const UnreadFile& unread : recorded.unread)
        parts.append(QStringLiteral("metadata dump: %1").arg(unread.reason));
    for (const FailedStep& failure : recorded.steps) {
        const QString part = QStringLiteral("%1: %2").arg(failure.source, failure.message);
        // A failed step that also left the file unread is said once.
        if (!parts.contains(part))
            parts.append(part);
    }
    return parts.join(QStringLiteral("; "));
}

FailureLines::FailureLines(std::FILE* stream, const QStringList& paths)
    : m_stream(stream)
{
    // The paths listed more than once, found in a sorted view of the list: a run over a million
    // files keeps no table of them all.
    std::vector<int> sorted(size_t(paths.size()));
    std::iota(sorted.begin(), sorted.end(), 0);
    std::sort(
        sorted.begin(), sorted.end(), [&](int a, int b) { return paths.at(a) < paths.at(b); });
    for (size_t i = 1; i < sorted.size(); ++i)
        if (paths.at(sorted[i]) == paths.at(sorted[i - 1]))
            m_repeated.insert(paths.at(sorted[i]));
}

void FailureLines::print(const RecordedFailures& recorded)
{
    if (recorded.empty())
        return;
    m_any = true;
    // The files are read in list order and each file's failures are recorded while it is read, so
    // the files come in the order they were first met: the failed steps (the run's own, of no
    // file, first), then why the dump could not be read, which is always the last file's.
    QStringList files;
    const auto orderOf = [&files](const QString& path) {
        if (path.isEmpty())
            return qsizetype(-1);
        qsizetype at = files.indexOf(path);
        if (at < 0) {
            files.append(path);
            at = files.size() - 1;
        }
        return at;
    };
    struct Line
    {
        qsizetype order;
        QString path;
        QString text;
    };
    std::vector<Line> lines;
    for (const FailedStep& failure : recorded.steps)
        lines.push_back({ orderOf(failure.path), failure.path,
            failureLine(failure.path, failure.source, failure.message) });
    for (const UnreadFile& unread : recorded.unread)
        lines.push_back({ orderOf(unread.path), unread.path,
            failureLine(unread.path, QStringLiteral("metadata dump"), unread.reason) });
    std::stable_sort(
        lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.order < b.order; });
    for (const Line& line : lines) {
        if (line.text == m_last)
            continue;
        if (m_repeated.contains(line.path)) {
            if (m_saidOfRepeated.contains(line.text))
                continue;
            m_saidOfRepeated.insert(line.text);
        }
        printLine(m_stream, line.text);
        m_last = line.text;
    }
    std::fflush(m_stream);
}
