#pragma once

#include <QString>

// The document details of a PDF: title, author, subject and keywords.
struct DocumentInfo
{
    QString title;
    QString author;
    QString subject;
    QString keywords;
};

// Reads the document details of the PDF at the path with qpdf. Each comes from the document
// information dictionary and, only where that has no entry for it (the key missing or null, or
// no dictionary at all), from the XMP metadata stream (see parseXmp): an empty string in the
// dictionary is the document's value. Text strings are read as UTF-16 with either byte-order mark,
// UTF-8 with its mark, or PDFDocEncoding.
//
// Only a regular file (or a link to one) whose first MiB holds a PDF header, in any letter case,
// is handed to qpdf, as the dump program does; the information dictionary is found as it finds
// it (a wrong generation number, an earlier trailer). Throws Failure when the path is no regular
// file or cannot be opened; gives empty details for a file that is not a PDF or cannot be read as
// one (encrypted without the password, or with a wrong one; beyond repair). A protected document is
// opened with the password given (empty for none), its XMP metadata too.
//
// Needs only Qt Core and qpdf, so it may run in a process of its own.
DocumentInfo readDocumentInfo(const QString& path, const QString& password = {});

struct OpenDocument;

// The same details of a document opened already (see dumptool/DocumentSummary.h), for a reader
// that wants more of it than the details; empty where the document cannot be read.
DocumentInfo readDocumentInfo(const OpenDocument& document);
