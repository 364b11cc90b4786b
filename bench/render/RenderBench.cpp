// Times the results outputs on a large table: the text file layout against writing the same
// bytes with one fwrite, and the spreadsheet export into a real .xlsx. Peak memory is the rise
// of the resident set's high-water mark over what the table itself takes.
#include "core/Desktop.h"
#include "core/ErrorReport.h"
#include "output/ResultsExport.h"
#include "output/ResultsText.h"
#include "output/XlsxSpreadsheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Like the window's prompts, but warnings go to stderr so a failed export shows up; questions are
// refused.
class SilentPrompts : public Prompts
{
public:
    void notify(const QString&) override { }
    void notify(const QString&, const QString&) override { }
    void warn(const QString&, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    std::optional<QString> askPassword(const QString&, const QString&) override { return {}; }
};

// Reports every URL as opened without opening it and drops clipboard text.
class NoDesktop : public Desktop
{
public:
    bool openUrl(const QUrl&) override { return true; }
    void setClipboardText(const QString&) override { }
};

// Looks for the field with a colon appended. std::stol skips the leading whitespace and stops at "
// kB", so "VmHWM:   310000 kB" gives 310000. It returns -1 when no line matches.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Measure
{
    double seconds;
    double peakMb;
    double cpuSeconds; // user and system time, less disturbed by other busy processes
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds
        = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The resident size is read before the peak is reset. So peakMb is the high-water mark after the
// work minus the resident size before it: 250,000 kB before and a 310,000 kB peak give 58.6 MB.
Measure measureOnce(const std::function<void()>& work)
{
    const long base = statusKb("VmRSS");
    resetPeak();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return { seconds, double(statusKb("VmHWM") - base) / 1024.0, cpuSeconds() - cpuBefore };
}

// The best of a few runs, so a first run's page faults and cache misses do not count.
Measure measure(const std::function<void()>& work, int runs = 5)
{
    // Time and CPU keep the smallest value over the runs, while peak memory keeps the largest, so
    // memory is reported at its worst.
    Measure best { 1e9, 0, 1e9 };
    for (int i = 0; i < runs; ++i) {
        const Measure one = measureOnce(work);
        best.seconds = std::min(best.seconds, one.seconds);
        best.peakMb = std::max(best.peakMb, one.peakMb);
        best.cpuSeconds = std::min(best.cpuSeconds, one.cpuSeconds);
    }
    return best;
}

// Pads the stem with i % spread 'x's before the number, so cell widths vary: varied("Jane Doe ",
// 7, 5) gives "Jane Doe xx7".
QString varied(const char* stem, int i, int spread)
{
    return QString::fromLatin1(stem) + QString(i % spread, QLatin1Char('x')) + QString::number(i);
}

// Fills twelve cells per row to match the twelve headers; every tenth row (i % 10 == 9) is left
// unticked.
ResultsData makeTable(int rows)
{
    ResultsData data;
    data.headers
        = QStringList { "Filename", "Title", "Author", "Subject", "Keywords", "Date Modified",
              "Date Created", "Date Accessed", "Producer", "Creator", "Pages", "PDF Version" };
    data.rows.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        ResultRow row;
        row.ticked = i % 10 != 9;
        row.cells = QStringList { varied("/home/user/Documents/archive/2023/reports/report-", i, 20)
                + ".pdf",
            varied("Quarterly report on ", i, 15), varied("Jane Doe ", i, 5),
            varied("Regional sales figures ", i, 12), varied("sales, figures, region ", i, 10),
            "12/03/2024 14:2" + QString::number(i % 10),
            "11/03/2024 09:1" + QString::number(i % 10),
            "13/03/2024 08:0" + QString::number(i % 10), "Producer 1.2." + QString::number(i % 7),
            varied("Writer ", i, 6), QString::number(1 + i % 400), "1." + QString::number(i % 8) };
        data.rows.push_back(std::move(row));
    }
    return data;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Row count from the first argument; the second, if given, is the parent folder for the
    // scratch directory.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir scratch(
        argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/render-bench-XXXXXX" : QString());
    const ResultsData data = makeTable(rows);
    std::printf("table: %d rows x %d columns, resident %.1f MB\n", rows, data.columnCount(),
        double(statusKb("VmRSS")) / 1024.0);

    const QString textPath = scratch.filePath("results.txt");
    const Measure text = measure([&] { WriteResultsFile(data, textPath); });
    const double textMb = double(QFileInfo(textPath).size()) / 1048576.0;
    std::printf("text file:  %.3f s (cpu %.3f s), peak +%.1f MB, %.1f MB written\n", text.seconds,
        text.cpuSeconds, text.peakMb, textMb);

    // The layout is rendered once, outside any timing, so the fwrite runs measure only the write.
    const QByteArray bytes = renderFileLayout(data);
    const QByteArray rawPath = QFile::encodeName(scratch.filePath("fwrite.txt"));
    // With sync set, fsync runs before close, so the synced figure includes flushing the data to
    // disk.
    const auto writeOnce = [&](bool sync) {
        FILE* file = std::fopen(rawPath.constData(), "wb");
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        std::fflush(file);
        if (sync)
            fsync(fileno(file));
        std::fclose(file);
    };
    const Measure plain = measure([&] { writeOnce(false); });
    const Measure synced = measure([&] { writeOnce(true); });
    std::printf("one fwrite: %.3f s (cpu %.3f s), with fsync %.3f s\n", plain.seconds,
        plain.cpuSeconds, synced.seconds);
    std::printf(
        "text file / fwrite: %.2f (the save syncs before it renames: / fwrite+fsync %.2f)\n",
        text.seconds / plain.seconds, text.seconds / synced.seconds);

    NoDesktop desktop;
    SilentPrompts prompts;
    QString workbook;
    // Only two runs here; each builds a new spreadsheet in the scratch folder, and the last one's
    // path gives the file size.
    const Measure sheet = measure(
        [&] {
            XlsxSpreadsheet spreadsheet(desktop, scratch.path());
            Steps steps(prompts, QStringLiteral("render_bench"));
            exportResults(data, spreadsheet, steps);
            workbook = spreadsheet.path();
        },
        2);
    std::printf("workbook:   %.3f s (cpu %.3f s), peak +%.1f MB, %.1f MB file\n", sheet.seconds,
        sheet.cpuSeconds, sheet.peakMb, double(QFileInfo(workbook).size()) / 1048576.0);
    // Peak memory per MB of text output, for the text save and for the workbook.
    std::printf("peak / text size: text file %.2f, workbook %.2f\n", text.peakMb / textMb,
        sheet.peakMb / textMb);
    return 0;
}
