#pragma once

#include <QString>
#include <QStringList>

enum class Hidden
{
    Included,
    Excluded,
};

// True when the file name matches a wildcard pattern ("*" and "?") the way Windows matches it:
// letter case ignored, and "*.*" matches every name, with or without a dot.
bool matchesPattern(const QString& name, const QString& pattern);

// Sorts names as Windows' file systems list them: letter case ignored, ties broken by case.
void sortAsListed(QStringList& names);

// The names (without folder) of the folder's files that match the pattern, in listing order.
// Folders are never returned. A folder that cannot be read gives an empty list.
QStringList listFilesInFolder(const QString& folder, const QString& pattern, Hidden hidden);
