#pragma once

#include <QString>

// The one way paths are put together: a folder entry ends in exactly one separator (the root is
// just "/"), so a file's path is the entry followed by its name, never with a doubled separator.

// The folder followed by one separator, unless it already ends with one.
QString folderEntry(const QString& folder);

// A folder and a name joined by one separator, also when the folder is the root.
QString joinFolderAndName(const QString& folder, const QString& name);

// The program of that name in the folder, with the platform's suffix for programs (".exe" on
// Windows).
QString programInFolder(const QString& folder, const QString& name);
