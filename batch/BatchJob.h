#pragma once

#include "batch/BatchOptions.h"
#include "batch/DoneRows.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class BatchSink;
class ProgressLine;
struct RunEnd;
class ChosenColumns;
class OutputLock;
class PasswordList;
class RowStream;
struct ResultsData;

// `folioscope --batch` without a window: the same folder walk, extraction run, dump program, file
// details and renderers as the window. Writes the results to standard output, a file or a
// workbook, and one line per failure to the error stream.
//
//     BatchJob job;
//     job.initializeFromArguments(arguments);
//     if (!job.wantsWindow()) {
//         job.run();
//         return job.exitCode();
//     }
class BatchJob
{
public:
    explicit BatchJob(std::FILE* out = stdout, std::FILE* err = stderr);
    ~BatchJob();

    // Reads the program's arguments (without the program name).
    void initializeFromArguments(const QStringList& arguments);
    // True when the arguments ask for no batch work: the window starts instead.
    bool wantsWindow() const { return m_line.action == CommandLine::Action::Window; }
    // The folder of the dump program; the running program's folder unless set.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // Does what the arguments ask: the batch run, the help, the version or the usage error.
    void run();
    // 0 when every file was read, 1 when some were not, 2 for a usage error, 3 when some need a
    // password the run lacks, 4 when the results could not all be written or the run was stopped.
    int exitCode() const { return m_exitCode; }

private:
    // The batch run: the steps below in turn. A step that stops the run has already said why on
    // the error stream and set the exit code.
    void runBatch();
    // The passwords of the password file; none without one. Nothing when the file cannot be read.
    std::optional<PasswordList> readPasswords();
    // The dump program's folder.
    QString programFolder() const;
    // The files to read, folders walked; what the walk leaves out is said at once. Nothing when
    // the list file cannot be read or the output file is one of the files the run reads.
    std::optional<QStringList> gatherInputs();
    // Locks the output file against other runs. False when another run holds it, or it cannot
    // be opened.
    bool lockOutput();
    // For --skip-done: reads the rows of the earlier run. When this run adds its rows to that
    // file, first cuts off the row it left unfinished. False when the file cannot be read or cut,
    // or its rows hold other properties.
    bool readDone();
    // Takes out of `paths` the files the earlier run holds rows for, and counts them.
    void leaveOutDone(QStringList& paths);
    // For --shard: takes out of `paths` the files of other shards.
    void leaveOutOtherShards(QStringList& paths) const;
    void sayNothingToRead() const;
    // False, said, when the output file is one of `paths`.
    bool checkClash(const QStringList& paths);
    // Reads the lists as they stream, and the files they name a piece at a time with `runChunk`
    // (false: the run was stopped) whenever a list waits for more. True when any file was listed;
    // nothing when the run ended before it read any file (said already, the exit code set).
    std::optional<bool> runStreamed(
        const std::function<bool(const QStringList& chunk)>& runChunk, ProgressLine& progress);
    // For tsv, csv and jsonl: opens where the rows go. False when the output file cannot be
    // opened.
    bool openRowStream(std::optional<RowStream>& rows);
    // Says on the error stream that the results could not all be written to `target`
    // (standard output when empty) and why; the exit code says so.
    void failWriting(const QString& target, const std::exception& failure);
    // Writes the run's figures into the --summary file as one JSON object.
    void writeSummary(const BatchSink& sink, const RunEnd& end, qint64 milliseconds);
    // Ends the row stream, or writes the text layout or the workbook (after a stop, beside a file
    // that was there before the run, as FILE.partial).
    void writeResults(const BatchSink& sink, RowStream* rows, bool stopped);

    std::FILE* m_out;
    std::FILE* m_err;
    CommandLine m_line;
    QString m_programFolder;
    std::unique_ptr<OutputLock> m_lock;
    bool m_appending = false; // the rows are added to the output file
    std::optional<DoneRows> m_done; // the rows of --skip-done
    int m_alreadyDone = 0; // files left out by --skip-done
    int m_doneFailed = 0; // of those, the files whose rows say they could not be read
    int m_doneNeedingPassword = 0; // and those that needed a password
    int m_exitCode = 0;
    bool m_readerGone = false; // what read standard output closed it
};
