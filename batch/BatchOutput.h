#pragma once

#include "batch/FailureLines.h"
#include "extract/FileRecord.h"
#include "extract/ResultsData.h"
#include "output/RowFormats.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

// What a batch run writes besides its failure lines: the streamed tsv, csv and jsonl rows, the
// progress line on a terminal, and at the end the aligned text layout or the workbook.

// Where the tsv, csv and jsonl rows go, each written and flushed as soon as its file is done, so
// a run that is stopped keeps every row it finished. A file named with -o is written in place,
// not beside its name: what was written must stay even when the run does not end.
class RowStream
{
public:
    // The file is replaced, or with `append` added to. Throws Failure when it cannot be opened.
    RowStream(std::FILE* standardOutput, const QString& outputFile, bool append = false);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Writes and flushes; after the first failure nothing more is written. False on failure.
    bool write(const QByteArray& bytes);
    // Ends the stream. Throws Failure when a write failed, ClosedPipe when what reads the rows
    // has gone.
    void close();

private:
    std::FILE* m_stream;
    bool m_owned = false;
    bool m_closedPipe = false;
    QString m_failure;
};

// Thrown when the results went to a pipe whose reader has gone (`| head -1`): the run stops
// without a word, as other tools of a pipeline do.
struct ClosedPipe : std::exception
{
    const char* what() const noexcept override { return "the reader of the pipe has gone"; }
};

// Thrown when another run holds the lock on the output file.
struct OutputBusy : std::exception
{
    const char* what() const noexcept override { return "another run is writing the output"; }
};

// The lock a run holds on its output file (-o, --xlsx) from before it reads the first file until
// it ends, so that two runs never write into one file: an flock on the file itself, which the
// system lets go when the run ends in any way, killed too. A file that is not there yet is made
// empty to hold it, and removed again when the run leaves it empty (a run that wrote nothing); a
// file replaced by a rename at the end is still the one locked until then. A device or a pipe is
// not locked.
class OutputLock
{
public:
    // Throws OutputBusy when another run holds the file, Failure when it cannot be made or opened.
    explicit OutputLock(const QString& path);
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // True when the locked file was there before the run: a file it would replace.
    bool replaces() const { return m_descriptor >= 0 && !m_made; }

private:
    QByteArray m_path;
    int m_descriptor = -1;
    bool m_made = false;
};

// True when the stream is a pipe that nothing reads any more.
bool readerGone(std::FILE* stream);
// True when the stream is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

// Shows files done, speed and time left: on a terminal as one line rewritten at most ten times a
// second; elsewhere, when asked for, as a line of its own every few seconds (the first once the
// first file is done), for logs that are read while the run goes on.
class ProgressLine
{
public:
    enum class Style
    {
        Off,
        Terminal,
        Lines,
    };
    // The style for the stream: the terminal's line unless `quiet`; elsewhere lines when
    // `wanted` (--progress), else none.
    static Style styleFor(std::FILE* stream, bool wanted, bool quiet);

    ProgressLine(std::FILE* stream, int total, Style style);
    ~ProgressLine();

    // More files to read, from a list that streams.
    void addFiles(int files) { m_total += files; }
    // Takes the line away, so that other lines can be printed; the next file done shows it again.
    void clear();
    void fileDone();

private:
    std::FILE* m_stream;
    int m_total;
    int m_done = 0;
    Style m_style;
    bool m_shown = false;
    qint64 m_lastShown = -1;
    QElapsedTimer m_clock;
};

// Where a batch run's records go: each file's failure lines and the progress, then its row,
// streamed as soon as it is done (tsv, csv, jsonl) or kept for the text layout or the workbook
// written at the end.
class BatchSink : public RecordSink
{
public:
    enum class Keep
    {
        Nothing, // the rows are streamed
        Texts, // the cells as the window shows them, for the text layout
        Values, // the machine formats' typed fields, "Error" last, for the workbook
    };

    // With `rows`, the rows are streamed in `format`, the header line first; otherwise kept as
    // `keep` says (collected()).
    BatchSink(FailureLines& failures, ProgressLine& progress, RowStream* rows, RowFormat format,
        Keep keep, TimeStyle times, bool formulaGuard = false);

    void begin(const QStringList& headers, int files) override;
    // False when the row could not be written: rows that can go nowhere (a full disk, a closed
    // pipe) are not worth the reading.
    bool take(FileRecord record) override;
    void end(const RunEnd& end) override { m_end = end; }

    // The kept rows as the window shows them (Keep::Texts), every one ticked; with Keep::Values
    // only the headers, "Error" last.
    const ResultsData& collected() const { return m_kept; }
    // The kept rows' typed fields (Keep::Values).
    const std::vector<std::vector<Field>>& fields() const { return m_fields; }
    const RunEnd& runEnd() const { return m_end; }
    // The files that could not be read (wholly or in part), and those that need a password.
    int failed() const { return m_failed; }
    int needingPassword() const { return m_needingPassword; }

private:
    FailureLines& m_failures;
    ProgressLine& m_progress;
    RowStream* m_rows;
    RowFormat m_format;
    Keep m_keep;
    TimeStyle m_times;
    bool m_formulaGuard;
    std::optional<MachineRows> m_machine;
    ResultsData m_kept;
    std::vector<std::vector<Field>> m_fields;
    RunEnd m_end;
    int m_failed = 0;
    int m_needingPassword = 0;
};

// Writes the aligned layout to a stream as it is rendered. Throws Failure.
void writeTextLayout(const ResultsData& data, std::FILE* stream);

// What a workbook could not hold as it was read.
struct WorkbookLosses
{
    int cut = 0; // values cut to what a cell holds
    int withNul = 0; // values that held a NUL, which a workbook cannot store: left out of them
};

// Writes the rows into a workbook beside its final name and moves it there, the header row first:
// numbers as number cells, times as date cells (the time as its text gives it), yes/no as
// booleans, the rest as text; the path "-" is standard output. Throws Failure.
WorkbookLosses writeWorkbook(
    const QStringList& headers, const std::vector<std::vector<Field>>& rows, const QString& path);
