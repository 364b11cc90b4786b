#include "batch/BatchInputs.h"

#include "core/ErrorReport.h"
#include "core/EventPump.h"
#include "core/Failure.h"
#include "core/NativePath.h"
#include "inputs/AddFolder.h"
#include "inputs/WildcardPattern.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
// Hands each path of a list file ("-": standard input) to `take`: one a line (a CR before the
// line end dropped) or NUL-separated; empty entries are skipped. Throws Failure.
void readPathList(
    const QString& listPath, bool nulSeparated, const std::function<void(const QString&)>& take)
{
    QFile file;
    if (listPath == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw Failure(file.errorString());
    } else {
#ifdef Q_OS_UNIX
        // By its bytes, as its name need not be text; a pipe (a shell's <(...)) is read as well.
        const int descriptor = ::open(nativePath(listPath).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            throw Failure(QString::fromLocal8Bit(std::strerror(errno)));
        if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            throw Failure(file.errorString());
        }
#else
        file.setFileName(listPath);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(file.errorString());
#endif
    }
    const auto takeEntry = [&](QByteArray entry) {
        if (!nulSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            take(pathFromNative(entry));
    };
    takeEntry(readRecords(file, nulSeparated ? '\0' : '\n', takeEntry));
}
} // namespace

QByteArray readRecords(
    QFile& file, char separator, const std::function<void(const QByteArray&)>& take)
{
    QByteArray pending;
    for (;;) {
        const QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw Failure(file.errorString());
            return pending;
        }
        pending += chunk;
        qsizetype start = 0;
        for (qsizetype end; (end = pending.indexOf(separator, start)) >= 0; start = end + 1)
            take(pending.mid(start, end - start));
        pending.remove(0, start);
    }
}

// The files to read: the paths of the command line, then those of the list file; folders are
// walked. Throws Failure when the list file cannot be read.
QStringList collectInputs(const BatchOptions& options, const SkipReport& skipped)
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
    QStringList paths;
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
                        paths.append(file);
                },
                pump, said);
        else
            paths.append(path);
    };
    for (const QString& path : options.paths)
        take(path);
    for (const QString& list : options.filesFrom) {
        try {
            readPathList(list, options.nulSeparated, take);
        } catch (const Failure& e) {
            throw ListFileFailure(list, describeFailure(e));
        }
    }
    return paths;
}
