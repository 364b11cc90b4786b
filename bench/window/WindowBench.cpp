// The window as a user drives it, against the batch mode on the same files: the real MainWindow
// (offscreen unless QT_QPA_PLATFORM says otherwise) runs "3. Start Extracting" over the list, and
// `folioscope --batch --format jsonl` reads it too, in alternate rounds. Prints per file the time
// of each and their ratio; during the window's runs, the longest and the median wait of the
// window's event loop (how long a click would wait for an answer); the time a header click takes to
// sort every row by a text, a number and a date column; and the memory the process holds idle,
// after a run, and after "Clear Results" and "Clear List".
//
//     window_bench [--list FILE] [--files N] [--rounds R] [--rows N]
//
// --list names real PDFs, one path a line; without it N generated PDFs are used (default 1000).
// --rows N skips the runs: the table gets N made-up rows of the default columns, for the sort and
// the memory alone.
#include "app/MainWindow.h"
#include "app/ResultsTable.h"
#include "app/Services.h"
#include "core/Desktop.h"
#include "core/FileDialogs.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "inputs/InputList.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
// Times every event it delivers, so the bench can say which kept the window busiest.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Slow
    {
        double ms;
        QByteArray what;
    };
    std::vector<Slow> slowest; // the longest few, longest first

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (++m_depth > 1) {
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        QElapsedTimer timer;
        timer.start();
        const int type = event->type();
        const QByteArray who = receiver->metaObject()->className();
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (slowest.size() < 5 || ms > slowest.back().ms) {
            slowest.push_back({ ms, "event " + QByteArray::number(type) + " to " + who });
            std::sort(slowest.begin(), slowest.end(),
                [](const Slow& a, const Slow& b) { return a.ms > b.ms; });
            if (slowest.size() > 5)
                slowest.pop_back();
        }
        return done;
    }

private:
    int m_depth = 0;
};

// Says yes to every question (so "Clear Results" clears) and shows nothing.
class YesPrompts : public Prompts
{
public:
    void notify(const QString&) override { }
    void notify(const QString&, const QString&) override { }
    void warn(const QString&, const QString&) override { }
    bool askYesNo(const QString&) override { return true; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    std::optional<QString> askPassword(const QString&, const QString&) override { return {}; }
};

class NoDialogs : public FileDialogs
{
public:
    QStringList openFiles(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString browseFolder(const QString&) override { return {}; }
};

class NoDesktop : public Desktop
{
public:
    bool openUrl(const QUrl&) override { return true; }
    void setClipboardText(const QString&) override { }
};

QStringList makePdfs(const QString& root, int files)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Benchmark document"));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    const QByteArray bytes(
        reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/folder%2").arg(root).arg(i % 100);
        QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/Document %2.pdf").arg(folder).arg(i);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        paths.append(path);
    }
    return paths;
}

long residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong() / 1024;
    return -1;
}

// CPU seconds the calling thread (the window's) has used.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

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

struct WindowRound
{
    double ms = 0;
    double worstWait = 0;
    double worstAt = 0; // ms into the run
    double medianWait = 0;
    double windowCpu = 0; // seconds the window's thread worked during the run
};

