#pragma once

#include "batch/BatchOptions.h"
#include "batch/InputLines.h"
#include "core/Failure.h"
#include "inputs/DirectoryReader.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

// The files a batch run reads: the paths of the command line, then those of the list files
// (--files-from), folders walked for the files of the chosen extensions.

// A list file of --files-from that could not be read.
class ListFileFailure : public Failure
{
public:
    ListFileFailure(const QString& list, const QString& message)
        : Failure(message)
        , m_list(list)
    { }
    const QString& list() const { return m_list; }

private:
    QString m_list;
};

// A list of files: a line at most the system's limit for a path, the whole at most 1 GiB.
extern const RecordBounds kListBounds;

// The files to read: the paths of the command line, then those of the list files in turn; folders
// are walked for the files of any of the extensions. Throws Failure when a list file cannot be
// read, naming it.
QStringList collectInputs(const BatchOptions& options, const SkipReport& skipped);

// The same, each file handed to `found` as soon as it is known; `listIdle` is called whenever a
// list file has handed over paths and waits for more (see readRecords). Throws ReadingStopped when
// `stop` becomes readable while a list is read.
void collectInputs(const BatchOptions& options, const SkipReport& skipped,
    const std::function<void(const QString& path)>& found, const std::function<void()>& listIdle,
    int stop);

// True when a list file of --files-from streams (standard input, a pipe): its paths are read while
// the files named first are.
bool listsStream(const BatchOptions& options);
