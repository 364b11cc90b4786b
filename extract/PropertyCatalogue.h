#pragma once

#include "core/SettingsStore.h"

#include <QString>

#include <array>

// Where a property's value comes from. A property fed by several sources takes them in the run's
// order (file system, document details, dump, header), a later value replacing an earlier one.
enum Source : unsigned
{
    // The file's dates, taken before anything reads the file. Only a non-empty value is taken.
    FromFileSystem = 1u << 0,
    // The document details: the information dictionary, else XMP. Only a non-empty value is taken.
    FromDetails = 1u << 1,
    // A line of the metadata dump (see dumpKey).
    FromDump = 1u << 2,
    // The file's header: the text of its "%PDF-" line.
    FromHeader = 1u << 3,
};

// How a dump line gives a property's value.
enum class DumpLine
{
    None,
    // The line is exactly the key; the value is the next line without its "InfoValue:".
    KeyThenValue,
    // The line starts with the key; the value is the rest of it.
    KeyAndValue,
};

// One document property the program can extract. Its header addresses its column in every
// output; its setting key says whether the user wants it; its caption labels its box in the
// property chooser; the run reads its value from its sources. A detail of the file details is
// found by the header as its column name.
struct Property
{
    int number; // 1 to 11, the column order
    const char* key; // "Column1" to "Column11"
    const char* header;
    const char* caption;
    unsigned sources;
    DumpLine dumpLine = DumpLine::None;
    const char* dumpKey = nullptr;
    int dumpStep = 0; // the run's step that writes the dump's value

    QString headerText() const { return QString::fromLatin1(header); }
    // Whether the user wants the property: the number 1, which it is until the user chooses.
    constexpr Setting setting() const { return { key, 1 }; }
};

// The properties, in the order of their columns. The only list of them: the chooser, the
// results columns, every output's header and the batch mode's --properties read it.
inline constexpr std::array<Property, 11> kPropertyCatalogue { {
    { 1, "Column1", "PDF Version", "PDF Version", FromHeader },
    { 2, "Column2", "Producer", "Producer", FromDump, DumpLine::KeyThenValue, "InfoKey: Producer",
        286 },
    { 3, "Column3", "Creator", "Creator", FromDump, DumpLine::KeyThenValue, "InfoKey: Creator",
        278 },
    { 4, "Column4", "Title", "Title", FromDetails | FromDump, DumpLine::KeyThenValue,
        "InfoKey: Title", 294 },
    { 5, "Column5", "Author", "Author", FromDetails | FromDump, DumpLine::KeyThenValue,
        "InfoKey: Author", 302 },
    { 6, "Column6", "Subject", "Subject", FromDetails },
    { 7, "Column7", "Keywords", "Keywords", FromDetails },
    { 8, "Column8", "Number Of Pages", "Number of Pages", FromDump, DumpLine::KeyAndValue,
        "NumberOfPages:", 310 },
    { 9, "Column9", "Date Modified", "Date Modified", FromFileSystem },
    { 10, "Column10", "Date Created", "Date Created", FromFileSystem },
    { 11, "Column11", "Date Accessed", "Date Accessed", FromFileSystem },
} };

// The fixed first column: the file's full path as listed.
inline const QString kFilenameHeader = QStringLiteral("Filename");

// The catalogue entry with this header (exact text), or null.
const Property* propertyWithHeader(const QString& header);
