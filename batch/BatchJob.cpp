#include "batch/BatchJob.h"

#include "batch/AheadFileDetails.h"
#include "batch/BatchInputs.h"
#include "batch/BatchOutput.h"
#include "batch/FailureLines.h"
#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/Failure.h"
#include "core/Pointer.h"
#include "extract/ExtractionRun.h"
#include "extract/ResultColumns.h"
#include "extract/ResultsTable.h"
#include "extract/ToolProcess.h"
#include "output/ResultsText.h"
#include "output/RowFormats.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>

namespace
{
class NoPointer : public Pointer
{
public:
    void setKind(PointerKind) override { }
    PointerKind kind() const override { return PointerKind::Default; }
};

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

// Writes the row of a file that is done and drops its cells from the table. False when the row
// could not be written.
bool writeRow(RowStream& rows, RowFormat format, ResultsTable& table, int row,
    const RecordedFailures& recorded)
{
    const ResultsData& data = table.contents();
    const bool written = rows.write(
        renderRowLine(format, data.headers, data.rows.at(size_t(row)).cells, fileErrors(recorded)));
    table.dropCells(row);
    return written;
}

int jobCount(const BatchOptions& options)
{
    return options.jobs > 0 ? options.jobs : std::max(1, QThread::idealThreadCount());
}
} // namespace

// What a run reads the files with and fills: made in this order, and taken down in the reverse.
struct BatchJob::Engine
{
    Engine(const BatchOptions& options, const QString& programFolder, const QStringList& paths)
        : columns(options.properties)
        , limits(ProcessLimits::withTimeoutSeconds(options.timeoutSeconds))
        , details(programFolder, limits)
        , tool(makeToolRunner(programFolder, paths, jobCount(options), limits, details))
    { }

    const ChosenColumns columns;
    ResultsTable table;
    const ProcessLimits limits;
    AheadFileDetails details;
    const std::unique_ptr<ToolRunner> tool;
};

BatchJob::BatchJob(std::FILE* out, std::FILE* err)
    : m_out(out)
    , m_err(err)
{ }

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
    installTerminationCleanup();
    const std::optional<QString> password = readPassword();
    if (!password)
        return;
    const std::optional<QStringList> paths = gatherInputs();
    if (!paths)
        return;
    Engine engine(m_line.batch, programFolder(), *paths);
    // tsv, csv and jsonl: each row is written when its file is done and then dropped from the
    // table, so memory does not grow with the rows.
    std::optional<RowStream> rows;
    if (m_line.batch.format != BatchFormat::Text && !openRowStream(rows, engine.columns))
        return;
    RowStream* const streamed = rows ? &*rows : nullptr;
    extract(*paths, *password, engine, streamed);
    writeResults(engine.table.contents(), streamed);
}

std::optional<QString> BatchJob::readPassword()
{
    const QString& path = m_line.batch.passwordFile;
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(m_err, QStringLiteral("folioscope: %1: %2").arg(path, file.errorString()));
        m_exitCode = 2;
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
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
        // What the walk leaves out is said at once, one line each.
        paths = collectInputs(options, [&](const SkippedPath& skipped) {
            printLine(
                m_err, failureLine(skipped.path, QStringLiteral("folder walk"), skipped.reason));
            m_exitCode = 1;
        });
    } catch (const std::exception& e) {
        printLine(m_err,
            failureLine(options.filesFrom, QStringLiteral("list of files"), describeFailure(e)));
        m_exitCode = 2;
        return std::nullopt;
    }
    const QString clash = outputClash(options, paths);
    if (!clash.isEmpty()) {
        printUsageError(m_err, clash);
        m_exitCode = 2;
        return std::nullopt;
    }
    return paths;
}

bool BatchJob::openRowStream(std::optional<RowStream>& rows, const ChosenColumns& columns)
{
    const BatchOptions& options = m_line.batch;
    try {
        rows.emplace(m_out, options.outputFile);
    } catch (const std::exception& e) {
        printLine(m_err,
            failureLine(
                options.outputFile, QStringLiteral("writing the results"), describeFailure(e)));
        m_exitCode = 1;
        return false;
    }
    ResultsTable headerTable;
    Steps steps;
    columns.rebuildColumns(headerTable, steps);
    rows->write(renderHeaderLine(rowFormatOf(options.format), headerTable.contents().headers));
    return true;
}

void BatchJob::extract(
    const QStringList& paths, const QString& password, Engine& engine, RowStream* rows)
{
    NoPointer pointer;
    ProgressLine progress(m_err, int(paths.size()));
    ExtractionSetup setup { paths, engine.table, engine.columns, {}, [](const QString&) {}, pointer,
        [&progress](int value) {
            if (value > 0)
                progress.fileDone();
        },
        [&password](const QString&) { return password; }, engine.details, *engine.tool };
    ExtractionRun run(std::move(setup));
    // Each file's failure lines are printed when its row is done, for every format: the text
    // layout and the workbook are written at the end, the lines are not kept until then.
    FailureWalk walk(run);
    FailureLines failureLines(m_err, paths);
    const auto printFailures = [&](const RecordedFailures& recorded) {
        if (recorded.empty())
            return;
        progress.clear();
        failureLines.print(recorded);
    };
    run.onRowDone([&](int row) {
        const RecordedFailures recorded = walk.next();
        printFailures(recorded);
        // Rows that can go nowhere (a full disk, a closed pipe) are not worth the reading: the
        // run ends, and the failure is said when the output is closed.
        if (rows && !writeRow(*rows, rowFormatOf(m_line.batch.format), engine.table, row, recorded))
            run.stopAfterThisFile();
    });
    if (!paths.isEmpty())
        run.run();
    printFailures(walk.next());
    if (failureLines.any())
        m_exitCode = 1;
}

void BatchJob::writeResults(const ResultsData& data, RowStream* rows)
{
    const BatchOptions& options = m_line.batch;
    try {
        if (rows) {
            rows->close();
        } else if (!options.xlsxFile.isEmpty()) {
            writeWorkbook(data, options.xlsxFile);
        } else if (!options.outputFile.isEmpty()) {
            WriteResultsFile(data, options.outputFile, EventPump::never());
        } else {
            try {
                writeTextLayout(data, m_out);
            } catch (const std::exception& e) {
                throw Failure(QStringLiteral("standard output: %1").arg(describeFailure(e)));
            }
        }
    } catch (const std::exception& e) {
        const QString target = !options.xlsxFile.isEmpty() ? options.xlsxFile : options.outputFile;
        printLine(
            m_err, failureLine(target, QStringLiteral("writing the results"), describeFailure(e)));
        m_exitCode = 1;
    }
}
