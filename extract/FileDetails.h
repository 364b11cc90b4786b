#pragma once

#include "extract/PdfDocumentInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// A folder as the file-details provider sees it: the names of its items, files and folders, in
// any order.
struct DetailFolder
{
    QStringList itemNames;
};

// The details of one item of a folder. Dates are the times themselves, invalid where the item has
// none ("created": where the file system keeps no birth time); outputs format them.
struct ItemDetails
{
    QString name; // as shown
    std::optional<qint64> size; // the bytes of a regular file
    QDateTime modified;
    QDateTime created;
    QDateTime accessed;
    // The document details by field name, the times the document states as times, with the
    // fields cut and those unread (see DetailsProtocol::Cut and DetailsProtocol::Unread); none
    // for a file that is no readable PDF.
    DocumentInfo document;
};

// The file details of the items of a folder: title, author, subject and keywords of a PDF and its
// further document details, the file's size and dates.
class FileDetails
{
public:
    virtual ~FileDetails() = default;

    // Throws Failure when the folder cannot be opened.
    virtual DetailFolder openFolder(const QString& folder) = 0;
    // The details of one item of the folder. A file that cannot be read as a PDF simply has no
    // document details.
    virtual ItemDetails detailsOf(const QString& folder, const QString& itemName) = 0;

    // The run's column headers, told before its first file: a provider may leave out the
    // document details no column shows.
    virtual void chooseColumns(const QStringList& headers) { (void)headers; }
};

// The details of a provider that gives numbered detail texts under column names, as a desktop
// shell does (a nameless column reads "Others"): each non-empty text whose column name is exactly
// "Date Modified", "Date Created" or "Date Accessed" (read in the locale's short date-and-time
// format) or the header of a document field (a document's time read as ISO 8601) goes to that
// field, a later column winning over an earlier one of the same name; any other column is not
// read.
ItemDetails detailsFromColumns(const QStringList& columnNames, const QStringList& texts);
