#include "batch/BatchMode.h"

#include "core/Desktop.h"
#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/Failure.h"
#include "core/Pointer.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "extract/DumpParser.h"
#include "extract/ExtractionRun.h"
#include "extract/FilePath.h"
#include "extract/LocalFileDetails.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultsTable.h"
#include "extract/ToolRunner.h"
#include "inputs/AddFolder.h"
#include "output/ResultsExport.h"
#include "output/ResultsText.h"
#include "output/XlsxSpreadsheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <QHash>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <algorithm>
#include <deque>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace
{
// Answers the run's questions without a window: the password from the password file, and every
// report kept for the caller, which prints them with the file they belong to.
class BatchPrompts : public Prompts
{
public:
    explicit BatchPrompts(QString password)
        : m_password(std::move(password))
    { }
    void notify(const QString&) override { }
    void warn(const QString&, const QString& text) override { reports.append(text); }
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> askPassword(const QString&, const QString&) override
    {
        return m_password;
    }

    QStringList reports;

private:
    QString m_password;
};

class NoPointer : public Pointer
{
public:
    void setKind(PointerKind) override { }
    PointerKind kind() const override { return PointerKind::Default; }
};

// A workbook written by the batch mode is only saved, never opened.
class NoDesktop : public Desktop
{
public:
    bool openUrl(const QUrl&) override { return true; }
    void setClipboardText(const QString&) override { }
};

// The file details, taken for the next files before the dump program reads them: reading a
// file may move its access time, and the window shows the time from before the run read it.
class AheadFileDetails : public FileDetails
{
public:
    DetailFolder openFolder(const QString& folder) override { return m_local.openFolder(folder); }

    QStringList detailsOf(const QString& folder, const QString& itemName) override
    {
        const auto taken = m_taken.find(key(folder, itemName));
        if (taken == m_taken.end())
            return m_local.detailsOf(folder, itemName);
        QStringList details = std::move(taken->second);
        m_taken.erase(taken);
        return details;
    }

    void takeAhead(const QString& path)
    {
        // The folder as the run names it.
        const QString folder = trimSpaces(FolderPathOf(path));
        const QString name = FileNameOfPath(path);
        if (QFileInfo(QDir(folder).filePath(name)).isFile())
            m_taken.emplace(key(folder, name), m_local.detailsOf(folder, name));
    }

private:
    static QString key(const QString& folder, const QString& name)
    {
        return QDir::cleanPath(folder + QLatin1Char('/') + name);
    }

    LocalFileDetails m_local;
    std::map<QString, QStringList> m_taken;
};

// Runs the dump program for the extraction run, keeping the next files' dumps under way while
// the run waits for one (one more per spare core). The run still asks for the files one by one,
// in list order, and finds each file's dump at the path it named, so the rows are the window's.
// It also keeps what the program said about each file it could not read.
class BatchToolRunner : public ToolRunner
{
public:
    BatchToolRunner(QStringList paths, int ahead, AheadFileDetails& details)
        : m_paths(std::move(paths))
        , m_ahead(std::max(0, ahead))
        , m_details(details)
    { }
    ~BatchToolRunner() override { cancelAhead(); }

    int run(const QString& program, const QStringList& arguments) override
    {
        const QString path = inputOf(arguments);
        const int position = m_position++;
        Job job;
        if (!m_jobs.empty() && m_jobs.front().position == position && m_jobs.front().path == path) {
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        } else {
            // Not the file foreseen: drop what was started ahead and run this one as asked.
            cancelAhead();
            m_next = position + 1;
            job = Job { position, path, QString(), StartTool(program, arguments, true) };
        }
        startAhead(program, arguments);

        QByteArray errorOutput;
        const int code = WaitForTool(*job.process, &errorOutput);
        const QString dump = arguments.constLast();
        if (!job.dump.isEmpty() && QFile::exists(job.dump)) {
            QFile::remove(dump);
            QFile::rename(job.dump, dump);
        }
        if (code != 0)
            noteFailure(program, path, code, errorOutput);
        return code;
    }

    std::vector<std::pair<QString, QString>> failures; // path, message, in run order

private:
    struct Job
    {
        int position = -1;
        QString path;
        QString dump; // where it writes, when not where the run asked
        std::unique_ptr<QProcess> process;
    };

    static bool withPassword(const QStringList& arguments)
    {
        return arguments.size() > 1 && arguments.at(1) == QLatin1String("input_pw");
    }
    static QString inputOf(const QStringList& arguments)
    {
        const QString first = arguments.value(0);
        return withPassword(arguments) ? first.mid(2) : first;
    }

    // Starts the following files' dumps, each with the same arguments but its own input and
    // dump file.
    void startAhead(const QString& program, const QStringList& arguments)
    {
        if (m_ahead == 0 || !m_scratch.isValid())
            return;
        while (int(m_jobs.size()) < m_ahead && m_next < m_paths.size()) {
            const QString path = m_paths.at(m_next);
            QStringList ahead = arguments;
            ahead.first() = withPassword(arguments) ? QStringLiteral("A=") + path : path;
            const QString dump
                = m_scratch.filePath(QString::number(m_next) + QStringLiteral(".txt"));
            ahead.last() = dump;
            m_details.takeAhead(path);
            m_jobs.push_back(Job { m_next, path, dump, StartTool(program, ahead, true) });
            ++m_next;
        }
    }

    void cancelAhead()
    {
        for (Job& job : m_jobs) {
            job.process->kill();
            job.process->waitForFinished();
            QFile::remove(job.dump);
        }
        m_jobs.clear();
    }

    void noteFailure(
        const QString& program, const QString& path, int code, const QByteArray& errors)
    {
        QString message = QString::fromUtf8(errors).trimmed();
        if (code < 0 && message.isEmpty())
            message = QStringLiteral("%1 could not be started").arg(program);
        else if (message.isEmpty())
            message = QStringLiteral("exit code %1").arg(code);
        failures.push_back({ path, message.split(QLatin1Char('\n')).constFirst() });
    }

    QStringList m_paths;
    int m_ahead;
    AheadFileDetails& m_details;
    int m_position = 0;
    int m_next = 1;
    std::deque<Job> m_jobs;
    QTemporaryDir m_scratch;
};

QString whatFailed(int step)
{
    if (step < 140)
        return QStringLiteral("property selection");
    if (step < 240)
        return QStringLiteral("file details");
    if (step < 316)
        return QStringLiteral("metadata dump");
    if (step < 330)
        return QStringLiteral("PDF version");
    return QStringLiteral("extraction");
}

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// A line's text with its control characters made visible, so one failure stays on one line.
QString oneLine(const QString& text)
{
    return escapeControlCharacters(text);
}

QStringList collectInputs(const BatchOptions& options)
{
    const QString pattern = options.extension == QLatin1String("*")
        ? QStringLiteral("*.*")
        : QStringLiteral("*.") + options.extension;
    QStringList paths;
    EventPump pump = EventPump::never();
    for (const QString& path : options.paths) {
        if (QFileInfo(path).isDir())
            addFolderTree(
                path, pattern, [&](const QString& file) { paths.append(file); }, pump);
        else
            paths.append(path);
    }
    return paths;
}

// Shows files done, speed and time left on a terminal, at most ten times a second.
class ProgressLine
{
public:
    ProgressLine(std::FILE* stream, int total)
        : m_stream(stream)
        , m_total(total)
    {
#ifdef Q_OS_UNIX
        m_enabled = isatty(fileno(stream)) != 0;
#endif
        m_clock.start();
    }
    ~ProgressLine()
    {
        if (m_shown)
            std::fputs("\r\033[K", m_stream);
    }

    void fileDone()
    {
        ++m_done;
        if (!m_enabled
            || (m_lastShown >= 0 && m_clock.elapsed() - m_lastShown < 100 && m_done < m_total))
            return;
        m_lastShown = m_clock.elapsed();
        const double seconds = std::max(0.001, m_clock.elapsed() / 1000.0);
        const double rate = m_done / seconds;
        const int left = rate > 0 ? int((m_total - m_done) / rate + 0.5) : 0;
        std::fprintf(m_stream, "\r\033[K%d/%d files, %.0f files/s, %d:%02d left", m_done, m_total,
            rate, left / 60, left % 60);
        std::fflush(m_stream);
        m_shown = true;
    }

private:
    std::FILE* m_stream;
    int m_total;
    int m_done = 0;
    bool m_enabled = false;
    bool m_shown = false;
    qint64 m_lastShown = -1;
    QElapsedTimer m_clock;
};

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

bool writeWorkbook(const ResultsData& data, const QString& path, BatchPrompts& prompts)
{
    NoDesktop desktop;
    const QString folder = QFileInfo(path).absolutePath();
    XlsxSpreadsheet sheet(desktop, folder);
    Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
    if (!exportResults(data, sheet, steps, EventPump::never()))
        return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(sheet.path()).toStdString(),
        QFile::encodeName(path).toStdString(), error);
    if (error) {
        QFile::remove(sheet.path());
        prompts.reports.append(QString::fromStdString(error.message()));
        return false;
    }
    return true;
}
} // namespace

