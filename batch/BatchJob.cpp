#include "batch/BatchJob.h"

#include "batch/BatchInputs.h"
#include "batch/BatchOutput.h"
#include "batch/DoneRows.h"
#include "batch/FailureLines.h"
#include "batch/InputLines.h"
#include "batch/PasswordList.h"
#include "batch/PropertyNames.h"
#include "batch/RunStop.h"
#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/Failure.h"
#include "core/NativePath.h"
#include "core/Secrets.h"
#include "extract/ExtractionRun.h"
#include "extract/FileReader.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultColumns.h"
#include "extract/ToolProcess.h"
#include "output/ResultsText.h"
#include "output/RowFormats.h"
#include "output/XlsxSpreadsheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <memory>

namespace
{
void printUsageError(std::FILE* stream, const QString& message)
{
    std::fprintf(
        stream, "folioscope: %s\nTry 'folioscope --help'.\n", message.toUtf8().constData());
}

RowFormat rowFormatOf(BatchFormat format)
{
    switch (format) {
    case BatchFormat::Tsv:
        return RowFormat::Tsv;
    case BatchFormat::Csv:
        return RowFormat::Csv;
    case BatchFormat::Jsonl:
    case BatchFormat::Text:
        break;
    }
    return RowFormat::Jsonl;
}

// The line that ends a run: "12 files, 1 could not be read, 0.8 s", with the files an earlier
// run had done ("…, 30 already done, …") when it was asked for them, and what a stop left.
QString summaryLine(const RunEnd& end, int failed, std::optional<int> alreadyDone, int doneFailed,
    qint64 milliseconds)
{
    QString line = QStringLiteral("%1 %2, %3 could not be read")
                       .arg(end.done)
                       .arg(end.done == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                       .arg(failed);
    if (alreadyDone)
        line += QStringLiteral(", %1 already done").arg(*alreadyDone);
    if (alreadyDone && doneFailed > 0)
        line += QStringLiteral(" (%1 of them not read)").arg(doneFailed);
    if (end.stopped)
        line += QStringLiteral(", stopped with %1 left").arg(end.files - end.done);
    return line + QStringLiteral(", %1 s").arg(milliseconds / 1000.0, 0, 'f', 1);
}

// A password: a line of at most 64 KiB, a file of at most 16 MiB.
// Hands the records of several extraction runs, one per piece of a streamed list, to one sink as if
// they were one run's: begun once, their ends added up.
class ChunkSink : public RecordSink
{
public:
    explicit ChunkSink(RecordSink& sink)
        : m_sink(sink)
    { }

    void begin(const QStringList& headers, int files) override
    {
        if (!m_begun)
            m_sink.begin(headers, files);
        m_begun = true;
    }
    bool take(FileRecord record) override { return m_sink.take(std::move(record)); }
    void end(const RunEnd& end) override
    {
        m_end.files += end.files;
        m_end.done += end.done;
        m_end.stopped = m_end.stopped || end.stopped;
        m_sink.end(m_end);
    }
    const RunEnd& runEnd() const { return m_end; }

private:
    RecordSink& m_sink;
    bool m_begun = false;
    RunEnd m_end;
};

const RecordBounds kPasswordBounds { qint64(64) << 10, qint64(16) << 20 };

// The jsonl keys of the properties, sorted.
QStringList propertyKeys(const QStringList& headers)
{
    QStringList keys;
    for (const QString& header : headers)
        if (const Property* property = propertyWithHeader(header))
            keys.append(QString::fromLatin1(property->jsonKey));
    keys.sort();
    return keys;
}

int jobCount(const BatchOptions& options)
{
    return options.jobs > 0 ? options.jobs : std::max(1, QThread::idealThreadCount());
}
} // namespace

BatchJob::BatchJob(std::FILE* out, std::FILE* err)
    : m_out(out)
    , m_err(err)
{ }

BatchJob::~BatchJob() = default;

void BatchJob::initializeFromArguments(const QStringList& arguments)
{
    m_line = parseCommandLine(arguments);
}

void BatchJob::run()
{
    m_exitCode = 0;
    switch (m_line.action) {
    case CommandLine::Action::Window:
        break;
    case CommandLine::Action::Help:
        std::fputs(usageText().toUtf8().constData(), m_out);
        break;
    case CommandLine::Action::Version:
        std::fputs(versionText().toUtf8().constData(), m_out);
        break;
    case CommandLine::Action::ListProperties:
        std::fputs(propertiesText().toUtf8().constData(), m_out);
        break;
    case CommandLine::Action::UsageError:
        printUsageError(m_err, m_line.error);
        m_exitCode = 2;
        break;
    case CommandLine::Action::Batch:
        runBatch();
        break;
    }
}

void BatchJob::runBatch()
{
    // Ended by a signal, the run takes its programs and private folders with it.
    RunStop::handleStopSignals();
#ifdef Q_OS_UNIX
    // A reader that goes away (`| head -1`) makes a write fail, which ends the run quietly,
    // rather than a signal that kills it.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QElapsedTimer clock;
    clock.start();
    const std::optional<PasswordList> passwords = readPasswords();
    if (!passwords)
        return;
    const BatchOptions& options = m_line.batch;
    // A list that streams is read while the files it named first are: its paths come later.
    std::optional<QStringList> paths;
    if (!listsStream(options)) {
        paths = gatherInputs();
        if (!paths)
            return;
    }
    bool listedAny = paths && !paths->isEmpty();
    // From here on a signal stops the run, which keeps what it finished.
    RunStop stop;
    if (!lockOutput() || !readDone())
        return;
    if (paths)
        leaveOutDone(*paths);
    const ChosenColumns columns(options.properties);
    // tsv, csv and jsonl: each row is written when its file is done and kept no longer, so
    // memory does not grow with the rows.
    std::optional<RowStream> rows;
    if (options.format != BatchFormat::Text && !openRowStream(rows))
        return;
    RowStream* const streamed = rows ? &*rows : nullptr;
    FailureLines failureLines(m_err, paths ? *paths : QStringList());
    ProgressLine progress(m_err, paths ? int(paths->size()) : 0,
        ProgressLine::styleFor(m_err, options.progress, options.quiet));
    BatchSink sink(failureLines, progress, streamed, rowFormatOf(options.format),
        options.xlsxFile.isEmpty() ? BatchSink::Keep::Texts : BatchSink::Keep::Values,
        options.utc ? TimeStyle::Utc : TimeStyle::Local, options.csvFormulaGuard);
    ChunkSink chunks(sink);
    // Reads the files of one piece of the list into the sink; false once the run is stopped.
    const auto runChunk = [&](const QStringList& chunk) {
        FileReader reader(programFolder(), chunk, jobCount(options),
            ProcessLimits::withTimeoutSeconds(options.timeoutSeconds));
        ExtractionRun run({ chunk, columns,
            [&](const FailedStep& failure) {
                progress.clear();
                failureLines.print(failure);
            },
            [&passwords](
                const QString& path, int refused) { return passwords->next(path, refused); },
            reader.details(), reader.tool(), chunks });
        stop.whenAsked([&run] { run.stop(); });
        run.run();
        stop.whenAsked({});
        return !chunks.runEnd().stopped && !stop.asked();
    };
    if (paths) {
        runChunk(*paths);
    } else {
        // A list that could not be read before any file was leaves nothing written.
        const std::optional<bool> listed = runStreamed(runChunk, progress);
        if (!listed)
            return;
        listedAny = *listed;
    }
    progress.clear();
    // The files an earlier run did count as this run's own.
    if (failureLines.any() || m_doneFailed > 0)
        m_exitCode = std::max(m_exitCode, 1);
    if (sink.needingPassword() > 0 || m_doneNeedingPassword > 0)
        m_exitCode = std::max(m_exitCode, 3);
    if (chunks.runEnd().stopped)
        m_exitCode = 4;
    // A stopped run writes the rows it finished as well, beside a file it would replace.
    writeResults(sink, streamed, chunks.runEnd().stopped || stop.asked());
    if (stop.asked())
        m_exitCode = RunStop::kExitStatus;
    m_lock.reset();
    if (!options.summaryFile.isEmpty())
        writeSummary(sink, chunks.runEnd(), clock.elapsed());
    // A run that found nothing to read has said so already.
    if (!options.quiet && listedAny && !m_readerGone)
        printLine(m_err,
            summaryLine(chunks.runEnd(), sink.failed(),
                options.skipDone.isEmpty() ? std::nullopt : std::optional<int>(m_alreadyDone),
                m_doneFailed, clock.elapsed()));
}

std::optional<PasswordList> BatchJob::readPasswords()
{
    const QString& path = m_line.batch.passwordFile;
    if (path.isEmpty())
        return PasswordList();
    // While it holds a password, the program leaves no core file and lets no other user's
    // program look into its memory.
    holdSecrets();
    PasswordList passwords;
    try {
        const InputFile file(path);
        QByteArray last = readRecords(file.descriptor(), '\n', kPasswordBounds,
            [&](QByteArray line, qint64) { passwords.addLine(std::move(line)); });
        passwords.addLine(std::move(last));
    } catch (const std::exception& e) {
        printLine(m_err, QStringLiteral("folioscope: %1: %2").arg(path, describeFailure(e)));
        m_exitCode = 2;
        return std::nullopt;
    }
    return passwords;
}

QString BatchJob::programFolder() const
{
    return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}

std::optional<QStringList> BatchJob::gatherInputs()
{
    const BatchOptions& options = m_line.batch;
    QStringList paths;
    try {
        // What the walk leaves out is said at once, one line each; only what it could not read
        // is a failure.
        paths = collectInputs(options, [&](const SkippedPath& skipped) {
            if (!skipped.leftOut)
                m_exitCode = 1;
            else if (options.quiet)
                return;
            printLine(
                m_err, failureLine(skipped.path, QStringLiteral("folder walk"), skipped.reason));
        });
    } catch (const ListFileFailure& e) {
        printLine(
            m_err, failureLine(e.list(), QStringLiteral("list of files"), describeFailure(e)));
        m_exitCode = 2;
        return std::nullopt;
    }
    leaveOutOtherShards(paths);
    if (paths.isEmpty())
        sayNothingToRead();
    if (!checkClash(paths))
        return std::nullopt;
    return paths;
}

void BatchJob::leaveOutOtherShards(QStringList& paths) const
{
    const BatchOptions& options = m_line.batch;
    if (options.shardCount > 0)
        paths.removeIf([&](const QString& path) {
            return shardOf(path, options.shardCount) != options.shard;
        });
}

void BatchJob::sayNothingToRead() const
{
    const BatchOptions& options = m_line.batch;
    if (!options.quiet)
        printLine(m_err,
            QStringLiteral("folioscope: no file to read (folders are searched for *.%1)")
                .arg(options.extensions.join(QStringLiteral(", *."))));
}

bool BatchJob::checkClash(const QStringList& paths)
{
    const QString clash = outputClash(m_line.batch, paths);
    if (clash.isEmpty())
        return true;
    printUsageError(m_err, clash);
    m_exitCode = 2;
    return false;
}

namespace
{
// Thrown to end the reading of a streamed list.
struct ListingEnded
{
};
} // namespace

std::optional<bool> BatchJob::runStreamed(
    const std::function<bool(const QStringList& chunk)>& runChunk, ProgressLine& progress)
{
    const BatchOptions& options = m_line.batch;
    QStringList pending;
    bool listedAny = false;
    bool ranAny = false;
    // The files listed so far are read before the list goes on.
    const auto readPending = [&] {
        leaveOutOtherShards(pending);
        listedAny = listedAny || !pending.isEmpty();
        if (!checkClash(pending))
            throw ListingEnded();
        leaveOutDone(pending);
        progress.addFiles(int(pending.size()));
        ranAny = true;
        const bool goOn = runChunk(pending);
        pending.clear();
        if (!goOn)
            throw ListingEnded();
    };
    try {
        collectInputs(
            options,
            [&](const SkippedPath& skipped) {
                if (!skipped.leftOut)
                    m_exitCode = std::max(m_exitCode, 1);
                else if (options.quiet)
                    return;
                printLine(m_err,
                    failureLine(skipped.path, QStringLiteral("folder walk"), skipped.reason));
            },
            [&](const QString& path) { pending.append(path); },
            [&] {
                if (!pending.isEmpty())
                    readPending();
            },
            RunStop::wakeDescriptor());
        // The rest, and for a list without any file the header the formats begin with.
        if (!pending.isEmpty() || !ranAny)
            readPending();
    } catch (const ListingEnded&) {
        if (!ranAny)
            return std::nullopt;
    } catch (const ReadingStopped&) {
        m_exitCode = RunStop::kExitStatus;
        if (!ranAny)
            return std::nullopt;
    } catch (const ListFileFailure& e) {
        printLine(
            m_err, failureLine(e.list(), QStringLiteral("list of files"), describeFailure(e)));
        m_exitCode = 2;
        if (!ranAny)
            return std::nullopt;
    }
    if (!listedAny && m_exitCode == 0)
        sayNothingToRead();
    return listedAny;
}

bool BatchJob::readDone()
{
    const BatchOptions& options = m_line.batch;
    if (options.skipDone.isEmpty())
        return true;
    std::optional<DoneRows>& done = m_done;
    try {
        done.emplace(options.skipDone, RunStop::wakeDescriptor());
    } catch (const ReadingStopped&) {
        m_exitCode = RunStop::kExitStatus;
        return false;
    } catch (const std::exception& e) {
        printLine(m_err,
            QStringLiteral("folioscope: --skip-done %1: %2")
                .arg(options.skipDone, describeFailure(e)));
        m_exitCode = 2;
        return false;
    }
    // Rows of other properties in one file would not agree.
    const QStringList keys = propertyKeys(options.properties);
    if (!done->propertyKeys().isEmpty() && done->propertyKeys() != keys) {
        printLine(m_err,
            QStringLiteral("folioscope: --skip-done %1: its rows hold other properties (%2) than "
                           "this run's (%3); give the same --properties")
                .arg(options.skipDone, done->propertyKeys().join(QStringLiteral(", ")),
                    keys.join(QStringLiteral(", "))));
        m_exitCode = 2;
        return false;
    }
    const QString& output = options.outputFile;
    m_appending
        = !output.isEmpty() && output != QLatin1String("-") && sameFile(output, options.skipDone);
    // The row a stopped run was writing goes, and its file is read again.
    QFile file(options.skipDone);
    if (m_appending && done->wholeLinesSize() < done->fileSize()
        && !file.resize(done->wholeLinesSize())) {
        failWriting(output, Failure(file.errorString()));
        return false;
    }
    return true;
}

void BatchJob::leaveOutDone(QStringList& paths)
{
    const std::optional<DoneRows>& done = m_done;
    if (!done)
        return;
    const qsizetype listed = paths.size();
    paths.removeIf([&](const QString& path) {
        if (!done->holds(path))
            return false;
        switch (done->stateOf(path)) {
        case DoneRows::State::Read:
            break;
        case DoneRows::State::Failed:
            ++m_doneFailed;
            break;
        case DoneRows::State::NeedsPassword:
            ++m_doneFailed;
            ++m_doneNeedingPassword;
            break;
        }
        return true;
    });
    m_alreadyDone += int(listed - paths.size());
}

bool BatchJob::lockOutput()
{
    const BatchOptions& options = m_line.batch;
    const QString& output = options.xlsxFile.isEmpty() ? options.outputFile : options.xlsxFile;
    if (output.isEmpty() || output == QLatin1String("-"))
        return true;
    try {
        m_lock = std::make_unique<OutputLock>(output);
    } catch (const OutputBusy&) {
        printLine(m_err, QStringLiteral("folioscope: another run is writing %1").arg(output));
        m_exitCode = 2;
        return false;
    } catch (const std::exception& e) {
        failWriting(output, e);
        return false;
    }
    return true;
}

void BatchJob::writeSummary(const BatchSink& sink, const RunEnd& end, qint64 milliseconds)
{
    const int failed = sink.failed() + m_doneFailed;
    const int done = end.done + m_alreadyDone;
    const QJsonObject summary {
        { QStringLiteral("files"), end.files + m_alreadyDone },
        { QStringLiteral("read"), done - failed },
        { QStringLiteral("failed"), failed },
        { QStringLiteral("needing_password"), sink.needingPassword() + m_doneNeedingPassword },
        { QStringLiteral("already_done"), m_alreadyDone },
        { QStringLiteral("stopped"), end.stopped },
        { QStringLiteral("not_reached"), end.files - end.done },
        { QStringLiteral("seconds"), qRound64(milliseconds / 100.0) / 10.0 },
        { QStringLiteral("exit_status"), m_exitCode },
    };
    QSaveFile file(m_line.batch.summaryFile);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(summary).toJson(QJsonDocument::Compact) + '\n') < 0
        || !file.commit())
        failWriting(m_line.batch.summaryFile, Failure(file.errorString()));
}

