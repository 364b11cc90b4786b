#pragma once

#include "core/Failure.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

// The files a batch run reads besides the documents (a password file, a list of files, the rows
// of an earlier run) are read once from start to end, in pieces, a record at a time, so that a
// pipe or standard input streams and nothing is ever held whole. Each kind of file has a bound on
// a record and on the whole: past one, the reading stops with a message naming the line.

struct RecordBounds
{
    qint64 record = 0; // bytes in one record, without its separator
    qint64 whole = 0; // bytes in the whole file; 0 for no bound
    bool skipEmpty = false; // empty records are not handed over
};

// Thrown when a reading is stopped by a signal (see RunStop::wakeDescriptor).
struct ReadingStopped : std::exception
{
    const char* what() const noexcept override { return "stopped by a signal"; }
};

// A file opened for reading: "-" is standard input (left open at the end). Throws Failure with
// the system's reason.
class InputFile
{
public:
    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor = -1;
    bool m_owned = false;
};

// Hands each record that a separator ends to `take`, without the separator, with its line number
// (from 1), as soon as it has arrived; returns what follows the last separator. Throws Failure
// when the file cannot be read or a record or the whole passes its bound ("line 3 is longer than
// 64 KiB", "the file is longer than 1 GiB (at line 9)"); ReadingStopped when `stop` (a descriptor,
// -1 for none) becomes readable first. With `idle`, once records were handed over and nothing more
// has come for 50 ms, `idle` is called before the reading waits on: what arrived can be acted on
// while the rest comes.
QByteArray readRecords(int descriptor, char separator, const RecordBounds& bounds,
    const std::function<void(QByteArray record, qint64 line)>& take, int stop = -1,
    const std::function<void()>& idle = {});

// A size as a message gives it: "4096 bytes", "64 KiB", "16 MiB".
QString sizeText(qint64 bytes);

// Overwrites the bytes, so that what they held (a password) does not stay in memory after use.
void wipe(QByteArray& bytes);
void wipe(QString& text);
