#include "dumptool/DocumentFile.h"

#include "dumptool/DumpError.h"
#include "dumptool/SystemFiles.h"

#include <windows.h>

// On Windows the document is mapped through a file mapping. While it is mapped the file cannot be
// cut short; a file on a share that goes away fails the read (see endWhenDocumentCutShort).

namespace
{
struct Handle
{
    HANDLE handle;
    ~Handle()
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};
} // namespace

DocumentFile::DocumentFile(const std::string& path)
{
    const std::wstring name = wideName(path);
    // A folder, or what the system keeps as a device, is no document.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        throw DumpError(DumpFailed, path + ": not a regular file");
    const Handle file { ::CreateFileW(name.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr) };
    if (file.handle == INVALID_HANDLE_VALUE)
        throw DumpError(DumpFailed, path + ": cannot open: " + systemErrorText(::GetLastError()));
    if (::GetFileType(file.handle) != FILE_TYPE_DISK)
        throw DumpError(DumpFailed, path + ": not a regular file");
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(file.handle, &size))
        throw DumpError(DumpFailed, path + ": cannot read: " + systemErrorText(::GetLastError()));
    if (std::uint64_t(size.QuadPart) > SIZE_MAX)
        throw DumpError(DumpFailed, path + ": cannot read: the file is too large");
    m_size = size_t(size.QuadPart);
    if (m_size == 0)
        return;
    const Handle mapping { ::CreateFileMappingW(
        file.handle, nullptr, PAGE_READONLY, 0, 0, nullptr) };
    void* view = mapping.handle ? ::MapViewOfFile(mapping.handle, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view)
        throw DumpError(DumpFailed, path + ": cannot read: " + systemErrorText(::GetLastError()));
    m_data = static_cast<const char*>(view);
}

DocumentFile::~DocumentFile()
{
    if (m_data)
        ::UnmapViewOfFile(m_data);
}
