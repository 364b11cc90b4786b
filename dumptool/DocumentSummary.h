#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a dump tells about one document.
struct DocumentSummary
{
    // The document information entries whose values are non-empty text, as UTF-8.
    std::vector<std::pair<std::string, std::string>> info;
    // The trailer's two ID strings as raw bytes, where they are strings.
    std::array<std::optional<std::string>, 2> ids;
    // Unknown (nothing said of it) when the document has neither a page tree nor page objects.
    std::optional<long long> pageCount;
};

class DocumentFile;
class QPDF;
class SingleObjects;

// A document opened as the dump program opens it: only a regular file, its "%PDF-" header found
// in either letter case within the first MiB, and qpdf given the bytes from there on when it
// would not find that header itself. The bytes must outlive the document.
struct OpenDocument
{
    std::shared_ptr<DocumentFile> file;
    std::unique_ptr<QPDF> pdf;
    // The document's objects read one at a time (see SingleObjects), for every reader of it.
    std::unique_ptr<SingleObjects> objects;
    std::string_view bytes; // from the header on
    // Opened without the password it needs, or encrypted by a method qpdf cannot open: only the
    // trailer, with its /Encrypt dictionary, can be read; every other object is ciphertext.
    bool locked = false;

    OpenDocument();
    OpenDocument(OpenDocument&&) noexcept;
    OpenDocument& operator=(OpenDocument&&) noexcept;
    ~OpenDocument();
};

// Throws DumpError for a file that is no regular file or not a PDF, and qpdf's exceptions for a
// document it cannot open (a password failure among them). Each of these opens reads the bytes of
// `file` when given (the file at the path, read already), else reads the file itself.
OpenDocument openDocument(
    const std::string& path, const char* password, std::shared_ptr<DocumentFile> file = {});

// The document as far as it opens without its password: for a document that needs one, or that is
// encrypted by a method qpdf cannot open, the document with its trailer read and `locked` set;
// nullopt for any other document that does not open, and for one that opens.
std::optional<OpenDocument> openLocked(
    const std::string& path, std::shared_ptr<DocumentFile> file = {});

// Opens the document as readDocumentSummary does, with the password when one is given. Throws
// DumpError for the failures it names, std::bad_alloc when memory runs out.
OpenDocument openForSummary(const std::string& path, const std::optional<std::string>& password,
    std::shared_ptr<DocumentFile> file = {});

// The summary of a document opened by openForSummary. A value read from objects damaged beyond
// what qpdf repairs is left out (the page count then 0), the others are read; running out of
// memory throws std::bad_alloc. The path is for the messages.
DocumentSummary summarizeDocument(const std::string& path, const OpenDocument& document);

// Opens the document, with the password when one is given, and reads its summary. Throws
// DumpError when the file is missing, unreadable, not a PDF, damaged beyond repair, or needs
// a password it was not given.
DocumentSummary readDocumentSummary(
    const std::string& path, const std::optional<std::string>& password);

// The dump's text: InfoBegin/InfoKey/InfoValue triples, PdfID0/PdfID1, NumberOfPages. Stops
// once the text is longer than `limit` bytes, for a reader that takes no more.
std::string formatDump(const DocumentSummary& summary, size_t limit = std::string::npos);