void BatchJob::failWriting(const QString& target, const std::exception& failure)
{
    printLine(m_err,
        failureLine(target, QStringLiteral("writing the results"), describeFailure(failure)));
    m_exitCode = 4;
}

bool BatchJob::openRowStream(std::optional<RowStream>& rows)
{
    const QString& output = m_line.batch.outputFile;
    try {
        rows.emplace(m_out, output == QLatin1String("-") ? QString() : output, m_appending);
    } catch (const std::exception& e) {
        failWriting(output, e);
        return false;
    }
    return true;
}

void BatchJob::writeResults(const BatchSink& sink, RowStream* rows, bool stopped)
{
    const ResultsData& data = sink.collected();
    const QStringList& headers = data.headers;
    const std::vector<std::vector<Field>>& fields = sink.fields();
    const BatchOptions& options = m_line.batch;
    const bool toStandardOutput = options.xlsxFile.isEmpty()
        && (options.outputFile.isEmpty() || options.outputFile == QLatin1String("-"));
    QString target = !options.xlsxFile.isEmpty() ? options.xlsxFile : options.outputFile;
    // A stopped run's text layout or workbook never replaces a file that was there before it.
    if (!rows && stopped && m_lock && m_lock->replaces()) {
        target += QStringLiteral(".partial");
        printLine(m_err,
            QStringLiteral("folioscope: stopped: the rows it finished go to %1; %2 stays as it was")
                .arg(shownPath(target), shownPath(target.chopped(8))));
    }
    try {
        if (rows) {
            rows->close();
        } else if (!options.xlsxFile.isEmpty()) {
            const WorkbookLosses losses = writeWorkbook(headers, fields, target);
            if (losses.cut > 0)
                printLine(m_err,
                    failureLine(target, QStringLiteral("workbook"),
                        QStringLiteral("%1 values longer than a cell holds (%2 characters) were "
                                       "cut")
                            .arg(losses.cut)
                            .arg(XlsxSpreadsheet::kCellLimit)));
            if (losses.withNul > 0)
                printLine(m_err,
                    failureLine(target, QStringLiteral("workbook"),
                        QStringLiteral("%1 values held a NUL, which a workbook cannot store; it "
                                       "was left out of them")
                            .arg(losses.withNul)));
        } else if (!toStandardOutput) {
            WriteResultsFile(data, target, EventPump::never());
        } else {
            try {
                writeTextLayout(data, m_out);
            } catch (const std::exception& e) {
                if (readerGone(m_out))
                    throw ClosedPipe();
                throw Failure(QStringLiteral("standard output: %1").arg(describeFailure(e)));
            }
        }
    } catch (const ClosedPipe&) {
        // What reads the results has all it wanted: the run ends without a word, as GNU tools do.
        m_exitCode = 4;
        m_readerGone = true;
    } catch (const std::exception& e) {
        failWriting(toStandardOutput ? QString() : target, e);
    }
}
