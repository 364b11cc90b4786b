#pragma once

#include "extract/FileDetails.h"
#include "extract/PdfDocumentInfo.h"

// File details from the local file system, with the document details of a PDF from
// readDocumentInfo.
//
// Columns: 0 "Name", 1 "Size", 3 "Date Modified", 4 "Date Created", 5 "Date Accessed", 6 "Title",
// 7 "Author", 8 "Subject", 9 "Keywords"; the others are nameless. Dates are in the locale's short
// date-and-time format; "Date Created" is the birth time where the file system keeps one.
class LocalFileDetails : public FileDetails
{
public:
    DetailFolder openFolder(const QString& folder) override;
    QStringList detailsOf(const QString& folder, const QString& itemName) override;
};

// The detail column names LocalFileDetails gives every folder.
QStringList localDetailColumns();
