#include "extract/LocalFileDetails.h"

#include "core/Failure.h"
#include "core/PathJoin.h"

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
};

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString shortDate(const QDateTime& time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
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
    details[Modified] = shortDate(info.lastModified());
    details[Created] = shortDate(info.birthTime());
    details[Accessed] = shortDate(info.lastRead());
    if (info.isFile()) {
        const DocumentInfo document = m_reader(info.filePath());
        details[Title] = document.title;
        details[Author] = document.author;
        details[Subject] = document.subject;
        details[Keywords] = document.keywords;
    }
    return details;
}
