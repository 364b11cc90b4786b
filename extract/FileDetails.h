#pragma once

#include <QString>
#include <QStringList>

// A folder as the file-details provider sees it: the names of its detail columns 0 to 40 (a
// nameless column reads as "Others") and the names of its items, files and folders, in any order.
struct DetailFolder
{
    QStringList columnNames;
    QStringList itemNames;
};

// The file details of the items of a folder: title, author, subject and keywords of a PDF, the
// file's dates. Column numbers belong to the provider; readers find a detail by its column name.
class FileDetails
{
public:
    static constexpr int kColumns = 41;

    virtual ~FileDetails() = default;

    // Throws Failure when the folder cannot be opened.
    virtual DetailFolder openFolder(const QString& folder) = 0;
    // The detail texts 0 to 40 of one item of the folder; empty text for a detail it lacks. A file
    // that cannot be read as a PDF simply has no document details.
    virtual QStringList detailsOf(const QString& folder, const QString& itemName) = 0;

    // The run's column headers, told before its first file: a provider may leave out the
    // document details no column shows.
    virtual void chooseColumns(const QStringList& headers) { (void)headers; }
};
