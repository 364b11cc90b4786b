#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The document details of a PDF, by field name: the header of the property each is for (see
// documentFields()), such as "Title" or "Page Size". A field the document gives no value for is
// absent.
struct DocumentInfo
{
    // The details read as text, with the fields cut and those unread (see DetailsProtocol::Cut
    // and DetailsProtocol::Unread).
    QHash<QString, QString> texts;
    // The times the document states ("Document Created", "Document Modified"), with the
    // document's offset from UTC, or in local time where it gives none (see pdfDate).
    QHash<QString, QDateTime> times;

    // The same texts, and the same times with the same offsets.
    bool operator==(const DocumentInfo& other) const;
};

// Reads the named document details of the PDF at the path with qpdf; every document field when
// none are named. Title, author, subject and keywords come from the document information
// dictionary and, only where that has no entry for them (the key missing or null, or no
// dictionary at all), from the XMP metadata stream (see parseXmp): an empty string in the
// dictionary is the document's value. Text strings are read as UTF-16 with either byte-order
// mark, UTF-8 with its mark, or PDFDocEncoding. Each field is read by its own code below, from the
// sources it names; a field whose objects are damaged beyond repair has no value, and the others
// are still read.
//
// Only a regular file (or a link to one) whose first MiB holds a PDF header, in any letter case,
// is handed to qpdf, as the dump program does; the information dictionary is found as it finds
// it (a wrong generation number, an earlier trailer). Throws Failure when the path is no regular
// file or cannot be opened; gives no details for a file that is not a PDF or cannot be read as
// one (beyond repair), and of a document that needs a password it lacks (none given, or a wrong
// one) only what its trailer tells without one (its encryption). A protected document is opened
// with the password given (empty for none), its XMP metadata too.
//
// Needs only Qt Core and qpdf, so it may run in a process of its own.
DocumentInfo readDocumentInfo(
    const QString& path, const QStringList& fields = {}, const QString& password = {});

struct OpenDocument;

// The same details of a document opened already (see dumptool/DocumentSummary.h), for a reader
// that wants more of it than the details; of a document opened locked, only what its trailer
// tells.
DocumentInfo readDocumentInfo(const OpenDocument& document, const QStringList& fields = {});
