/*
 * Loads the jsonl rows of an earlier run into a map keyed by each file's path bytes, with its
 * failure state, size and last change. holds() uses that map to decide whether a file can be left
 * out of this run, and stateOf() reports how the file ended before. The constructor also records
 * how many bytes the complete lines take and the file's total size, counting the bytes readRecords
 * returns after them. Property keys are taken from the first row that has a path.
 */
#include "batch/DoneRows.h"

#include "core/Failure.h"
#include "core/NativePath.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <sys/stat.h>
#endif

namespace
{
const QString kPathKey = QStringLiteral("path");
const QString kPathBytesKey = QStringLiteral("path_bytes");
const QString kErrorKey = QStringLiteral("error");
const QString kSizeKey = QStringLiteral("file_size");
const QString kModifiedKey = QStringLiteral("file_modified");

// The keys a row holds besides its properties'.
bool isPropertyKey(const QString& key)
{
    static const QStringList others { kPathKey, kPathBytesKey, kErrorKey,
        QStringLiteral("page_width_mm"), QStringLiteral("page_height_mm"),
        QStringLiteral("page_size_name") };
    return !others.contains(key);
}
} // namespace

// qint64(16) << 20 is 16777216 bytes.
const RecordBounds DoneRows::kBounds { qint64(16) << 20, 0 };

DoneRows::DoneRows(const QString& jsonlFile, int stop)
{
    // With no file yet, no row is held and every file is read.
    if (kindOfPath(jsonlFile) == PathKind::Missing)
        return;
    const InputFile file(jsonlFile);
    const QByteArray cut = readRecords(
        file.descriptor(), '\n', kBounds,
        [this](const QByteArray& line, qint64) {
            // Each line is counted with one byte for its separator. For "a\nbc" that is 2, and
            // adding the 2 returned bytes gives a file size of 4.
            m_wholeLinesSize += line.size() + 1;
            take(line);
        },
        stop);
    m_fileSize = m_wholeLinesSize + cut.size();
}

void DoneRows::take(const QByteArray& line)
{
    // A line that is not a JSON object gives an empty object, so it has no path and is skipped.
    const QJsonDocument document = QJsonDocument::fromJson(line);
    const QJsonObject row = document.object();
    const QJsonValue path = row.value(kPathKey);
    if (!path.isString())
        return;
    // The keys are listed once, from the first row kept, and sorted so their order does not follow
    // the row's.
    if (m_rows.isEmpty()) {
        for (const QString& key : row.keys())
            if (isPropertyKey(key))
                m_propertyKeys.append(key);
        m_propertyKeys.sort();
    }
    Row done;
    const QJsonValue error = row.value(kErrorKey);
    // An error that names a password marks the file as needing one; any other error string marks
    // it failed; no error leaves the Row's default state.
    if (error.isString())
        done.state = error.toString().contains(QLatin1String("needs a password"))
                || error.toString().contains(QLatin1String("the password is wrong"))
            ? State::NeedsPassword
            : State::Failed;
    // A missing or non-numeric file_size leaves the Row's default size.
    if (row.value(kSizeKey).isDouble())
        done.size = qint64(row.value(kSizeKey).toDouble());
    done.modified = row.value(kModifiedKey).toString();
    // A row without "path_bytes" names its file by the very text of its path.
    const QJsonValue name = row.value(kPathBytesKey);
    // insert replaces an earlier row with the same key, so the last row for a file wins.
    m_rows.insert(name.isString() ? QByteArray::fromBase64(name.toString().toLatin1())
                                  : path.toString().toUtf8(),
        done);
}

namespace
{
// The file's size and last change in seconds since the epoch; false when it is not there.
bool sizeAndTime(const QString& path, qint64& size, qint64& modifiedSeconds)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    size = info.size();
    modifiedSeconds = info.lastModified().toSecsSinceEpoch();
#else
    struct stat status;
    if (::stat(nativePath(path).constData(), &status) != 0)
        return false;
    size = qint64(status.st_size);
    modifiedSeconds = qint64(status.st_mtime);
#endif
    return true;
}
} // namespace

bool DoneRows::holds(const QString& path) const
{
    // The lookup uses nativePath bytes, matching the keys that take() stored.
    const auto row = m_rows.constFind(nativePath(path));
    if (row == m_rows.constEnd())
        return false;
    // A row with neither size nor time counts as done whatever the file is now.
    if (row->size < 0 && row->modified.isEmpty())
        return true;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    if (!sizeAndTime(path, size, modifiedSeconds))
        return true; // gone: reading it again would only say so
    // A different size means the file changed, so it is read again.
    if (row->size >= 0 && row->size != size)
        return false;
    const QDateTime modified = QDateTime::fromString(row->modified, Qt::ISODate);
    // A time that does not parse is not compared; a valid one must match to the whole second.
    return !modified.isValid() || modified.toSecsSinceEpoch() == modifiedSeconds;
}

DoneRows::State DoneRows::stateOf(const QString& path) const
{
    // A path with no row gets a default Row's state.
    return m_rows.value(nativePath(path)).state;
}
