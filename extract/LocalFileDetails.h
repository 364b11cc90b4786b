#pragma once

#include "extract/FileDetails.h"
#include "extract/PdfDocumentInfo.h"

#include <functional>
#include <optional>

// Reads the document details of one file for LocalFileDetails. Throws Failure when they could not
// be read at all; a file that is no readable PDF simply has none.
using DocumentReader = std::function<DocumentInfo(const QString& path)>;

// File details from the local file system, with the document details of a file from the reader:
// the program passes the file details helper (DetailsHelper), so it never parses a document
// itself; by default they are read in-process with readDocumentInfo. The dates are read first,
// before the reader touches the file.
//
// Columns: 0 "Name", 1 "Size", 3 "Date Modified", 4 "Date Created", 5 "Date Accessed", 6 "Title",
// 7 "Author", 8 "Subject", 9 "Keywords", 10 to 12 "Date Modified (UTC)", "Date Created (UTC)",
// "Date Accessed (UTC)", then one named by its header for each further property of the file
// system ("File Size": the bytes, as digits) or of the document details (their text as read, see
// readDocumentInfo), then "Cut": the document fields whose values the reader cut (see
// DetailsProtocol::Cut), then "Unread": the document fields left without a value and why (see
// DetailsProtocol::Unread); the others are nameless. Dates are in the locale's short date-and-time
// format, and again as ISO 8601 UTC with milliseconds in columns 10 to 12 (the names the property
// catalogue gives as timeDetail); "Date Created" is the birth time where the file system keeps one.
class LocalFileDetails : public FileDetails
{
public:
    LocalFileDetails();
    explicit LocalFileDetails(DocumentReader reader);

    DetailFolder openFolder(const QString& folder) override;
    // Throws Failure when the reader does; the dates are lost with the rest of the file's details.
    QStringList detailsOf(const QString& folder, const QString& itemName) override;
    // The same of a regular file (or a link to one); nothing for any other item, told by the one
    // look at the file that gives its dates.
    std::optional<QStringList> fileDetailsOf(const QString& folder, const QString& itemName);

private:
    QStringList read(const QString& folder, const QString& itemName, bool& isFile);

    DocumentReader m_reader;
};

// The detail column names LocalFileDetails gives every folder.
QStringList localDetailColumns();

// Puts the document details into their columns of a file's details, those of LocalFileDetails;
// only the document fields (see documentFields()), the fields cut and those unread are taken.
void putDocumentInfo(QStringList& details, const DocumentInfo& document);
