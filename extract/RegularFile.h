#pragma once

#include <QFile>
#include <QString>

// Opens the file at the path for reading when it is a regular file or a link to one. Anything
// else (a FIFO, a device, a socket, a folder) fails with "not a regular file" before it is
// opened, and the file is opened without blocking and checked again once open, so a FIFO put in
// its place meanwhile cannot block either. Throws Failure with the system's message otherwise.
void openRegularFile(QFile& file, const QString& path);
