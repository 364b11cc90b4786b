#pragma once

#include "core/ErrorReport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// What a run found for one file of its list: the file's cells and what failed.
struct FileRecord
{
    int position = -1; // in the run's list, from 0
    // "Filename" first (the path as listed, its bytes that are not text shown as \xNN), then one
    // cell per chosen property, in the order of the run's headers; a cell no source filled is
    // empty.
    QStringList cells;
    // The same cells as the values read, for outputs that keep them exact: the path as the file
    // system holds it (see core/NativePath.h); null where no source gave a value; otherwise the
    // text as read (from another dump program's dump, its references to control characters, such
    // as "&#9;", resolved), and for a file date the QDateTime itself.
    QVariantList values;
    // The file's failed steps, in the order they failed; each names the file and what was being
    // done.
    std::vector<FailedStep> failures;
    // Why the metadata dump program could not read the file; empty when it could.
    QString unread;
    // The reason is the run's, the same for every file (no folder for the dumps): outputs say it
    // once for the run rather than with each file.
    bool unreadOfTheRun = false;
    // The dump program could not read the file because it needs a password the run lacks.
    bool needsPassword = false;

    // The file's path as the file system holds it, for reading.
    QString path() const
    {
        return values.isEmpty() ? cells.constFirst() : values.constFirst().toString();
    }
    // The path as shown.
    const QString& pathShown() const { return cells.constFirst(); }
};

// How a run ended.
struct RunEnd
{
    int files = 0; // in the list
    int done = 0; // handed to the sink
    bool stopped = false; // by stop() or by a sink that could take no more
};

// Where a run's records go, in list order, each as soon as its file and every file before it are
// done. The window's results table is one sink, the batch mode's outputs others.
class RecordSink
{
public:
    virtual ~RecordSink() = default;

    // Before the first record: the run's column headers ("Filename" first) and its files.
    virtual void begin(const QStringList& headers, int files) = 0;
    // False when records can go nowhere any more: the run then ends.
    virtual bool take(FileRecord record) = 0;
    virtual void end(const RunEnd& end) = 0;
};
