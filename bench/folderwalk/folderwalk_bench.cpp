// Measures the folder walk of a large tree plus appending its rows to the input list shown in a
// view, against `find DIR -iname '*.pdf'` on the same tree.
//
//   folderwalk_bench [TREE]    (TREE is made when missing: 5,000 folders, 100,000 files)
#include "core/EventPump.h"
#include "inputs/AddFolder.h"
#include "inputs/InputList.h"
#include "inputs/PendingInputRows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QTreeView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// CPU time (user and system) in milliseconds: wall time on a busy machine says little.
qint64 cpuMilliseconds(int who)
{
    // Adds user and system time from getrusage for `who`, each truncated to whole milliseconds.
    // RUSAGE_CHILDREN only counts children that have been waited for, which is why findOnce reads
    // it after waitForFinished.
    rusage usage {};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// 50 top folders each with 99 subfolders give 50 + 4,950 = 5,000 folders. At 20 files each that is
// 100,000 files, of which 18 per folder (16 + 2), or 90,000, match *.pdf when case is folded.
constexpr int kTopFolders = 50;
constexpr int kSubfolders = 99; // 50 + 50 * 99 = 5,000 folders
constexpr int kFilesPerFolder = 20;

// Creates each file empty by opening it for writing; the QFile closes it when it goes out of
// scope.
void makeFiles(const QString& folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
        // 16 ".pdf", 2 ".PDF", 2 ".txt": the pattern must fold case and still skip some.
        const char* extension = i < 16 ? "pdf" : (i < 18 ? "PDF" : "txt");
        QFile file(
            QStringLiteral("%1/document %2.%3").arg(folder).arg(i).arg(QLatin1String(extension)));
        file.open(QIODevice::WriteOnly);
    }
}

// Lays out root/Project N, each holding its own files and 99 Part M subfolders.
void makeTree(const QString& root)
{
    for (int top = 0; top < kTopFolders; ++top) {
        const QString topFolder = QStringLiteral("%1/Project %2").arg(root).arg(top);
        makeFiles(topFolder);
        for (int sub = 0; sub < kSubfolders; ++sub)
            makeFiles(QStringLiteral("%1/Part %2").arg(topFolder).arg(sub));
    }
}

struct WalkResult
{
    qint64 milliseconds = 0;
    qint64 cpu = 0;
    int rows = 0;
    int eventRounds = 0;
    qint64 longestGap = 0; // the longest time the event loop did not run, in ms
};

// Clears the list so each round starts from zero rows. The zero-interval timer fires only when the
// event loop gets to run, and each firing records the time since the previous one, so longestGap
// is the longest stretch the walk held the loop.
WalkResult walkOnce(const QString& root, QTreeView& view, InputList& list)
{
    list.clear();
    WalkResult result;
    QElapsedTimer sinceEvents;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++result.eventRounds;
        result.longestGap = std::max(result.longestGap, sinceEvents.restart());
    });
    ticker.start(0);
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = cpuMilliseconds(RUSAGE_SELF);
    sinceEvents.start();
    {
        EventPump pump;
        PendingInputRows rows(list, pump);
        addFolderTree(
            root, QStringLiteral("*.pdf"), [&](const QString& path) { rows.add(path); }, pump);
    }
    // Scrolling to the end and processing events once makes the view lay out the last rows before
    // the clock is read.
    view.scrollToBottom();
    QCoreApplication::processEvents();
    result.milliseconds = clock.elapsed();
    result.cpu = cpuMilliseconds(RUSAGE_SELF) - cpuBefore;
    // The stretch from the last tick to the end counts as a gap too.
    result.longestGap = std::max(result.longestGap, sinceEvents.elapsed());
    result.rows = list.count();
    return result;
}

struct FindResult
{
    qint64 milliseconds = 0;
    qint64 cpu = 0;
    int lines = 0;
};

// Counts matching paths by newlines in find's output. Its CPU time is the change in the waited-for
// children's usage.
FindResult findOnce(const QString& root)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = cpuMilliseconds(RUSAGE_CHILDREN);
    QProcess find;
    find.start(QStringLiteral("find"), { root, QStringLiteral("-iname"), QStringLiteral("*.pdf") });
    find.waitForFinished(-1);
    const QByteArray out = find.readAllStandardOutput();
    return { clock.elapsed(), cpuMilliseconds(RUSAGE_CHILDREN) - cpuBefore, int(out.count('\n')) };
}

// With the 7 rounds, index 3 is the fourth smallest value.
template <typename T> qint64 median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::temp().filePath(QStringLiteral("folderwalk-bench-tree"));
    // The tree is only built when the folder is missing; an existing folder is used as it is.
    if (!QDir(root).exists()) {
        std::printf("making the tree in %s ...\n", qPrintable(root));
        makeTree(root);
    }

    InputList list;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&list);
    view.resize(480, 200);
    view.show();

    constexpr int kRounds = 7;
    // This first, untimed find fills the directory cache, so round 1 of the walk does not pay for
    // cold reads.
    findOnce(root); // warm the cache
    std::vector<qint64> walkTimes, findTimes, walkCpu, findCpu;
    WalkResult walk;
    FindResult find;
    for (int i = 0; i < kRounds; ++i) {
        walk = walkOnce(root, view, list);
        find = findOnce(root);
        walkTimes.push_back(walk.milliseconds);
        findTimes.push_back(find.milliseconds);
        walkCpu.push_back(walk.cpu);
        findCpu.push_back(find.cpu);
        std::printf("round %d: walk %lld ms, cpu %lld ms (%d rows, events ran %d times, longest "
                    "gap %lld ms); find %lld ms, cpu %lld ms (%d lines)\n",
            i + 1, qint64(walk.milliseconds), qint64(walk.cpu), walk.rows, walk.eventRounds,
            qint64(walk.longestGap), qint64(find.milliseconds), qint64(find.cpu), find.lines);
    }
    // The ratio prints as 0.0 when find took 0 ms, avoiding a division by zero.
    const auto report = [](const char* what, qint64 walkMs, qint64 findMs) {
        std::printf("median %s: walk + rows %lld ms, find %lld ms, ratio %.2f\n", what,
            qint64(walkMs), qint64(findMs), findMs > 0 ? double(walkMs) / double(findMs) : 0.0);
    };
    report("wall", median(walkTimes), median(findTimes));
    report("cpu", median(walkCpu), median(findCpu));
    // Exit status 1 when the last round's row count differs from find's line count; the .PDF files
    // must be matched and the .txt files skipped.
    return walk.rows == find.lines ? 0 : 1;
}
