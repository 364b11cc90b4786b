#pragma once

#include <QByteArray>
#include <QtGlobal>

// How the batch mode waits for and reads its lists, on each system.

// Waits until the file has something to read; throws ReadingStopped when `stop` (a descriptor,
// -1 for none) has first.
void awaitInput(int descriptor, int stop);
// True when nothing comes to read within the time.
bool quietFor(int descriptor, int milliseconds);
// Reads what there is, up to `size` bytes: 0 at the end, -1 with errno set on failure.
qint64 readSome(int descriptor, char* buffer, qint64 size);
// Takes a line's end off a line of a list: on Windows the CR of a CR LF, which no file name
// holds; elsewhere nothing, since a name may end in one.
void dropLineEnd(QByteArray& line);
