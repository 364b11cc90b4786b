#pragma once

#include "batch/FailureLines.h"
#include "extract/FileRecord.h"
#include "extract/ResultsData.h"
#include "output/RowFormats.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// What a batch run writes besides its failure lines: the streamed tsv, csv and jsonl rows, the
// progress line on a terminal, and at the end the aligned text layout or the workbook.

// Where the tsv, csv and jsonl rows go, each written and flushed as soon as its file is done, so
// a run that is stopped keeps every row it finished. A file named with -o is written in place,
// not beside its name: what was written must stay even when the run does not end.
class RowStream
{
public:
    // Throws Failure when the file cannot be opened.
    RowStream(std::FILE* standardOutput, const QString& outputFile);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Writes and flushes; after the first failure nothing more is written. False on failure.
    bool write(const QByteArray& bytes);
    // Ends the stream. Throws Failure when a write failed.
    void close();

private:
    std::FILE* m_stream;
    bool m_owned = false;
    QString m_failure;
};

// Shows files done, speed and time left on a terminal, at most ten times a second.
class ProgressLine
{
public:
    ProgressLine(std::FILE* stream, int total);
    ~ProgressLine();

    // Takes the line away, so that other lines can be printed; the next file done shows it again.
    void clear();
    void fileDone();

private:
    std::FILE* m_stream;
    int m_total;
    int m_done = 0;
    bool m_enabled = false;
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
    // Without `rows`, the rows are kept (collected()).
    BatchSink(FailureLines& failures, ProgressLine& progress, RowStream* rows, RowFormat format);

    void begin(const QStringList& headers, int files) override;
    // False when the row could not be written: rows that can go nowhere (a full disk, a closed
    // pipe) are not worth the reading.
    bool take(FileRecord record) override;
    void end(const RunEnd&) override { }

    // The kept rows, every one ticked.
    const ResultsData& collected() const { return m_kept; }

private:
    FailureLines& m_failures;
    ProgressLine& m_progress;
    RowStream* m_rows;
    RowFormat m_format;
    ResultsData m_kept;
};

// Writes the aligned layout to a stream as it is rendered. Throws Failure.
void writeTextLayout(const ResultsData& data, std::FILE* stream);

// Writes the workbook beside its final name and moves it there. Throws Failure.
void writeWorkbook(const ResultsData& data, const QString& path);
