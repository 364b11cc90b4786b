#include "FolderListing.h"

#include <QDir>
#include <QRegularExpression>

bool matchesPattern(const QString& name, const QString& pattern)
{
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    const QRegularExpression expression(
        QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
        QRegularExpression::CaseInsensitiveOption);
    return QRegularExpression(QRegularExpression::anchoredPattern(expression.pattern()),
                              QRegularExpression::CaseInsensitiveOption)
        .match(name)
        .hasMatch();
}

void sortAsListed(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

QStringList listFilesInFolder(const QString& folder, const QString& pattern, Hidden hidden)
{
    QDir::Filters filters = QDir::Files | QDir::System;
    if (hidden == Hidden::Included)
        filters |= QDir::Hidden;
    QStringList names = QDir(folder).entryList(filters, QDir::Unsorted);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& name) { return !matchesPattern(name, pattern); }),
                names.end());
    sortAsListed(names);
    return names;
}
