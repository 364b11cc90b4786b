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
// before the reader touches the file. A file's size and its document details are read only for a
// regular file (or a link to one).
class LocalFileDetails : public FileDetails
{
public:
    LocalFileDetails();
    explicit LocalFileDetails(DocumentReader reader);

    DetailFolder openFolder(const QString& folder) override;
    // Throws Failure when the reader does; the dates are lost with the rest of the file's details.
    ItemDetails detailsOf(const QString& folder, const QString& itemName) override;
    // The same of a regular file (or a link to one); nothing for any other item, told by the one
    // look at the file that gives its dates.
    std::optional<ItemDetails> fileDetailsOf(const QString& folder, const QString& itemName);

private:
    ItemDetails read(const QString& folder, const QString& itemName, bool& isFile);

    DocumentReader m_reader;
};
