#pragma once

#include "inputs/AddFolder.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class EventPump;
class QMimeData;

// True when dragged data carries local files or folders, the only thing the input list takes.
bool offersLocalFiles(const QMimeData& data);

// Adds what a drop of these URLs brings to the input list, in the order dropped: a file exactly
// as dropped (any name, "~" included); for a folder, every file of its tree (addFolderTree with
// "*.*"). URLs that are not local files add nothing, nor do paths that no longer exist or are
// neither file nor folder (a dangling link, a pipe); those paths, and what the walk of a folder
// left out, go to `skipped` when given.
void addDroppedUrls(
    const QList<QUrl>& urls, const AddRow& add, EventPump& pump, const SkipReport& skipped = {});
