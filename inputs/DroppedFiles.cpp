#include "inputs/DroppedFiles.h"

#include "core/NativePath.h"

#include <QMimeData>

#include <algorithm>

namespace
{
// The file a URL names, as its bytes: a name that is not UTF-8 comes percent-encoded byte by byte,
// which QUrl::toLocalFile() would turn into U+FFFD.
QString droppedPath(const QUrl& url)
{
#ifdef Q_OS_UNIX
    if (url.host().isEmpty())
        return pathFromNative(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
    return url.toLocalFile();
}
} // namespace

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
        const QString path = droppedPath(url);
        const PathKind kind = kindOfPath(path);
        if (kind == PathKind::Folder)
            addFolderTree(path, QStringLiteral("*.*"), add, pump, skipped);
        else if (kind == PathKind::File)
            add(path);
        else if (skipped)
            skipped({ path,
                kind == PathKind::Other ? QStringLiteral("neither a file nor a folder")
                                        : QStringLiteral("No such file or directory") });
    }
}
