#include "batch/DoneRows.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "extract/FileRecord.h"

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
    : m_rows({ QStringLiteral("Filename") }, TimeStyle::Utc)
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
    const QJsonValue name = row.value(kPathBytesKey);
    if (name.isString())
        m_names.insert(QByteArray::fromBase64(name.toString().toLatin1()));
    else
        m_paths.insert(path.toString());
}

bool DoneRows::holds(const QString& path) const
{
    if (!m_names.isEmpty() && m_names.contains(nativePath(path)))
        return true;
    if (m_paths.isEmpty())
        return false;
    // The path as this run would write it, which is how the earlier run wrote its own.
    FileRecord record;
    record.cells = QStringList { path };
    record.values = QVariantList { path };
    const QJsonDocument written
        = QJsonDocument::fromJson(m_rows.rowLine(RowFormat::Jsonl, record, QString()));
    return m_paths.contains(written.object().value(kPathKey).toString());
}
