#pragma once

#include "batch/InputLines.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The files an earlier jsonl run holds rows for (--skip-done), so that a stopped run can go on
// where it stopped. A row counts when its line is whole (a line end follows it) and one JSON
// object with a "path"; a row that says the file could not be read counts as well. A row is the
// file's whose name's bytes its "path_bytes" holds (base64), or, without one, whose name is the
// very text of its "path": matched by the bytes of a name, never by how it is shown. Where the row
// holds the file's size ("file_size") or modification time ("file_modified"), the file must
// still have them: a file replaced since is read again. Of several rows for one file the last
// counts.
class DoneRows
{
public:
    // What a row says of its file.
    enum class State
    {
        Read,
        Failed, // the row has an "error"
        NeedsPassword, // its "error" says the document needs a password the run lacked
    };
    // A row is at most 16 MiB long.
    static const RecordBounds kBounds;

    // Reads the rows of the file; a file that does not exist holds none. Throws Failure when it
    // cannot be read or a line is longer than a row may be, ReadingStopped when `stop` (a
    // descriptor, -1 for none) becomes readable first.
    explicit DoneRows(const QString& jsonlFile, int stop = -1);

    // True when a row is the file's and the file is as the row saw it.
    bool holds(const QString& path) const;
    // What the row of a file that holds() says of it.
    State stateOf(const QString& path) const;
    // The keys of the first row's properties (not "path", "path_bytes", "error" or the keys that
    // follow "page_size"), sorted; empty without a row.
    const QStringList& propertyKeys() const { return m_propertyKeys; }
    // How many bytes the whole lines take: the rest is the line a stopped run was cut off in.
    qint64 wholeLinesSize() const { return m_wholeLinesSize; }
    qint64 fileSize() const { return m_fileSize; }

private:
    void take(const QByteArray& line);

    struct Row
    {
        State state = State::Read;
        qint64 size = -1; // none: -1
        QString modified; // ISO 8601; none: empty
    };
    QHash<QByteArray, Row> m_rows; // by the bytes of the names
    QStringList m_propertyKeys;
    qint64 m_wholeLinesSize = 0;
    qint64 m_fileSize = 0;
};
