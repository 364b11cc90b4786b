#include "inputs/FolderListing.h"

#include "core/PathJoin.h"
#include "inputs/WildcardPattern.h"

#include <cerrno>

#include <algorithm>

namespace
{
int compareUpperCase(const QString& a, const QString& b)
{
    const qsizetype length = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < length; ++i) {
        if (x[i] == y[i])
            continue;
        const char16_t upperX = x[i].toUpper().unicode();
        const char16_t upperY = y[i].toUpper().unicode();
        if (upperX != upperY)
            return upperX < upperY ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

bool listedBefore(const QString& a, const QString& b)
{
    const int folded = compareUpperCase(a, b);
    return folded != 0 ? folded < 0 : a < b;
}

void sortAsListed(QStringList& names)
{
    std::sort(names.begin(), names.end(), listedBefore);
}

QStringList listFolderFiles(const QString& folder, const QString& pattern, Hidden hidden,
    EventPump* pump, const SkipReport& skipped)
{
    const WildcardPattern wildcard(pattern);
    QStringList names;
    for (DirectoryEntry& entry : readDirectory(folder, EntryFilter::Files, pump, skipped)) {
        if (entry.hidden && hidden == Hidden::Excluded)
            continue;
        if (!wildcard.matches(entry.name))
            continue;
        if (!entry.undecodedName.isEmpty()) {
            if (skipped)
                skipped({ joinFolderAndName(folder, escapedName(entry.undecodedName)),
                    QStringLiteral("the name is not valid UTF-8") });
            continue;
        }
        if (skipped && pathTooLong(joinFolderAndName(folder, entry.name))) {
            skipped({ joinFolderAndName(folder, entry.name), systemErrorText(ENAMETOOLONG) });
            continue;
        }
        names.append(std::move(entry.name));
    }
    sortAsListed(names);
    return names;
}
