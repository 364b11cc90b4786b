#include "dumptool/DocumentSummary.h"

#include "dumptool/DocumentFile.h"
#include "dumptool/DocumentInfo.h"
#include "dumptool/DumpError.h"
#include "dumptool/DumpText.h"
#include "dumptool/PageCount.h"
#include "dumptool/SingleObjects.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace
{

bool isPasswordFailure(const QPDFExc& error)
{
    return error.getErrorCode() == qpdf_e_password;
}

// A wrong password does not stop a document that opens without one.
OpenDocument openWithPassword(const std::string& path, const std::optional<std::string>& password,
    const std::shared_ptr<DocumentFile>& file)
{
    try {
        return openDocument(path, password ? password->c_str() : nullptr, file);
    } catch (const QPDFExc& error) {
        if (!isPasswordFailure(error))
            throw;
        if (!password || password->empty())
            throw DumpError(DumpPasswordRequired, path + ": the document needs a password");
    }
    try {
        return openDocument(path, nullptr, file);
    } catch (const QPDFExc& error) {
        if (!isPasswordFailure(error))
            throw;
        throw DumpError(DumpPasswordRequired, path + ": the password is wrong");
    }
}

std::vector<std::pair<std::string, std::string>> readInfo(QPDFObjectHandle info)
{
    std::vector<std::pair<std::string, std::string>> entries;
    if (!info.isDictionary())
        return entries;
    for (auto& item : info.ditems()) {
        if (!item.second.isString())
            continue;
        std::string value = pdfTextToUtf8(item.second.getStringValue());
        if (!value.empty())
            entries.emplace_back(pdfNameToUtf8(item.first.substr(1)), std::move(value));
    }
    return entries;
}

std::array<std::optional<std::string>, 2> readIds(QPDFObjectHandle id)
{
    std::array<std::optional<std::string>, 2> ids;
    for (int i = 0; i < 2 && id.isArray() && i < id.getArrayNItems(); ++i) {
        QPDFObjectHandle item = id.getArrayItem(i);
        if (item.isString())
            ids[i] = item.getStringValue();
    }
    return ids;
}

// The value read, or the fallback when the objects it is read from are damaged beyond what qpdf
// repairs on its way: such an object fails only the values read from it. Running out of memory
// fails the document.
template <typename Read> auto readOr(decltype(std::declval<Read>()()) fallback, Read read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return fallback;
    }
}

DocumentSummary summarize(const OpenDocument& document)
{
    QPDF& pdf = *document.pdf;
    DocumentSummary summary;
    SingleObjects& objects = *document.objects;
    summary.info
        = readOr({}, [&] { return readInfo(findDocumentInfo(pdf, objects, document.bytes)); });
    summary.ids = readOr({}, [&] { return readIds(pdf.getTrailer().getKey("/ID")); });
    summary.pageCount = readOr(0LL, [&] { return countPages(pdf, objects); });
    // No catalog and no page objects: the number of pages is not known, and a document of which
    // nothing at all could be read fails as qpdf says, rather than passing for an empty one.
    if (summary.pageCount == 0 && !readOr(false, [&] { return pdf.getRoot().isDictionary(); })) {
        summary.pageCount.reset();
        if (summary.info.empty())
            pdf.getRoot();
    }
    return summary;
}

// qpdf carries on past a stream it could not decode, with a warning; when memory ran out there,
// the summary may lack what that stream held, so the document counts as unread.
bool ranOutOfMemory(QPDF& pdf)
{
    for (const QPDFExc& warning : pdf.getWarnings()) {
        if (warning.getMessageDetail().find("bad_alloc") != std::string::npos)
            return true;
    }
    return false;
}

// Runs a step of reading the document, its failures said as the dump program says them: a
// DumpError and running out of memory as they are, anything else as a document that cannot be read.
template <typename Step> auto inDumpTerms(const std::string& path, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const DumpError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const QPDFExc& error) {
        // qpdf's own text names the file again: its reason alone, and where it was found.
        std::string where;
        if (error.getFilePosition() > 0)
            where = " (at byte " + std::to_string(error.getFilePosition()) + ")";
        throw DumpError(
            DumpFailed, path + ": cannot read the document: " + error.getMessageDetail() + where);
    } catch (const std::exception& error) {
        throw DumpError(DumpFailed, path + ": cannot read the document: " + error.what());
    }
}

