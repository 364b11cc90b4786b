/*
 * The Windows side of the system helpers: UTF-8 names and arguments are converted to and from
 * UTF-16 for the wide Win32 calls. Win32 error codes are turned into errno values or UTF-8 text. A
 * vectored exception handler ends the process when a mapped document fails with an in-page error.
 */
#include "dumptool/SystemFiles.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{
const char* g_cutShortMessage = "";
int g_cutShortExitCode = 1;

// Asks once for the needed size, then converts into a string of that size; a failed or empty
// conversion gives an empty string.
std::string utf8Of(const wchar_t* text, int length)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(std::max(size, 0)), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Only the codes callers test for get their own errno value; every other code becomes EIO.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

// A mapped file cut short or gone under the reader (a network share that went away) makes the
// read fail with an in-page error.
LONG WINAPI onPageError(EXCEPTION_POINTERS* exception)
{
    // Other exceptions are passed on to the next handler untouched.
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR)
        return EXCEPTION_CONTINUE_SEARCH;
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), g_cutShortMessage,
        DWORD(std::strlen(g_cutShortMessage)), &written, nullptr);
    ::TerminateProcess(::GetCurrentProcess(), UINT(g_cutShortExitCode));
    return EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

std::wstring wideName(const std::string& path)
{
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
    std::wstring name(size_t(std::max(size, 0)), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), name.data(), size);
    return name;
}

std::string systemErrorText(unsigned long error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? utf8Of(text, int(length)) : std::string();
    ::LocalFree(text);
    // Strips the trailing line end, full stop and spaces, so "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!message.empty()
        && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'
            || message.back() == ' '))
        message.pop_back();
    // With no system text, the number stands alone, for instance "error 5".
    return message.empty() ? "error " + std::to_string(error) : message;
}

std::vector<std::string> programArguments(int, char**)
{
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> given;
    // Starts at 1 so that the program name is left out, as on POSIX; if the command line cannot be
    // split, the list is empty.
    for (int i = 1; arguments && i < count; ++i)
        given.push_back(utf8Of(arguments[i], int(std::wcslen(arguments[i]))));
    ::LocalFree(arguments);
    return given;
}

std::FILE* openForWriting(const std::string& path, bool mustBeNew)
{
    // Other processes may read or delete the file while it is open. CREATE_NEW fails on an
    // existing name, which errnoOf turns into EEXIST.
    HANDLE file
        = ::CreateFileW(wideName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
            nullptr, mustBeNew ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOf(::GetLastError());
        return nullptr;
    }
    // On success the descriptor owns the handle, so only a failure here closes the handle
    // directly.
    const int descriptor = ::_open_osfhandle(intptr_t(file), _O_BINARY | _O_WRONLY);
    if (descriptor < 0) {
        ::CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = ::_fdopen(descriptor, "wb");
    // Closing the descriptor also closes the handle it took over.
    if (!stream)
        ::_close(descriptor);
    return stream;
}

void useBinaryStandardStreams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

void endWhenDocumentCutShort(const char* message, int exitCode)
{
    g_cutShortMessage = message;
    g_cutShortExitCode = exitCode;
    ::AddVectoredExceptionHandler(1, onPageError);
}
