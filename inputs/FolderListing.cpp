/*
 * Lists the files of one folder that match a wildcard and orders names as folder listings show
 * them. readDirectory supplies the entries; hidden entries (when excluded) and names that do not
 * match are dropped, links that cannot be followed are set aside, and overlong paths are reported.
 * The remaining names are sorted with listedBefore.
 */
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
        // Equal characters skip the upper-casing; a differing pair is compared upper-cased by
        // UTF-16 unit. For "a.txt" and "B.txt", 'A' (0x41) is below 'B' (0x42), so "a.txt" comes
        // first, though plain order puts 'B' first.
        const char16_t upperX = x[i].toUpper().unicode();
        const char16_t upperY = y[i].toUpper().unicode();
        if (upperX != upperY)
            return upperX < upperY ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

bool listedBefore(const QString& a, const QString& b)
{
    const int folded = compareUpperCase(a, b);
    // Ties after upper-casing are broken by exact comparison, so "A" precedes "a" and the order is
    // strict, as std::sort needs.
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
    QStringList nowhere; // links that cannot be followed, said in listing order at the end
    QStringList circles;
    for (DirectoryEntry& entry : readDirectory(folder, EntryFilter::Files, pump, skipped)) {
        if (entry.hidden && hidden == Hidden::Excluded)
            continue;
        if (!wildcard.matches(entry.name))
            continue;
        if (entry.linkError != 0) {
            (entry.linkError == ELOOP ? circles : nowhere).append(std::move(entry.name));
            continue;
        }
        // The length check runs only when a report is wanted.
        if (skipped && pathTooLong(joinFolderAndName(folder, entry.name))) {
            skipped({ joinFolderAndName(folder, entry.name), systemErrorText(ENAMETOOLONG) });
            continue;
        }
        names.append(std::move(entry.name));
    }
    sortAsListed(names);
    if (skipped) {
        // Broken links are reported after the listing, sorted together, each marked as left out.
        QStringList broken = nowhere + circles;
        sortAsListed(broken);
        for (const QString& name : std::as_const(broken))
            skipped({ joinFolderAndName(folder, name),
                circles.contains(name) ? QStringLiteral("a link that leads round in a circle")
                                       : QStringLiteral("a link that leads nowhere"),
                true });
    }
    return names;
}
