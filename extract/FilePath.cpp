/*
 * Splits a path at its last separator into a file name and a folder; on Windows a backslash
 * separates too.
 */
#include "extract/FilePath.h"

namespace
{
bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    if (c == QLatin1Char('\\'))
        return true;
#endif
    return c == QLatin1Char('/');
}

int lastSeparator(const QString& path)
{
    // Scans from the end: for a/b/c.pdf it returns 3.
    for (int i = int(path.size()) - 1; i >= 0; --i)
        if (isSeparator(path.at(i)))
            return i;
    return -1;
}
} // namespace

QString FileNameOfPath(const QString& path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString folderPathOf(const QString& path)
{
    const int separator = lastSeparator(path);
    if (separator < 0)
        return QStringLiteral("./");
    return path.left(separator + 1);
}
