#pragma once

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
// is not a file. The folder may end with a separator or not. A folder that cannot be read gives
// an empty list. Calls the pump, when given, at every entry.
QStringList listFilesInFolder(
    const QString& folder, const QString& pattern, Hidden hidden, EventPump* pump = nullptr);
