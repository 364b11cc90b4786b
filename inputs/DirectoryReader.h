#pragma once

#include <QSet>
#include <QString>

#include <functional>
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
    // A link that cannot be followed (it leads nowhere, or round in a circle of links): the
    // system's error number, and the kind is Other. 0 for every other entry.
    int linkError = 0;
};

// A path a walk had to leave out, and why. Its bytes that are not text are shown as \xNN (see
// shownPath).
struct SkippedPath
{
    QString path;
    QString reason;
    // Left out by the walk's own rules, nothing failed: a file whose name begins with "~", a link
    // that leads nowhere or round in a circle, a folder reached again through a link. Only a list
    // that says everything it did not take (the batch mode) shows these.
    bool leftOut = false;
};
using SkipReport = std::function<void(const SkippedPath&)>;

// What a walk could not take, each path once, in the order met; what it left out by its own rules
// (SkippedPath::leftOut) is not kept.
class SkippedPaths
{
public:
    SkipReport report();
    bool empty() const { return m_list.empty(); }
    const std::vector<SkippedPath>& list() const { return m_list; }

private:
    std::vector<SkippedPath> m_list;
    QSet<QString> m_seen;
};

// The notice that lists what a walk left out: how many, and the first ones with their reasons.
QString skippedNotice(const std::vector<SkippedPath>& skipped);

// The system's message for an error number.
QString systemErrorText(int error);

// Which entries a reading returns. Names of the other kinds are not even decoded, which keeps a
// walk that wants only folders (or only files) cheap.
enum class EntryFilter
{
    Files,
    Folders,
};

// Reads one folder's entries, "." and ".." left out, in the order the file system gives them; a
// reading of files also gives the links that cannot be followed (see DirectoryEntry::linkError).
// A folder that cannot be read (missing, not a folder, no permission, a path too long) gives no
// entries, or those read before the failure; the failure goes to `skipped` when given. On
// POSIX systems the listing reads the entry type from the directory itself and asks the file
// system only about links and entries of unknown type. Calls the pump, when given, at every
// entry, so that reading a huge folder does not freeze the window.
std::vector<DirectoryEntry> readDirectory(const QString& folder, EntryFilter filter,
    EventPump* pump = nullptr, const SkipReport& skipped = {});

// A key that is the same for every path that reaches one folder (through links or not) and
// differs between folders; empty when the folder cannot be reached, and then `error`, when
// given, holds the system's error number.
QString folderIdentity(const QString& folder, int* error = nullptr);

// True when the path is longer than the system lets a program open.
bool pathTooLong(const QString& path);
