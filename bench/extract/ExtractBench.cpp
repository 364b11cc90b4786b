// Times the extraction run over generated PDFs spread over folders, with a dump program given on
// the command line (the stand-in by default), and once more with no program at all, so the run's
// own cost per file shows apart from the program's. The file details are read by the file
// details helper, as in the program, or with `--details in-process` in the benchmark's own process,
// as before the helper; their share is shown too.
#include "core/Pointer.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "extract/DetailsHelper.h"
#include "extract/ExtractionRun.h"
#include "extract/LocalFileDetails.h"
#include "extract/ResultColumns.h"
#include "extract/ResultsTable.h"
#include "extract/ToolCommand.h"
#include "extract/ToolRunner.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
class QuietPrompts : public Prompts
{
public:
    int warnings = 0;
    void notify(const QString&) override { }
    void warn(const QString&, const QString& text) override
    {
        if (++warnings <= 3)
            std::fprintf(stderr, "report: %s\n", qPrintable(text.section("\r\n", 0, 0)));
    }
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    std::optional<QString> askPassword(const QString&, const QString&) override { return {}; }
};

class PlainPointer : public Pointer
{
public:
    void setKind(PointerKind kind) override { m_kind = kind; }
    PointerKind kind() const override { return m_kind; }

private:
    PointerKind m_kind = PointerKind::Default;
};

// Adds up the time spent inside the dump program's runs.
class TimedTool : public ToolRunner
{
public:
    TimedTool(const QString& programFolder, bool start)
        : m_process(toolProgram(programFolder))
        , m_start(start)
    { }
    qint64 nanoseconds = 0;
    ToolResult run(const ToolRequest& request) override
    {
        if (!m_start)
            return {};
        QElapsedTimer timer;
        timer.start();
        const ToolResult result = m_process.run(request);
        nanoseconds += timer.nsecsElapsed();
        return result;
    }

private:
    ProcessToolRunner m_process;
    bool m_start;
};

QStringList makePdfs(const QString& root, int files, int folders)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Benchmark document"));
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString("Folioscope"));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    const QByteArray bytes(
        reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));

    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/folder%2").arg(root).arg(i % folders);
        QDir().mkpath(folder);
        const QString path
            = QStringLiteral("%1/Document %2.pdf").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        paths.append(path);
    }
    return paths;
}

struct Timing
{
    double totalMs;
    double toolMs;
    double detailsMs;
    int failures;
};

Timing timeRun(const QStringList& paths, const QString& programFolder, bool startTool,
    const QString& ini, bool inProcessDetails)
{
    ResultsTable table;
    SettingsStore settings(ini);
    const StoredColumns columns(settings);
    QuietPrompts prompts;
    PlainPointer pointer;
    DetailsHelper helper(QStringLiteral(BENCH_DETAILS_HELPER));
    qint64 detailsNs = 0;
    LocalFileDetails details([&](const QString& path) {
        QElapsedTimer timer;
        timer.start();
        const DocumentInfo info
            = inProcessDetails ? readDocumentInfo(path) : helper.readDocumentInfo(path);
        detailsNs += timer.nsecsElapsed();
        return info;
    });
    TimedTool tool(programFolder, startTool);
    ExtractionRun run({ paths, table, columns, showReports(prompts, "Form1.PushButton3_Click"),
        [](const QString&) {}, pointer, [](int) {}, {}, details, tool });
    QElapsedTimer timer;
    timer.start();
    run.run();
    const double total = double(timer.nsecsElapsed()) / 1e6;
    return { total, double(tool.nanoseconds) / 1e6, double(detailsNs) / 1e6,
        int(run.failures().size()) };
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString toolPath = QStringLiteral(BENCH_TOOL);
    int files = 1000;
    int folders = 10;
    bool inProcessDetails = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--tool"))
            toolPath = QFileInfo(args.at(i + 1)).absoluteFilePath();
        else if (args.at(i) == QLatin1String("--files"))
            files = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--details"))
            inProcessDetails = args.at(i + 1) == QLatin1String("in-process");
        else if (args.at(i) == QLatin1String("--folders"))
            folders = args.at(i + 1).toInt();
    }
    QTemporaryDir temp;
    const QString programFolder = temp.filePath(QStringLiteral("program"));
    QDir().mkpath(programFolder);
    QFile::link(toolPath, programFolder + QStringLiteral("/pdftk"));
    const QStringList paths = makePdfs(temp.filePath(QStringLiteral("docs")), files, folders);
    const QString ini = temp.filePath(QStringLiteral("settings.ini"));

    std::printf("%d files in %d folders, dump program %s\n", files, folders, qPrintable(toolPath));
    timeRun(paths, programFolder, true, ini, inProcessDetails); // warm the file system caches
    const Timing withTool = timeRun(paths, programFolder, true, ini, inProcessDetails);
    const Timing alone = timeRun(paths, programFolder, false, ini, inProcessDetails);
    const double n = files;
    std::printf("with the program:  %8.3f ms per file (program %.3f ms, run's own %.3f ms, of "
                "which file details %.3f ms)\n",
        withTool.totalMs / n, withTool.toolMs / n, (withTool.totalMs - withTool.toolMs) / n,
        withTool.detailsMs / n);
    std::printf("without a program: %8.3f ms per file (file details %.3f ms)\n", alone.totalMs / n,
        alone.detailsMs / n);
    if (withTool.failures + alone.failures > 0)
        std::printf("failures reported: %d\n", withTool.failures + alone.failures);
    return 0;
}
