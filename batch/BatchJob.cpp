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
#include <optional>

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

std::optional<QString> readPassword(const QString& path, std::FILE* err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(err, QStringLiteral("folioscope: %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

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
    const BatchOptions& options = m_line.batch;
    QString password;
    if (!options.passwordFile.isEmpty()) {
        const std::optional<QString> read = readPassword(options.passwordFile, m_err);
        if (!read) {
            m_exitCode = 2;
            return;
        }
        password = *read;
    }
    const QString programFolder
        = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;

    // What the walk leaves out is said at once, one line each.
    QStringList paths;
    try {
        paths = collectInputs(options, [&](const SkippedPath& skipped) {
            printLine(
                m_err, failureLine(skipped.path, QStringLiteral("folder walk"), skipped.reason));
            m_exitCode = 1;
        });
    } catch (const std::exception& e) {
        printLine(m_err,
            failureLine(options.filesFrom, QStringLiteral("list of files"), describeFailure(e)));
        m_exitCode = 2;
        return;
    }
    const QString clash = outputClash(options, paths);
    if (!clash.isEmpty()) {
        printUsageError(m_err, clash);
        m_exitCode = 2;
        return;
    }
    const ChosenColumns columns(options.properties);
    NoPointer pointer;
    ResultsTable table;
    const ProcessLimits limits = ProcessLimits::withTimeoutSeconds(options.timeoutSeconds);
    AheadFileDetails details(programFolder, limits);
    const int jobs = options.jobs > 0 ? options.jobs : std::max(1, QThread::idealThreadCount());
    const std::unique_ptr<ToolRunner> tool
        = makeToolRunner(programFolder, paths, jobs, limits, details);

    // tsv, csv and jsonl: each row is written when its file is done and then dropped from the
    // table, so memory does not grow with the rows.
    const bool streamed = options.format != BatchFormat::Text;
    std::optional<RowStream> rows;
    if (streamed) {
        try {
            rows.emplace(m_out, options.outputFile);
        } catch (const std::exception& e) {
            printLine(m_err,
                failureLine(
                    options.outputFile, QStringLiteral("writing the results"), describeFailure(e)));
            m_exitCode = 1;
            return;
        }
        ResultsTable headerTable;
        Steps steps;
        columns.rebuildColumns(headerTable, steps);
        rows->write(renderHeaderLine(rowFormatOf(options.format), headerTable.contents().headers));
    }
    {
        ProgressLine progress(m_err, int(paths.size()));
        ExtractionSetup setup { paths, table, columns, {}, [](const QString&) {}, pointer,
            [&progress](int value) {
                if (value > 0)
                    progress.fileDone();
            },
            [&password](const QString&) { return password; }, details, *tool };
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
            if (!streamed)
                return;
            const ResultsData& data = table.contents();
            rows->write(renderRowLine(rowFormatOf(options.format), data.headers,
                data.rows.at(size_t(row)).cells, fileErrors(recorded)));
            table.dropCells(row);
        });
        if (!paths.isEmpty())
            run.run();
        printFailures(walk.next());
        if (failureLines.any())
            m_exitCode = 1;
    }

    const ResultsData& data = table.contents();
    try {
        if (streamed) {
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
