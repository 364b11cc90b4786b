#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bytes of the document to dump. Only a regular file (or a link to one) is read: a FIFO,
// device, socket or folder is refused without blocking, even when it is swapped in for the file
// after its name was checked. The bytes are mapped into memory: qpdf then reads them without a
// system call per read, and a large file costs address space, not memory. The path is UTF-8 on
// Windows (see SystemFiles.h).
class DocumentFile
{
public:
    // Throws DumpError when the file cannot be opened or read, or is not a regular file.
    explicit DocumentFile(const std::string& path);
    ~DocumentFile();
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    std::string_view bytes() const { return { m_data ? m_data : "", m_size }; }

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
};

// Where the document's "%PDF-" header starts, found in either letter case within the first
// headerSearchLimit bytes, or std::string_view::npos. A large file that is not a PDF costs no
// more than this search: qpdf's recovery would otherwise scan all of it before giving up.
size_t findPdfHeader(std::string_view bytes);
const size_t headerSearchLimit = size_t(1) << 20;
