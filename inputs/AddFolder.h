#pragma once

// The folder routines of the input list: the folder browser and the walk of a folder tree, used
// by the folder scan, by dropped folders and by the sample files.
//
// A folder list holds folder paths that end in exactly one separator (the root is just "/"), so
// a file's path is the entry followed by its name, without a doubled separator at the root.

#include "core/PathJoin.h"
#include "inputs/DirectoryReader.h"

#include <QString>
#include <QStringList>

#include <functional>

class EventPump;
class FileDialogs;

// The folder browser: the chosen folder without a trailing separator (except at the root), or ""
// when the user cancels.
QString BrowseForFolder(FileDialogs& dialogs, const QString& title);

// Extends a folder list with the subfolders of its entries, level by level: first every
// subfolder of the listed folders (folder by folder, each in listing order), then theirs, and so
// on; without recursion, one level only. Hidden subfolders are never entered (the listed folders
// themselves always are). A link to a folder is followed, but no folder is taken twice, whatever
// path reaches it, so link loops end (a folder reached again goes to `skipped`, as left out). A
// folder that cannot be read adds nothing; it goes to `skipped` when given, as do subfolders that
// cannot be entered (a name that is not text, a path longer than the system allows). Calls the pump
// at every entry.
void CollectSubfolders(
    QStringList& folders, bool recurse, EventPump& pump, const SkipReport& skipped = {});

// The names of the folder's files that match the pattern (see WildcardPattern), hidden files
// included, folders never, in listing order. The folder may end with a separator or not. What
// had to be left out goes to `skipped` when given (see listFolderFiles). Calls the pump, when
// given, at every entry.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern,
    EventPump* pump = nullptr, const SkipReport& skipped = {});

// Takes one row for the input list.
using AddRow = std::function<void(const QString& path)>;

// Walks a folder tree for the input list: the files that match the pattern in the folder and in
// every subfolder (levels as CollectSubfolders gives them), leaving out names that begin with
// "~" (these go to `skipped` as left out). Folders and files that had to be left out go to
// `skipped` when given, each once. Calls the
// pump at every entry and after every folder.
void addFolderTree(const QString& folder, const QString& pattern, const AddRow& add,
    EventPump& pump, const SkipReport& skipped = {});
