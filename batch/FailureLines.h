#pragma once

#include "core/ErrorReport.h"
#include "extract/FileRecord.h"
#include "output/RowFormats.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <vector>

// How the batch mode tells what failed: one line per failure on the error stream, printed as each
// file is done (the "error" text of a file's row is output/RowFormats.h's fileErrors).

// Writes the text and a line end, as UTF-8.
void printLine(std::FILE* stream, const QString& text);

// A failure's line: the file (or the program), what was being done, and why; its control
// characters made visible, so one failure stays on one line.
QString failureLine(const QString& path, const QString& source, const QString& message);

// One line per failed file on the error stream, printed (and flushed) as the files are done, so a
// run that is stopped keeps the lines of every file it finished: the path once, then what failed
// as its jsonl "error" says it ("PATH: metadata dump: damaged; file details: no title"). The lines
// go file by file in list order; the lines of no listed file (the run's own steps) go where they
// are seen. A line is not said twice for a file listed twice.
// A reason the dump program gives every file alike (no folder for its dumps) is the run's own:
// said once, where it is first seen, and not with each file.
class FailureLines
{
public:
    FailureLines(std::FILE* stream, const QStringList& paths);

    // Prints the lines of a file's record.
    void print(const FileRecord& record);
    // Prints the line of a failed step of no file.
    void print(const FailedStep& failure);

    // True once any failure was recorded.
    bool any() const { return m_any; }

private:
    void say(const QString& path, const QString& text);
    void sayOnce(const QString& text);

    std::FILE* m_stream;
    QSet<QString> m_repeated; // the paths listed more than once
    QSet<QString> m_saidOfRepeated;
    QSet<QString> m_saidOfTheRun;
    QString m_last;
    bool m_any = false;
};
