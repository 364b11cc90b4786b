/*
 * Prints failures as lines on the error stream, flushing after each record or step. The
 * constructor finds the paths listed more than once. say() then skips a line equal to the one
 * printed just before it and, for a repeated path, any line already printed. sayOnce() prints a
 * reason of the whole run only the first time. Both set m_last, so the two share what was printed
 * last.
 */
#include "batch/FailureLines.h"

#include "output/RowFormats.h"

#include "core/NativePath.h"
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
    // An empty path means a step of the program itself, so the line is headed with the program's
    // name instead of a file.
    const QString where = path.isEmpty() ? QStringLiteral("folioscope") : shownPath(path);
    return escapeControlCharacters(QStringLiteral("%1: %2: %3").arg(where, source, message));
}

FailureLines::FailureLines(std::FILE* stream, const QStringList& paths)
    : m_stream(stream)
{
    // The paths listed more than once, found in a sorted view of the list: a run over a million
    // files keeps no table of them all.
    std::vector<int> sorted(size_t(paths.size()));
    // Indexes, not copies of the paths, are sorted. For paths b, a, b the order becomes 1, 0, 2,
    // and the neighbours 0 and 2 match, so b is marked repeated.
    std::iota(sorted.begin(), sorted.end(), 0);
    std::sort(
        sorted.begin(), sorted.end(), [&](int a, int b) { return paths.at(a) < paths.at(b); });
    for (size_t i = 1; i < sorted.size(); ++i)
        if (paths.at(sorted[i]) == paths.at(sorted[i - 1]))
            m_repeated.insert(paths.at(sorted[i]));
}

void FailureLines::print(const FileRecord& record)
{
    // A reason of the run arrives with every record that met it, and sayOnce prints it only at the
    // first.
    if (!record.unread.isEmpty() && record.unreadOfTheRun)
        sayOnce(failureLine(QString(), QStringLiteral("metadata dump"), record.unread));
    // One line for the file, its path once.
    const QStringList parts = fileErrorParts(record, false);
    if (!parts.isEmpty())
        say(record.path(),
            escapeControlCharacters(shownPath(record.path()) + QStringLiteral(": ")
                + parts.join(QStringLiteral("; "))));
    std::fflush(m_stream);
}

void FailureLines::print(const FailedStep& failure)
{
    say(failure.path, failureLine(failure.path, failure.source, failure.message));
    std::fflush(m_stream);
}

void FailureLines::say(const QString& path, const QString& text)
{
    m_any = true;
    if (text == m_last)
        return;
    if (m_repeated.contains(path)) {
        if (m_saidOfRepeated.contains(text))
            return;
        m_saidOfRepeated.insert(text);
    }
    printLine(m_stream, text);
    m_last = text;
}

void FailureLines::sayOnce(const QString& text)
{
    m_any = true;
    if (m_saidOfTheRun.contains(text))
        return;
    m_saidOfTheRun.insert(text);
    printLine(m_stream, text);
    m_last = text;
}
