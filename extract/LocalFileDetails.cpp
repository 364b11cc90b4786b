#include "extract/LocalFileDetails.h"

#include "core/Failure.h"
#include "core/PathJoin.h"
#include "extract/DetailsProtocol.h"
#include "extract/PropertyCatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>

namespace
{
enum Column
{
    Name = 0,
    Size = 1,
    Modified = 3,
    Created = 4,
    Accessed = 5,
    Title = 6,
    Author = 7,
    Subject = 8,
    Keywords = 9,
    // The three dates again as the times themselves, for outputs that keep them exact.
    ModifiedTime = 10,
    CreatedTime = 11,
    AccessedTime = 12,
    // Then a column for each further property of the file system or the document details, named
    // by its header (see localDetailColumns).
};

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString shortDate(const QDateTime& time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
}
QString exactTime(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}
} // namespace

QStringList localDetailColumns()
{
    // One list shared by every folder of a run: a run over thousands of folders keeps them all.
    static const QStringList shared = [] {
        QStringList names(FileDetails::kColumns, QStringLiteral("Others"));
        names[Name] = QStringLiteral("Name");
        names[Size] = QStringLiteral("Size");
        names[Modified] = QStringLiteral("Date Modified");
        names[Created] = QStringLiteral("Date Created");
        names[Accessed] = QStringLiteral("Date Accessed");
        names[Title] = QStringLiteral("Title");
        names[Author] = QStringLiteral("Author");
        names[Subject] = QStringLiteral("Subject");
        names[Keywords] = QStringLiteral("Keywords");
        names[ModifiedTime] = QStringLiteral("Date Modified (UTC)");
        names[CreatedTime] = QStringLiteral("Date Created (UTC)");
        names[AccessedTime] = QStringLiteral("Date Accessed (UTC)");
        int next = AccessedTime + 1;
        for (const Property& property : kPropertyCatalogue) {
            if ((property.sources & (FromFileSystem | FromDetails)) == 0
                || names.contains(property.headerText()))
                continue;
            Q_ASSERT(next < FileDetails::kColumns);
            names[next++] = property.headerText();
        }
        Q_ASSERT(next < FileDetails::kColumns);
        names[next] = DetailsProtocol::Cut;
        return names;
    }();
    return shared;
}

LocalFileDetails::LocalFileDetails()
    : m_reader([](const QString& path) {
        try {
            return readDocumentInfo(path);
        } catch (const Failure&) {
            // Replaced or removed meanwhile: no document details, as for any unreadable file.
            return DocumentInfo();
        }
    })
{ }

LocalFileDetails::LocalFileDetails(DocumentReader reader)
    : m_reader(std::move(reader))
{ }

DetailFolder LocalFileDetails::openFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists())
        throw Failure(systemMessage(ENOENT));
    if (!info.isDir())
        throw Failure(systemMessage(ENOTDIR));
    if (!info.isReadable() || !info.isExecutable())
        throw Failure(systemMessage(EACCES));
    const QDir::Filters filter
        = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    return { localDetailColumns(), QDir(folder).entryList(filter, QDir::Unsorted) };
}

QStringList LocalFileDetails::detailsOf(const QString& folder, const QString& itemName)
{
    QStringList details(kColumns);
    const QFileInfo info(joinFolderAndName(folder, itemName));
    details[Name] = itemName;
    if (!info.exists())
        return details;
    if (info.isFile())
        details[Size] = QLocale().formattedDataSize(info.size());
    const QDateTime modified = info.lastModified();
    const QDateTime created = info.birthTime();
    const QDateTime accessed = info.lastRead();
    details[Modified] = shortDate(modified);
    details[Created] = shortDate(created);
    details[Accessed] = shortDate(accessed);
    details[ModifiedTime] = exactTime(modified);
    details[CreatedTime] = exactTime(created);
    details[AccessedTime] = exactTime(accessed);
    if (info.isFile()) {
        static const qsizetype fileSize = localDetailColumns().indexOf(QStringLiteral("File Size"));
        details[fileSize] = QString::number(info.size());
        putDocumentInfo(details, m_reader(info.filePath()));
    }
    return details;
}

void putDocumentInfo(QStringList& details, const DocumentInfo& document)
{
    static const QStringList columns = localDetailColumns();
    for (auto value = document.cbegin(); value != document.cend(); ++value) {
        const qsizetype column = columns.indexOf(value.key());
        const Property* property = propertyWithHeader(value.key());
        const bool taken = value.key() == DetailsProtocol::Cut
            || (property && (property->sources & FromDetails));
        if (column >= 0 && column < details.size() && taken)
            details[column] = value.value();
    }
}
