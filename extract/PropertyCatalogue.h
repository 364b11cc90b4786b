#pragma once

#include <QString>

#include <array>

// The eleven document properties the program can extract, in the order of their columns. Each
// has the column header that addresses its value, the setting key that says whether the user
// wants it and the caption of its box in the property chooser.
struct Property
{
    int number; // 1 to 11, the column order
    const char* key; // "Column1" to "Column11"
    const char* header;
    const char* caption;
};

inline constexpr std::array<Property, 11> kPropertyCatalogue { {
    { 1, "Column1", "PDF Version", "PDF Version" },
    { 2, "Column2", "Producer", "Producer" },
    { 3, "Column3", "Creator", "Creator" },
    { 4, "Column4", "Title", "Title" },
    { 5, "Column5", "Author", "Author" },
    { 6, "Column6", "Subject", "Subject" },
    { 7, "Column7", "Keywords", "Keywords" },
    { 8, "Column8", "Number Of Pages", "Number of Pages" },
    { 9, "Column9", "Date Modified", "Date Modified" },
    { 10, "Column10", "Date Created", "Date Created" },
    { 11, "Column11", "Date Accessed", "Date Accessed" },
} };

// The fixed first column: the file's full path as listed.
inline const QString kFilenameHeader = QStringLiteral("Filename");

namespace Header
{
inline const QString PdfVersion = QStringLiteral("PDF Version");
inline const QString Producer = QStringLiteral("Producer");
inline const QString Creator = QStringLiteral("Creator");
inline const QString Title = QStringLiteral("Title");
inline const QString Author = QStringLiteral("Author");
inline const QString Subject = QStringLiteral("Subject");
inline const QString Keywords = QStringLiteral("Keywords");
inline const QString NumberOfPages = QStringLiteral("Number Of Pages");
inline const QString DateModified = QStringLiteral("Date Modified");
inline const QString DateCreated = QStringLiteral("Date Created");
inline const QString DateAccessed = QStringLiteral("Date Accessed");
} // namespace Header
