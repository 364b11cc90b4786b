#pragma once

#include "batch/InputLines.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// The files an earlier jsonl run holds rows for (--skip-done), so that a stopped run can go on
// where it stopped. A row counts when its line is whole (a line end follows it) and one JSON
// object with a "path"; a row that says the file could not be read counts as well. A row is the
// file's whose name's bytes its "path_bytes" holds (base64), or, without one, whose name is the
// very text of its "path": matched by the bytes of a name, never by how it is shown.
class DoneRows
{
public:
    // A row is at most 16 MiB long.
    static const RecordBounds kBounds;

    // Reads the rows of the file; a file that does not exist holds none. Throws Failure when it
    // cannot be read or a line is longer than a row may be, ReadingStopped when `stop` (a
    // descriptor, -1 for none) becomes readable first.
    explicit DoneRows(const QString& jsonlFile, int stop = -1);

    bool holds(const QString& path) const;
    // How many bytes the whole lines take: the rest is the line a stopped run was cut off in.
    qint64 wholeLinesSize() const { return m_wholeLinesSize; }
    qint64 fileSize() const { return m_fileSize; }

private:
    void take(const QByteArray& line);

    QSet<QByteArray> m_names; // the bytes of the names
    qint64 m_wholeLinesSize = 0;
    qint64 m_fileSize = 0;
};
