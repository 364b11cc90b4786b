#pragma once

#include "core/ErrorReport.h"
#include "extract/ExtractionRun.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <vector>

// How the batch mode tells what failed: one line per failure on the error stream, printed as each
// file is done, and the "error" text of a file's jsonl object.

// Writes the text and a line end, as UTF-8.
void printLine(std::FILE* stream, const QString& text);

// A failure's line: the file (or the program), what was being done, and why; its control
// characters made visible, so one failure stays on one line.
QString failureLine(const QString& path, const QString& source, const QString& message);

// What a run recorded as failed since it was last looked at, each kind in the order recorded.
struct RecordedFailures
{
    std::vector<FailedStep> steps;
    std::vector<UnreadFile> unread;

    bool empty() const { return steps.empty() && unread.empty(); }
};

// Walks a run's failures as they are recorded: each look takes what came since the last one. A
// file's failures are all recorded by the time its row is done, so a look then takes that file's
// (with any left by a file that got no row, or by the step after the last row).
class FailureWalk
{
public:
    explicit FailureWalk(const ExtractionRun& run)
        : m_run(run)
    { }

    RecordedFailures next();

private:
    const ExtractionRun& m_run;
    size_t m_stepsSeen = 0;
    size_t m_unreadSeen = 0;
};

// What went wrong with one file, as the "error" of its jsonl object: why the dump program could
// not read it first, then every other failed step, each as "what failed: why".
QString fileErrors(const RecordedFailures& recorded);

// One line per failure of a run on the error stream, printed (and flushed) as the files are done,
// so a run that is stopped keeps the lines of every file it finished. The lines go file by file in
// list order, each file's failed steps before why the dump program could not read it; the lines of
// no listed file (the run's own steps) go where they are seen. A line is not said twice in a row,
// so a file whose failed step also left it unread is said once; nor twice for a file listed twice.
class FailureLines
{
public:
    FailureLines(std::FILE* stream, const QStringList& paths);

    // Prints the lines of what was recorded.
    void print(const RecordedFailures& recorded);

    // True once any failure was recorded.
    bool any() const { return m_any; }

private:
    std::FILE* m_stream;
    QSet<QString> m_repeated; // the paths listed more than once
    QSet<QString> m_saidOfRepeated;
    QString m_last;
    bool m_any = false;
};
