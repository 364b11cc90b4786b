#include "inputs/AddFolder.h"

#include "core/EventPump.h"
#include "core/FileDialogs.h"
#include "core/PathJoin.h"
#include "inputs/DirectoryReader.h"
#include "inputs/FolderListing.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace
{
// The subfolders of one folder that a walk enters, in listing order, as folder-list entries.
// Folders already taken (by identity, with the path that took them) are left out; those taken
// here are added to `taken`.
QStringList newSubfolders(const QString& entry, QHash<QString, QString>& taken, EventPump& pump,
    const SkipReport& skipped)
{
    QStringList names;
    for (DirectoryEntry& found : readDirectory(entry, EntryFilter::Folders, &pump, skipped)) {
        if (found.hidden)
            continue;
        names.append(std::move(found.name));
    }
    sortAsListed(names);
    QStringList folders;
    for (const QString& name : names) {
        const QString path = folderEntry(entry + name);
        int error = 0;
        const QString identity = folderIdentity(path, &error);
        if (identity.isEmpty()) {
            if (skipped)
                skipped({ path, systemErrorText(error) });
            continue;
        }
        const auto walked = taken.constFind(identity);
        if (walked != taken.cend()) {
            // A link back up the tree, or a second way into a folder: walked once.
            if (skipped)
                skipped({ path, QStringLiteral("already walked as %1").arg(*walked), true });
            continue;
        }
        taken.insert(identity, path);
        folders.append(path);
    }
    return folders;
}
} // namespace

QString BrowseForFolder(FileDialogs& dialogs, const QString& title)
{
    return dialogs.browseFolder(title);
}

void CollectSubfolders(
    QStringList& folders, bool recurse, EventPump& pump, const SkipReport& skipped)
{
    QHash<QString, QString> taken;
    for (const QString& folder : std::as_const(folders))
        taken.insert(folderIdentity(folder), folder);
    QStringList level = folders;
    QStringList found;
    do {
        QStringList next;
        for (const QString& entry : std::as_const(level)) {
            pump();
            next += newSubfolders(folderEntry(entry), taken, pump, skipped);
        }
        found += next;
        level.swap(next);
    } while (recurse && !level.isEmpty());
    folders += found;
}

QStringList ListFilesInFolder(
    const QString& folder, const QString& pattern, EventPump* pump, const SkipReport& skipped)
{
    return listFolderFiles(folder, pattern, Hidden::Included, pump, skipped);
}

void addFolderTree(const QString& folder, const QString& pattern, const AddRow& add,
    EventPump& pump, const SkipReport& skipped)
{
    // A folder that cannot be read is met twice, looking for subfolders and for files: said once.
    QSet<QString> said;
    SkipReport once;
    if (skipped)
        once = [&](const SkippedPath& path) {
            if (!said.contains(path.path)) {
                said.insert(path.path);
                skipped(path);
            }
        };
    QStringList folders { folderEntry(folder) };
    CollectSubfolders(folders, true, pump, once);
    // Each folder is let go once listed, so a large tree's folders and files are not all held
    // at once.
    while (!folders.isEmpty()) {
        const QString entry = folders.takeFirst();
        for (const QString& name : ListFilesInFolder(entry, pattern, &pump, once)) {
            if (!name.startsWith(QLatin1Char('~')))
                add(joinFolderAndName(entry, name));
            else if (once)
                once({ joinFolderAndName(entry, name), QStringLiteral("the name begins with \"~\""),
                    true });
            pump();
        }
        pump();
    }
}
