#include "batch/FailureLines.h"

#include "output/ResultsText.h"

#include <algorithm>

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
    for (int i = 0; i < paths.size(); ++i) {
        if (m_order.contains(paths.at(i)))
            m_repeated.insert(paths.at(i));
        else
            m_order.insert(paths.at(i), i);
    }
}

void FailureLines::print(const RecordedFailures& recorded)
{
    if (recorded.empty())
        return;
    m_any = true;
    struct Line
    {
        int order;
        QString path;
        QString text;
    };
    std::vector<Line> lines;
    for (const FailedStep& failure : recorded.steps)
        lines.push_back({ m_order.value(failure.path, -1), failure.path,
            failureLine(failure.path, failure.source, failure.message) });
    for (const UnreadFile& unread : recorded.unread)
        lines.push_back({ m_order.value(unread.path, -1), unread.path,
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
