#pragma once

#include "inputs/DirectoryReader.h"

#include <QString>
#include <QStringList>

class EventPump;

enum class Hidden
{
    Included,
    Excluded,
};

// Orders names as Windows' file systems list them: compared letter by letter in upper case,
// ties broken by the exact names.
bool listedBefore(const QString& a, const QString& b);
void sortAsListed(QStringList& names);

// The names (without folder) of the folder's files that match the pattern, in listing order.
// Folders are never returned; a link counts as what it points to, and a dangling or looping link
// is not a file (it goes to `skipped` as left out). The folder may end with a separator or not. A
// folder that cannot be read gives an empty list. Files that match but cannot be opened by their
// path (a name that is not text, a path longer than the system allows) are left out; these and a
// folder that cannot be read go to `skipped` when given. Calls the pump, when given, at every
// entry.
QStringList listFolderFiles(const QString& folder, const QString& pattern, Hidden hidden,
    EventPump* pump = nullptr, const SkipReport& skipped = {});
