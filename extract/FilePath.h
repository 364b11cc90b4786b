#pragma once

#include <QString>

// The text after the path's last separator: the path itself when it has none, empty text when it
// ends with one.
QString FileNameOfPath(const QString& path);

// Every separator-delimited piece of the path but the last, each followed by a separator: for
// /docs/a.pdf that is /docs/. A path without a separator names a file of the current folder, so
// its folder is ./ .
QString folderPathOf(const QString& path);
