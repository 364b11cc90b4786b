#pragma once

#include <QString>

// Where a save to a path lands. A link is followed to the file it names, so the link stays a
// link. What is there and is neither a regular file nor a folder (a device such as /dev/stdout,
// a pipe, a socket) is written in place: a save that writes a temporary file and renames it over
// the target would put a regular file where the device was, so it is opened through the path.
//
// A save that renames over a link's end follows the link itself, where the system would refuse
// to: a link in a sticky folder that others may write into (such as /tmp) is followed only when
// it is ours or the folder owner's, else anyone could have a save replace any file of ours, or
// make one where the link says. Such a link is refused, whether or not the system keeps the rule
// itself (fs.protected_symlinks).
struct SaveTarget
{
    QString path; // the link's end for a file; the path as given for a device or a pipe
    bool inPlace = false;
};

// Throws Failure ("refusing to follow a link in a shared folder that another user owns: LINK")
// for a link, on the way to the target, that the rule above refuses.
SaveTarget saveTargetOf(const QString& path);
