#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a dump tells about one document.
struct DocumentSummary
{
    // The document information entries whose values are non-empty text, as UTF-8.
    std::vector<std::pair<std::string, std::string>> info;
    // The trailer's two ID strings as raw bytes, where they are strings.
    std::array<std::optional<std::string>, 2> ids;
    long long pageCount = 0;
};

// Opens the document, with the password when one is given, and reads its summary. Throws
// DumpError when the file is missing, unreadable, not a PDF, damaged beyond repair, or needs
// a password it was not given.
DocumentSummary readDocumentSummary(
    const std::string& path, const std::optional<std::string>& password);

// The dump's text: InfoBegin/InfoKey/InfoValue triples, PdfID0/PdfID1, NumberOfPages.
std::string formatDump(const DocumentSummary& summary);
