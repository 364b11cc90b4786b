#include "batch/BatchInputs.h"

#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/Failure.h"
#include "core/NativePath.h"
#include "inputs/AddFolder.h"
#include "inputs/WildcardPattern.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#if defined(Q_OS_WIN)
// The longest path the wide calls take, in UTF-8 (MinGW's PATH_MAX is the narrow calls' 260).
const RecordBounds kListBounds { 32767 * 3, qint64(1) << 30, true };
#elif defined(PATH_MAX)
const RecordBounds kListBounds { PATH_MAX, qint64(1) << 30, true };
#else
const RecordBounds kListBounds { 32767, qint64(1) << 30, true };
#endif

namespace
{
// Hands each path of a list file ("-": standard input) to `take` as soon as it has arrived: one a
// line (a CR before the line end dropped) or NUL-separated; empty entries are skipped. Throws
// Failure.
void readPathList(const QString& listPath, bool nulSeparated,
    const std::function<void(const QString&)>& take, int stop, const std::function<void()>& idle)
{
    const InputFile file(listPath);
    const auto takeEntry = [&](QByteArray entry, qint64) {
        if (!nulSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            take(pathFromNative(entry));
    };
    takeEntry(readRecords(file.descriptor(), nulSeparated ? '\0' : '\n', kListBounds, takeEntry,
                  stop, idle),
        0);
}
} // namespace

QStringList collectInputs(const BatchOptions& options, const SkipReport& skipped)
{
    QStringList paths;
    collectInputs(
        options, skipped, [&](const QString& path) { paths.append(path); }, {}, -1);
    return paths;
}

bool listsStream(const BatchOptions& options)
{
    return std::any_of(options.filesFrom.begin(), options.filesFrom.end(), [](const QString& list) {
        if (list == QLatin1String("-"))
            return true;
#ifdef Q_OS_UNIX
        struct stat status;
        return ::stat(nativePath(list).constData(), &status) == 0 && !S_ISREG(status.st_mode);
#else
        return false;
#endif
    });
}

void collectInputs(const BatchOptions& options, const SkipReport& skipped,
    const std::function<void(const QString& path)>& found, const std::function<void()>& listIdle,
    int stop)
{
    // One walk of each folder for every extension: the folder's files matching any of them, in
    // the walk's order.
    const bool everyFile = options.extensions.contains(QStringLiteral("*"));
    std::vector<WildcardPattern> patterns;
    for (const QString& extension : options.extensions)
        patterns.emplace_back(QStringLiteral("*.") + extension);
    const QString pattern = everyFile || patterns.size() != 1
        ? QStringLiteral("*.*")
        : QStringLiteral("*.") + options.extensions.constFirst();
    EventPump pump = EventPump::never();
    const auto wanted = [&](const QString& file) {
        if (everyFile || patterns.size() == 1)
            return true;
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        return std::any_of(patterns.begin(), patterns.end(),
            [&](const WildcardPattern& p) { return p.matches(name); });
    };
    // What the walk left out by its rules is said only of files the run would have taken.
    const SkipReport said = [&](const SkippedPath& path) {
        if (!path.leftOut || path.path.endsWith(QLatin1Char('/')) || wanted(path.path))
            skipped(path);
    };
    const auto take = [&](const QString& path) {
        if (kindOfPath(path) == PathKind::Folder)
            addFolderTree(
                path, pattern,
                [&](const QString& file) {
                    if (wanted(file))
                        found(file);
                },
                pump, said);
        else
            found(path);
    };
    for (const QString& path : options.paths)
        take(path);
    for (const QString& list : options.filesFrom) {
        try {
            readPathList(list, options.nulSeparated, take, stop, listIdle);
        } catch (const Failure& e) {
            throw ListFileFailure(list, describeFailure(e));
        }
    }
}
