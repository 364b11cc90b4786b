// The window's extraction against the batch mode's, paired on the same files: the real
// ExtractionRun with the window's results table (shown in a view, offscreen) and its sink, and
// `folioscope --batch --format jsonl` over the same list, in alternate rounds. Prints the time per
// file of each, their ratio, and the memory this process holds after the window's run.
//
//     extract_bench [--list FILE] [--files N] [--rounds R]
//
// --list names real PDFs, one path a line; without it N generated PDFs are used (default 1000).
#include "app/TableSink.h"
#include "core/Pointer.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "extract/ExtractionRun.h"
#include "extract/FileReader.h"
#include "extract/ResultColumns.h"
#include "extract/ResultsTable.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// Answers every prompt without a person: notifications and warnings are dropped, yes/no questions
// get false, and text or password questions get no answer.
class QuietPrompts : public Prompts
{
public:
    void notify(const QString&) override { }
    void notify(const QString&, const QString&) override { }
    void warn(const QString&, const QString&) override { }
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    std::optional<QString> askPassword(const QString&, const QString&) override { return {}; }
};

// Keeps whatever pointer kind it is given and returns it, starting from Default, so the sink can
// set and restore a cursor with no screen behind it.
class PlainPointer : public Pointer
{
public:
    void setKind(PointerKind kind) override { m_kind = kind; }
    PointerKind kind() const override { return m_kind; }

private:
    PointerKind m_kind = PointerKind::Default;
};

// Builds one small PDF in memory with qpdf (an empty document whose trailer /Info holds a Title)
// and writes the same bytes to `files` paths spread over ten folders by i % 10. For example, i =
// 23 goes to folder3/Document 23.pdf.
QStringList makePdfs(const QString& root, int files)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Benchmark document"));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    QPDFWriter writer(pdf);
    // With memory output, write() fills a buffer that is read back below, so the document is built
    // once however many files are written.
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    const QByteArray bytes(
        reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/folder%2").arg(root).arg(i % 10);
        QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/Document %2.pdf").arg(folder).arg(i);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        paths.append(path);
    }
    return paths;
}

// Returns the number after a field such as "VmRSS:" in /proc/self/status, which the kernel gives
// in kB. The line "VmRSS:\t  123456 kB" is trimmed to "123456 kB" and split on the space, giving
// 123456. It returns -1 when the file cannot be opened or the field is absent.
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').constFirst().toLong();
    return -1;
}

// Sets up what the window's extraction needs (settings from the ini, stored columns, a reader with
// one worker per ideal thread and at least one, and a TableSink writing into the shared table),
// then returns the milliseconds from building the reader until run() returns.
double windowRun(const QStringList& paths, const QString& ini, ResultsTable& table)
{
    SettingsStore settings(ini);
    const StoredColumns columns(settings);
    QuietPrompts prompts;
    PlainPointer pointer;
    QElapsedTimer timer;
    // The timer starts after the settings and columns are read, so loading them is not counted.
    timer.start();
    FileReader reader(QStringLiteral(BENCH_BIN), paths, std::max(1, QThread::idealThreadCount()),
        ProcessLimits::withTimeoutSeconds(30));
    TableSink sink(
        table, pointer, prompts, QStringLiteral("Form1.PushButton3_Click"), [](int, int) {});
    ExtractionRun run({ paths, columns, showReports(prompts, QStringLiteral("bench")), {},
        reader.details(), reader.tool(), sink });
    run.run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Times the batch binary over the same list from process start to exit. Its output and errors go
// to the null device, so no pipe is read during the run, and the wait has no time limit.
double batchRun(const QString& list)
{
    QProcess batch;
    batch.setStandardOutputFile(QProcess::nullDevice());
    batch.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    batch.start(QStringLiteral(BENCH_BIN "/folioscope"),
        { QStringLiteral("--batch"), QStringLiteral("--format"), QStringLiteral("jsonl"),
            QStringLiteral("--files-from"), list });
    batch.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes a copy, sorts it, and returns the element at size / 2: the middle of 3 rounds, or the
// upper of the two middle values for an even count.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the view be shown with no display, unless the caller has chosen
    // a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString list;
    int files = 1000;
    int rounds = 3;
    const QStringList args = app.arguments();
    // Options are read in name/value pairs, so an unpaired last argument is ignored. --rounds is
    // held to at least 1 so median always has a value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--list"))
            list = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--files"))
            files = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, args.at(i + 1).toInt());
    }
    // Holds the generated PDFs, their list and the settings file, and is removed when main
    // returns.
    QTemporaryDir temp;
    QStringList paths;
    if (list.isEmpty()) {
        // Generated paths are also written to a list file, one per line, so the batch run reads
        // exactly the same set.
        paths = makePdfs(temp.filePath(QStringLiteral("docs")), files);
        list = temp.filePath(QStringLiteral("files.list"));
        QFile out(list);
        if (out.open(QIODevice::WriteOnly))
            out.write(paths.join(QLatin1Char('\n')).toUtf8() + '\n');
    } else {
        QFile in(list);
        if (!in.open(QIODevice::ReadOnly))
            return std::fprintf(stderr, "cannot read %s\n", qPrintable(list)), 2;
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.isEmpty())
                paths.append(QString::fromUtf8(line));
    }
    // The same ini path is reused by every window round.
    const QString ini = temp.filePath(QStringLiteral("settings.ini"));
    const double n = double(paths.size());
    std::printf("%lld files, %d rounds, %d cores\n", qlonglong(paths.size()), rounds,
        QThread::idealThreadCount());

    // The window's view of the table, as the window shows it.
    ResultsTable table;
    // The table has a real view attached, so row insertion also pays for view updates; setting
    // BENCH_NO_VIEW keeps the view hidden.
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&table);
    view.resize(520, 240);
    if (qEnvironmentVariableIsEmpty("BENCH_NO_VIEW"))
        view.show();
    std::vector<double> window;
    std::vector<double> batch;
    // Each round runs the window once and then the batch once, so a change in cache or load during
    // the benchmark affects both sides.
    for (int round = 0; round < rounds; ++round) {
        window.push_back(windowRun(paths, ini, table) / n);
        batch.push_back(batchRun(list) / n);
        std::printf("round %d: window %.3f ms per file, batch %.3f ms per file\n", round + 1,
            window.back(), batch.back());
    }
    const double w = median(window);
    const double b = median(batch);
    // A ratio above 1 means the window spends more time per file than the batch run.
    std::printf("median: window %.3f ms per file, batch %.3f ms per file, window/batch %.2f\n", w,
        b, w / b);
    // kB / 1024 is integer division, so the MB figures are truncated.
    std::printf("window process after its runs (%d rows shown): %ld MB resident, %ld MB peak\n",
        table.rowCount(), statusKb("VmRSS:") / 1024, statusKb("VmHWM:") / 1024);
    return 0;
}
