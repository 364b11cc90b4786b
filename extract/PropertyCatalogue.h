#pragma once

#include "core/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <array>

// Where a property's value comes from. A property fed by several sources takes them in the run's
// order (file system, document details, dump, header), a later value replacing an earlier one.
enum Source : unsigned
{
    // The file's dates, taken before anything reads the file. Only a non-empty value is taken.
    FromFileSystem = 1u << 0,
    // The document details: the information dictionary, else XMP. Only a non-empty value is taken.
    FromDetails = 1u << 1,
    // A line of the metadata dump (see dumpKey), or the same value in the file details helper's
    // summary of the document.
    FromDump = 1u << 2,
    // The file's header: the text of its "%PDF-" line.
    FromHeader = 1u << 3,
};

// What a property's value is, for the outputs that keep values typed (the batch mode's jsonl, csv,
// tsv and workbook); the window and the text layout show every value as the text it was read as.
enum class ValueKind
{
    Text,
    // The "%PDF-x.y" header's text; its typed value is the version number "x.y".
    Version,
    // A whole number, such as the number of pages.
    Count,
    // A point in time; the run carries the time itself beside the cell's locale text.
    Time,
    // A time as the document states it, with its offset from UTC or without one; the details
    // carry the time itself, the cell shows it in the locale's text like a file date, and the
    // machine formats keep the document's own offset.
    DocumentTime,
};

// How a dump line gives a property's value.
enum class DumpLine
{
    None,
    // An entry of the information dictionary, its key the dumpKey: the line is exactly "InfoKey: "
    // and the key; the value is the next line without its "InfoValue:".
    KeyThenValue,
    // The line starts with the dumpKey; the value is the rest of it.
    KeyAndValue,
};

// The run's steps that write the dump's values, one a property, numbered as the error reports of
// the extracting handler show them.
namespace DumpStep
{
enum : int
{
    WriteCreator = 278,
    WriteProducer = 286,
    WriteTitle = 294,
    WriteAuthor = 302,
    WritePageCount = 310,
};
}

// One document property the program can extract. Its header addresses its column in every
// output; its setting key says whether the user wants it; its caption labels its box in the
// property chooser; the run reads its value from its sources. A document detail is found by
// the header as its field name.
struct Property
{
    int number; // from 1, the column order
    const char* key; // "Column" and the number
    const char* header;
    const char* caption;
    // The stable key of the batch mode's jsonl objects, snake_case.
    const char* jsonKey;
    ValueKind kind;
    unsigned sources;
    DumpLine dumpLine = DumpLine::None;
    const char* dumpKey = nullptr;
    int dumpStep = 0; // the run's step that writes the dump's value (see DumpStep)

    QString headerText() const { return QString::fromLatin1(header); }
    // The first eleven are chosen until the user chooses; the others are not.
    constexpr bool chosenByDefault() const { return number <= 11; }
    // Whether the user wants the property: the number 1.
    constexpr Setting setting() const { return { key, chosenByDefault() ? 1.0 : 0.0 }; }
};

// The properties, in the order of their columns. The only list of them: the chooser, the
// results columns, every output's header, the batch mode's --properties and the details
// helper's fields read it. A property fed by the document details is
// read by the details helper under its header as the field name (see readDocumentInfo).
inline constexpr std::array<Property, 28> kPropertyCatalogue { {
    { 1, "Column1", "PDF Version", "PDF Version", "pdf_version", ValueKind::Version, FromHeader },
    { 2, "Column2", "Producer", "Producer", "producer", ValueKind::Text, FromDump,
        DumpLine::KeyThenValue, "Producer", DumpStep::WriteProducer },
    { 3, "Column3", "Creator", "Creator", "creator", ValueKind::Text, FromDump,
        DumpLine::KeyThenValue, "Creator", DumpStep::WriteCreator },
    { 4, "Column4", "Title", "Title", "title", ValueKind::Text, FromDetails | FromDump,
        DumpLine::KeyThenValue, "Title", DumpStep::WriteTitle },
    { 5, "Column5", "Author", "Author", "author", ValueKind::Text, FromDetails | FromDump,
        DumpLine::KeyThenValue, "Author", DumpStep::WriteAuthor },
    { 6, "Column6", "Subject", "Subject", "subject", ValueKind::Text, FromDetails },
    { 7, "Column7", "Keywords", "Keywords", "keywords", ValueKind::Text, FromDetails },
    { 8, "Column8", "Number Of Pages", "Number of Pages", "pages", ValueKind::Count, FromDump,
        DumpLine::KeyAndValue, "NumberOfPages:", DumpStep::WritePageCount },
    { 9, "Column9", "Date Modified", "Date Modified", "file_modified", ValueKind::Time,
        FromFileSystem },
    { 10, "Column10", "Date Created", "Date Created", "file_created", ValueKind::Time,
        FromFileSystem },
    { 11, "Column11", "Date Accessed", "Date Accessed", "file_accessed", ValueKind::Time,
        FromFileSystem },
    { 12, "Column12", "Document Created", "Document Created", "document_created",
        ValueKind::DocumentTime, FromDetails },
    { 13, "Column13", "Document Modified", "Document Modified", "document_modified",
        ValueKind::DocumentTime, FromDetails },
    { 14, "Column14", "File Size", "File Size (bytes)", "file_size", ValueKind::Count,
        FromFileSystem },
    { 15, "Column15", "Encryption", "Encryption", "encryption", ValueKind::Text, FromDetails },
    { 16, "Column16", "Page Size", "Page Size", "page_size", ValueKind::Text, FromDetails },
    { 17, "Column17", "PDF/A", "PDF/A Claim", "pdfa", ValueKind::Text, FromDetails },
    { 18, "Column18", "PDF/UA", "PDF/UA Claim", "pdfua", ValueKind::Text, FromDetails },
    { 19, "Column19", "PDF/X", "PDF/X Claim", "pdfx", ValueKind::Text, FromDetails },
    { 20, "Column20", "Tagged", "Tagged", "tagged", ValueKind::Text, FromDetails },
    { 21, "Column21", "Linearized", "Linearized", "linearized", ValueKind::Text, FromDetails },
    { 22, "Column22", "Signed", "Signed", "signed", ValueKind::Text, FromDetails },
    { 23, "Column23", "Forms", "Forms", "forms", ValueKind::Text, FromDetails },
    { 24, "Column24", "Attachments", "Attachments", "attachments", ValueKind::Text, FromDetails },
    { 25, "Column25", "JavaScript", "JavaScript", "javascript", ValueKind::Text, FromDetails },
    // Every page's size, where "Page Size" reads only the first page.
    { 26, "Column26", "Page Sizes", "Page Sizes", "page_sizes", ValueKind::Text, FromDetails },
    { 27, "Column27", "Language", "Language", "language", ValueKind::Text, FromDetails },
    { 28, "Column28", "PDF ID", "PDF ID", "pdf_id", ValueKind::Text, FromDetails },
} };

// The headers of the properties read from the document by the details helper (FromDetails), in
// catalogue order: the fields a request asks for.
QStringList documentFields();
// The same, of those among the headers.
QStringList documentFields(const QStringList& headers);

// The fixed first column: the file's full path as listed.
inline const QString kFilenameHeader = QStringLiteral("Filename");
// Its jsonl key.
inline constexpr const char* kFilenameJsonKey = "path";
// Beside "path" where the name holds bytes that are not text: the name's bytes in base64.
inline constexpr const char* kPathBytesJsonKey = "path_bytes";

// The catalogue entry with this header (exact text), or null.
const Property* propertyWithHeader(const QString& header);