int runBatch(
    const BatchOptions& options, const QString& programFolder, std::FILE* out, std::FILE* err)
{
    QString password;
    if (!options.passwordFile.isEmpty()) {
        const std::optional<QString> read = readPassword(options.passwordFile, err);
        if (!read)
            return 2;
        password = *read;
    }

    // The run reads its columns from a settings store: give it one of its own that holds the
    // chosen properties, so the user's window settings are neither read nor changed.
    QTemporaryDir scratch;
    SettingsStore settings(scratch.filePath(QStringLiteral("batch.ini")));
    for (const Property& property : kPropertyCatalogue) {
        const bool wanted = options.properties.contains(QString::fromLatin1(property.header));
        settings.writeSetting(
            QString::fromLatin1(property.key), wanted ? QStringLiteral("1") : QStringLiteral("0"));
    }

    const QStringList paths = collectInputs(options);
    BatchPrompts prompts(password);
    NoPointer pointer;
    ResultsTable table;
    AheadFileDetails details;
    BatchToolRunner tool(paths, QThread::idealThreadCount() - 1, details);
    int exitCode = 0;
    {
        ProgressLine progress(err, int(paths.size()));
        ExtractionSetup setup { paths, table, settings, prompts, pointer,
            [&progress](int value) {
                if (value > 0)
                    progress.fileDone();
            },
            [&password] { return !password.isEmpty(); }, programFolder, details, tool };
        ExtractionRun run(std::move(setup));
        if (!paths.isEmpty())
            run.run();
        // One line per failure, file by file in list order.
        QHash<QString, int> order;
        for (int i = int(paths.size()) - 1; i >= 0; --i)
            order.insert(paths.at(i), i);
        std::vector<std::pair<int, QString>> lines;
        for (const RunFailure& failure : run.failures()) {
            const QString where
                = failure.path.isEmpty() ? QStringLiteral("folioscope") : failure.path;
            lines.emplace_back(order.value(failure.path, -1),
                QStringLiteral("%1: %2: %3").arg(where, whatFailed(failure.step), failure.message));
        }
        for (const auto& [path, message] : tool.failures)
            lines.emplace_back(
                order.value(path, -1), QStringLiteral("%1: metadata dump: %2").arg(path, message));
        std::stable_sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& line : lines)
            printLine(err, oneLine(line.second));
        if (!lines.empty())
            exitCode = 1;
    }

    const ResultsData& data = table.contents();
    prompts.reports.clear();
    try {
        if (!options.xlsxFile.isEmpty()) {
            if (!writeWorkbook(data, options.xlsxFile, prompts))
                throw Failure(
                    prompts.reports.value(0, QStringLiteral("the workbook could not be written"))
                        .section(QStringLiteral("\r\n"), 0, 0));
        } else if (!options.outputFile.isEmpty()) {
            WriteResultsFile(data, options.outputFile, EventPump::never());
        } else {
            const QByteArray text = renderFileLayout(data, EventPump::never());
            if (std::fwrite(text.constData(), 1, size_t(text.size()), out) != size_t(text.size())
                || std::fflush(out) != 0)
                throw Failure(QStringLiteral("standard output: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
    } catch (const std::exception& e) {
        const QString target = !options.xlsxFile.isEmpty() ? options.xlsxFile : options.outputFile;
        printLine(err,
            oneLine(QStringLiteral("%1: writing the results: %2")
                        .arg(target.isEmpty() ? QStringLiteral("folioscope") : target,
                            describeFailure(e))));
        return 1;
    }
    return exitCode;
}
