#pragma once

#include <QString>

// Where a save to a path lands. A link is followed to the file it names, so the link stays a
// link. What is there and is neither a regular file nor a folder (a device such as /dev/stdout,
// a pipe, a socket) is written in place: a save that writes a temporary file and renames it over
// the target would put a regular file where the device was.
struct SaveTarget
{
    QString path; // the link's end for a file; the path as given for a device or a pipe
    bool inPlace = false;
};

SaveTarget saveTargetOf(const QString& path);
