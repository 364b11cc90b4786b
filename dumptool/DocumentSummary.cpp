#include "dumptool/DocumentSummary.h"

#include "dumptool/DumpError.h"
#include "dumptool/DumpText.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__unix__) || defined(__APPLE__)
#define FOLIOSCOPE_MAP_FILES
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

const size_t headerWindow = 1024;

void checkHeader(const std::string& path, const char* start, size_t size)
{
    // qpdf's recovery would otherwise scan a large non-PDF file to its end before giving up.
    if (std::string_view(start, std::min(size, headerWindow)).find("%PDF-")
        == std::string_view::npos)
        throw DumpError(DumpFailed, path + ": not a PDF file");
}

#ifdef FOLIOSCOPE_MAP_FILES
// The document's bytes, mapped into memory: qpdf then reads them without a system call per
// read, and a large file costs address space, not memory.
class MappedFile
{
public:
    explicit MappedFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw DumpError(DumpFailed, path + ": cannot open: " + std::strerror(errno));
        struct stat status
        {
        };
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            throw DumpError(DumpFailed, path + ": cannot read: " + std::strerror(error));
        }
        if (!S_ISREG(status.st_mode)) {
            ::close(fd);
            throw DumpError(DumpFailed,
                path + ": cannot read: "
                    + (S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file"));
        }
        m_size = size_t(status.st_size);
        if (m_size > 0) {
            void* map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map == MAP_FAILED) {
                const int error = errno;
                ::close(fd);
                throw DumpError(DumpFailed, path + ": cannot read: " + std::strerror(error));
            }
            m_data = static_cast<const char*>(map);
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(const_cast<char*>(m_data), m_size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* data() const { return m_data ? m_data : ""; }
    size_t size() const { return m_size; }

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
};

// The document and the bytes it reads, which must outlive it.
struct OpenDocument
{
    std::shared_ptr<MappedFile> bytes;
    std::unique_ptr<QPDF> pdf;
};

OpenDocument openDocument(const std::string& path, const char* password)
{
    OpenDocument document { std::make_shared<MappedFile>(path), std::make_unique<QPDF>() };
    checkHeader(path, document.bytes->data(), document.bytes->size());
    document.pdf->setSuppressWarnings(true);
    document.pdf->processMemoryFile(
        path.c_str(), document.bytes->data(), document.bytes->size(), password);
    return document;
}
#else
using FileHandle = std::unique_ptr<FILE, int (*)(FILE*)>;

struct OpenDocument
{
    std::unique_ptr<QPDF> pdf;
};

OpenDocument openDocument(const std::string& path, const char* password)
{
    FileHandle file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        throw DumpError(DumpFailed, path + ": cannot open: " + std::strerror(errno));
    std::string head(headerWindow, '\0');
    head.resize(std::fread(&head[0], 1, head.size(), file.get()));
    if (std::ferror(file.get()))
        throw DumpError(DumpFailed, path + ": cannot read: " + std::strerror(errno));
    checkHeader(path, head.data(), head.size());
    std::rewind(file.get());
    OpenDocument document { std::make_unique<QPDF>() };
    document.pdf->setSuppressWarnings(true);
    document.pdf->processFile(path.c_str(), file.release(), true, password);
    return document;
}
#endif

bool isPasswordFailure(const QPDFExc& error)
{
    return error.getErrorCode() == qpdf_e_password;
}

// A wrong password does not stop a document that opens without one.
OpenDocument openWithPassword(const std::string& path, const std::optional<std::string>& password)
{
    try {
        return openDocument(path, password ? password->c_str() : nullptr);
    } catch (const QPDFExc& error) {
        if (!isPasswordFailure(error))
            throw;
        if (!password || password->empty())
            throw DumpError(DumpPasswordRequired, path + ": the document needs a password");
    }
    try {
        return openDocument(path, nullptr);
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

// A small root's kids are looked at too: their pages must add up to the root's count.
const int kidsChecked = 64;

std::optional<long long> pagesOfKids(QPDFObjectHandle kids)
{
    long long total = 0;
    for (int i = 0; i < kids.getArrayNItems(); ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        QPDFObjectHandle type = kid.getKey("/Type");
        if (type.isNameAndEquals("/Page"))
            total += 1;
        else if (type.isNameAndEquals("/Pages") && kid.getKey("/Count").isInteger())
            total += kid.getKey("/Count").getIntValue();
        else
            return std::nullopt;
    }
    return total;
}

// The root's /Count, when nothing contradicts it: at least one page per kid of the root, no
// more pages than the file has objects, and for a small root the sum of its kids' pages.
std::optional<long long> declaredPageCount(QPDF& pdf)
{
    QPDFObjectHandle pages = pdf.getTrailer().getKey("/Root").getKey("/Pages");
    QPDFObjectHandle count = pages.getKey("/Count");
    QPDFObjectHandle kids = pages.getKey("/Kids");
    QPDFObjectHandle size = pdf.getTrailer().getKey("/Size");
    if (!count.isInteger() || !kids.isArray() || !size.isInteger())
        return std::nullopt;
    const long long n = count.getIntValue();
    if (n < kids.getArrayNItems() || n > size.getIntValue())
        return std::nullopt;
    if (kids.getArrayNItems() <= kidsChecked && pagesOfKids(kids) != n)
        return std::nullopt;
    return n;
}

long long countPages(QPDF& pdf)
{
    // A repaired file's page tree is walked: its /Count was written for another layout.
    if (!pdf.anyWarnings()) {
        if (auto declared = declaredPageCount(pdf))
            return *declared;
    }
    return static_cast<long long>(pdf.getAllPages().size());
}

DocumentSummary summarize(QPDF& pdf)
{
    DocumentSummary summary;
    QPDFObjectHandle trailer = pdf.getTrailer();
    summary.info = readInfo(trailer.getKey("/Info"));
    summary.ids = readIds(trailer.getKey("/ID"));
    summary.pageCount = countPages(pdf);
    return summary;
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

DocumentSummary readDocumentSummary(
    const std::string& path, const std::optional<std::string>& password)
{
    try {
        OpenDocument document = openWithPassword(path, password);
        DocumentSummary summary = summarize(*document.pdf);
        keepUntilExit(std::move(document));
        return summary;
    } catch (const DumpError&) {
        throw;
    } catch (const std::exception& error) {
        throw DumpError(DumpFailed, path + ": cannot read the document: " + error.what());
    }
}

std::string formatDump(const DocumentSummary& summary)
{
    std::string text;
    for (const auto& [key, value] : summary.info) {
        text += "InfoBegin\nInfoKey: " + escapeControls(key)
            + "\nInfoValue: " + escapeControls(value) + '\n';
    }
    for (size_t i = 0; i < summary.ids.size(); ++i)
        if (summary.ids[i])
            text += "PdfID" + std::to_string(i) + ": " + hexLower(*summary.ids[i]) + '\n';
    text += "NumberOfPages: " + std::to_string(summary.pageCount) + '\n';
    return text;
}