// The program ends right after the dump is written, and the end of the process frees a document
// far faster than taking its objects apart one by one; so the last document read is kept.
void keepUntilExit(OpenDocument document)
{
    static OpenDocument* kept = nullptr;
    delete kept;
    kept = new OpenDocument(std::move(document));
}

} // namespace

namespace
{
// The document's bytes from its header on, and the bytes qpdf is to be given, before it reads any.
// Throws DumpError for a file that is no regular file or not a PDF.
std::pair<OpenDocument, std::string_view> documentToOpen(
    const std::string& path, std::shared_ptr<DocumentFile> file)
{
    if (!file)
        file = std::make_shared<DocumentFile>(path);
    OpenDocument document;
    document.file = std::move(file);
    document.pdf = std::make_unique<QPDF>();
    const std::string_view bytes = document.file->bytes();
    const size_t header = findPdfHeader(bytes);
    if (header == std::string_view::npos)
        throw DumpError(
            DumpFailed, path + (bytes.empty() ? ": the file is empty" : ": not a PDF file"));
    document.bytes = bytes.substr(header);
    // qpdf looks for an upper-case header in the first 1,024 bytes and counts the file's offsets
    // from there. A header in lower case or further in starts the document just the same: qpdf
    // is given the bytes from there on.
    const bool qpdfFindsHeader = header + 5 <= 1024 && bytes.compare(header, 5, "%PDF-") == 0;
    const std::string_view given = qpdfFindsHeader ? bytes : document.bytes;
    document.objects = std::make_unique<SingleObjects>(*document.pdf, given);
    document.pdf->setSuppressWarnings(true);
    return { std::move(document), given };
}
} // namespace

OpenDocument::OpenDocument() = default;
OpenDocument::OpenDocument(OpenDocument&&) noexcept = default;
OpenDocument& OpenDocument::operator=(OpenDocument&&) noexcept = default;
OpenDocument::~OpenDocument() = default;

OpenDocument openDocument(
    const std::string& path, const char* password, std::shared_ptr<DocumentFile> file)
{
    auto [document, given] = documentToOpen(path, std::move(file));
    document.pdf->processMemoryFile(path.c_str(), given.data(), given.size(), password);
    return std::move(document);
}

std::optional<OpenDocument> openLocked(const std::string& path, std::shared_ptr<DocumentFile> file)
{
    auto [document, given] = documentToOpen(path, std::move(file));
    try {
        document.pdf->processMemoryFile(path.c_str(), given.data(), given.size(), nullptr);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // qpdf reads the trailer before it sets up the decryption: the document is locked when
        // its trailer names an encryption dictionary.
    }
    QPDFObjectHandle trailer = document.pdf->getTrailer();
    if (!trailer.isDictionary() || !trailer.getKey("/Encrypt").isDictionary())
        return std::nullopt;
    document.locked = true;
    return std::move(document);
}

OpenDocument openForSummary(const std::string& path, const std::optional<std::string>& password,
    std::shared_ptr<DocumentFile> file)
{
    return inDumpTerms(path, [&] { return openWithPassword(path, password, file); });
}

DocumentSummary summarizeDocument(const std::string& path, const OpenDocument& document)
{
    return inDumpTerms(path, [&] {
        DocumentSummary summary = summarize(document);
        if (ranOutOfMemory(*document.pdf))
            throw std::bad_alloc();
        return summary;
    });
}

DocumentSummary readDocumentSummary(
    const std::string& path, const std::optional<std::string>& password)
{
    OpenDocument document = openForSummary(path, password);
    DocumentSummary summary = summarizeDocument(path, document);
    keepUntilExit(std::move(document));
    return summary;
}

std::string formatDump(const DocumentSummary& summary, size_t limit)
{
    std::string text;
    for (const auto& [key, value] : summary.info) {
        if (text.size() > limit)
            return text;
        text += "InfoBegin\nInfoKey: " + escapeControls(key, limit)
            + "\nInfoValue: " + escapeControls(value, limit) + '\n';
    }
    for (size_t i = 0; i < summary.ids.size(); ++i)
        if (summary.ids[i])
            text += "PdfID" + std::to_string(i) + ": " + hexLower(*summary.ids[i]) + '\n';
    if (summary.pageCount)
        text += "NumberOfPages: " + std::to_string(*summary.pageCount) + '\n';
    return text;
}