// One run from the window, with a 5 ms ticker on its event loop: a tick late by d ms means a click
// at that moment would have waited d ms.
WindowRound windowRun(MainWindow& window)
{
    std::vector<double> waits;
    QElapsedTimer sinceTick;
    QElapsedTimer timer;
    double worst = 0;
    double worstAt = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid()) {
            waits.push_back(std::max(0.0, double(sinceTick.nsecsElapsed()) / 1e6 - 5.0));
            if (waits.back() > worst) {
                worst = waits.back();
                worstAt = double(timer.nsecsElapsed()) / 1e6;
            }
        }
        sinceTick.start();
    });
    ticker.start(5);
    timer.start();
    const double cpuBefore = threadCpuSeconds();
    window.PushButton3_Click();
    window.waitForRun(24 * 3600 * 1000);
    WindowRound round;
    round.ms = double(timer.nsecsElapsed()) / 1e6;
    round.worstAt = worstAt;
    round.windowCpu = threadCpuSeconds() - cpuBefore;
    ticker.stop();
    std::sort(waits.begin(), waits.end());
    if (!waits.empty()) {
        round.worstWait = waits.back();
        round.medianWait = waits.at(waits.size() / 2);
    }
    return round;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QString list;
    int files = 1000;
    int rounds = 3;
    int madeRows = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--list"))
            list = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--files"))
            files = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--rows"))
            madeRows = args.at(i + 1).toInt();
    }
    QTemporaryDir temp;
    if (madeRows > 0)
        files = 0;
    QStringList paths;
    if (madeRows > 0) {
        // No files: the rows are made up below.
    } else if (list.isEmpty()) {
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
    const double n = double(std::max<qsizetype>(1, paths.size()));
    std::printf("%lld files, %d rounds\n", qlonglong(paths.size()), rounds);

    YesPrompts prompts;
    NoDialogs dialogs;
    NoDesktop desktop;
    SettingsStore settings(temp.filePath(QStringLiteral("settings.ini")));
    settings.writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("1"));
    Services services { prompts, dialogs, desktop, settings, QStringLiteral(BENCH_BIN),
        [] { return 0.5; }, {} };
    MainWindow window(services);
    window.startUp();
    window.resize(1600, 1000);
    window.show();
    QCoreApplication::processEvents();
    const long idle = residentMb();
    window.inputList().append(paths);

    if (madeRows > 0) {
        rounds = 0;
        const QStringList headers { "Filename", "PDF Version", "Producer", "Creator", "Title",
            "Author", "Subject", "Keywords", "Number Of Pages", "Date Modified", "Date Created",
            "Date Accessed" };
        window.resultsTable().setHeaders(headers);
        std::vector<ResultRow> rows;
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
        const QLocale locale;
        for (int i = 0; i < madeRows; ++i) {
            const QDateTime modified = start.addSecs(qint64(i) * 7919 % 100000000);
            const QString date = locale.toString(modified, QLocale::ShortFormat);
            const QString pages = QString::number(i * 31 % 997);
            rows.push_back(
                { { QStringLiteral("/data/folder%1/Document %2.pdf").arg(i % 100).arg(i), "PDF-1.5",
                      QStringLiteral("pdfTeX-1.40.%1").arg(i % 25), "LaTeX with hyperref",
                      QStringLiteral("Title %1").arg(i * 7 % madeRows),
                      QStringLiteral("Author %1").arg(i % 300), {}, {}, pages, date, date, date },
                    true,
                    { QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant(), pages.toLongLong(), modified, modified, modified },
                    {} });
        }
        window.resultsTable().appendRows(std::move(rows), {});
        QCoreApplication::processEvents();
    }
    std::vector<double> windowMs;
    std::vector<double> batchMs;
    double worstWait = 0;
    std::vector<double> medianWaits;
    for (int round = 0; round < rounds; ++round) {
        const WindowRound w = windowRun(window);
        windowMs.push_back(w.ms / n);
        worstWait = std::max(worstWait, w.worstWait);
        medianWaits.push_back(w.medianWait);
        batchMs.push_back(batchRun(list) / n);
        std::printf("round %d: window %.3f ms per file (waits: worst %.1f ms at %.0f of %.0f ms, "
                    "median %.2f ms; the window's thread busy %.0f%% of it), batch %.3f ms per "
                    "file\n",
            round + 1, windowMs.back(), w.worstWait, w.worstAt, w.ms, w.medianWait,
            100.0 * w.windowCpu * 1000.0 / w.ms, batchMs.back());
    }
    if (rounds > 0) {
        const double w = median(windowMs);
        const double b = median(batchMs);
        std::printf("median: window %.3f ms per file, batch %.3f ms per file, window/batch %.2f\n",
            w, b, w / b);
        std::printf("window's event loop during the runs: worst wait %.1f ms, median %.2f ms\n",
            worstWait, median(medianWaits));
        for (const TimedApplication::Slow& slow : app.slowest)
            std::printf(
                "  one of the longest events: %.1f ms, %s\n", slow.ms, slow.what.constData());
    }

    // A header click sorts every row; the click after the second goes back to the list's order.
    QHeaderView* header = window.ListView2->header();
    for (const QString& name : { QStringLiteral("Filename"), QStringLiteral("Number Of Pages"),
             QStringLiteral("Date Modified") }) {
        const int column = window.resultsTable().contents().headers.indexOf(name);
        if (column < 0)
            continue;
        for (const char* order : { "ascending", "descending" }) {
            QElapsedTimer timer;
            timer.start();
            Q_EMIT header->sectionClicked(column);
            QCoreApplication::processEvents();
            std::printf("sort of %d rows by %s, %s: %.0f ms\n", window.resultsTable().rowCount(),
                qPrintable(name), order, double(timer.nsecsElapsed()) / 1e6);
        }
        Q_EMIT header->sectionClicked(column);
    }

    const long afterRun = residentMb();
    window.PushButton5_Click();
    QCoreApplication::processEvents();
    const long afterClear = residentMb();
    window.PushButton8_Click();
    QCoreApplication::processEvents();
    const long afterClearList = residentMb();
    std::printf("resident memory: idle %ld MB, after the runs %ld MB, after Clear Results %ld MB, "
                "after Clear List %ld MB\n",
        idle, afterRun, afterClear, afterClearList);
    return 0;
}
