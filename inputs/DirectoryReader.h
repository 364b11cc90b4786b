#pragma once

#include <QString>

#include <vector>

class EventPump;

// What a directory entry is once links are followed. A link to a folder is a Folder, a link to a
// file a File; a dangling or looping link, a device, a pipe or a socket is Other.
enum class EntryKind
{
    File,
    Folder,
    Other,
};

struct DirectoryEntry
{
    QString name;
    EntryKind kind = EntryKind::Other;
    // Hidden from ordinary listings: the name begins with a dot (or, on Windows, the entry is
    // marked hidden).
    bool hidden = false;
};

// Which entries a reading returns. Names of the other kinds are not even decoded, which keeps a
// walk that wants only folders (or only files) cheap.
enum class EntryFilter
{
    Files,
    Folders,
};

// Reads one folder's entries, "." and ".." left out, in the order the file system gives them.
// A folder that cannot be read (missing, not a folder, no permission) gives no entries. On
// POSIX systems the listing reads the entry type from the directory itself and asks the file
// system only about links and entries of unknown type. Calls the pump, when given, at every
// entry, so that reading a huge folder does not freeze the window.
std::vector<DirectoryEntry> readDirectory(
    const QString& folder, EntryFilter filter, EventPump* pump = nullptr);

// A key that is the same for every path that reaches one folder (through links or not) and
// differs between folders; empty when the folder cannot be reached.
QString folderIdentity(const QString& folder);
