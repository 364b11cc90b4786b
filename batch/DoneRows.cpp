#include "batch/DoneRows.h"

#include "core/Failure.h"
#include "core/NativePath.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
const QString kPathKey = QStringLiteral("path");
const QString kPathBytesKey = QStringLiteral("path_bytes");
} // namespace

const RecordBounds DoneRows::kBounds { qint64(16) << 20, 0 };

DoneRows::DoneRows(const QString& jsonlFile, int stop)
{
    if (kindOfPath(jsonlFile) == PathKind::Missing)
        return;
    const InputFile file(jsonlFile);
    const QByteArray cut = readRecords(
        file.descriptor(), '\n', kBounds,
        [this](const QByteArray& line, qint64) {
            m_wholeLinesSize += line.size() + 1;
            take(line);
        },
        stop);
    m_fileSize = m_wholeLinesSize + cut.size();
}

void DoneRows::take(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    const QJsonObject row = document.object();
    const QJsonValue path = row.value(kPathKey);
    if (!path.isString())
        return;
    // A row without "path_bytes" names its file by the very text of its path.
    const QJsonValue name = row.value(kPathBytesKey);
    m_names.insert(name.isString() ? QByteArray::fromBase64(name.toString().toLatin1())
                                   : path.toString().toUtf8());
}

bool DoneRows::holds(const QString& path) const
{
    return m_names.contains(nativePath(path));
}
