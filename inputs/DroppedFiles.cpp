#include "inputs/DroppedFiles.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

bool offersLocalFiles(const QMimeData& data)
{
    const QList<QUrl> urls = data.urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void addDroppedUrls(
    const QList<QUrl>& urls, const AddRow& add, EventPump& pump, const SkipReport& skipped)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.isDir())
            addFolderTree(path, QStringLiteral("*.*"), add, pump, skipped);
        else if (info.isFile())
            add(path);
        else if (skipped)
            skipped({ path,
                info.exists() ? QStringLiteral("neither a file nor a folder")
                              : QStringLiteral("No such file or directory") });
    }
}
