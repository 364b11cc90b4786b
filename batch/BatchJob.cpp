#include "batch/BatchJob.h"

#include "batch/BatchInputs.h"
#include "batch/BatchOutput.h"
#include "batch/FailureLines.h"
#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/Failure.h"
#include "extract/ExtractionRun.h"
#include "extract/FileReader.h"
#include "extract/ResultColumns.h"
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

int jobCount(const BatchOptions& options)
{
    return options.jobs > 0 ? options.jobs : std::max(1, QThread::idealThreadCount());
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
    const std::optional<QString> password = readPassword();
    if (!password)
        return;
    const std::optional<QStringList> paths = gatherInputs();
    if (!paths)
        return;
    const BatchOptions& options = m_line.batch;
    const ChosenColumns columns(options.properties);
    FileReader reader(programFolder(), *paths, jobCount(options),
        ProcessLimits::withTimeoutSeconds(options.timeoutSeconds));
    // tsv, csv and jsonl: each row is written when its file is done and kept no longer, so
    // memory does not grow with the rows.
    std::optional<RowStream> rows;
    if (options.format != BatchFormat::Text && !openRowStream(rows, columns))
        return;
    RowStream* const streamed = rows ? &*rows : nullptr;
    FailureLines failureLines(m_err, *paths);
    ProgressLine progress(m_err, int(paths->size()));
    BatchSink sink(failureLines, progress, streamed, rowFormatOf(options.format));
    ExtractionRun run({ *paths, columns,
        [&](const FailedStep& failure) {
            progress.clear();
            failureLines.print(failure);
        },
        [&password](const QString&) { return *password; }, reader.details(), reader.tool(), sink });
    if (!paths->isEmpty())
        run.run();
    if (failureLines.any())
        m_exitCode = 1;
    writeResults(sink.collected(), streamed);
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
    Steps steps;
    rows->write(renderHeaderLine(rowFormatOf(options.format), columns.headers(steps)));
    return true;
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
