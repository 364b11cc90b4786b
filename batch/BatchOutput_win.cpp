#include "batch/BatchOutput.h"

#include "core/Failure.h"
#include "core/SaveTarget.h"

#include <QDir>

#include <io.h>
#include <windows.h>

// On Windows a file that is open cannot be replaced, so the lock is not on the output itself but
// on a file beside it, "<output>.lock", which goes when its last handle closes, also when the
// program dies. The range locked lies far beyond any byte, since a range lock is enforced.

namespace
{
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

HANDLE handleOf(int descriptor)
{
    return HANDLE(::_get_osfhandle(descriptor));
}

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}
} // namespace

OutputLock::OutputLock(const QString& path)
{
    const SaveTarget target = saveTargetOf(path);
    if (target.inPlace)
        return;
    const QString name = QDir::toNativeSeparators(target.path);
    m_made = ::GetFileAttributesW(wide(name)) == INVALID_FILE_ATTRIBUTES;
    HANDLE file = ::CreateFileW(wide(name + QStringLiteral(".lock")), GENERIC_READ | DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw Failure(qt_error_string(int(::GetLastError())));
    OVERLAPPED at {};
    at.OffsetHigh = kLockOffsetHigh;
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            throw OutputBusy();
        throw Failure(qt_error_string(int(error)));
    }
    m_descriptor = ::_open_osfhandle(intptr_t(file), 0);
    if (m_descriptor < 0)
        ::CloseHandle(file);
}

OutputLock::~OutputLock()
{
    if (m_descriptor >= 0)
        ::_close(m_descriptor);
}

bool readerGone(std::FILE* stream)
{
    // The write end of a pipe whose reader has gone can no longer be asked about.
    const HANDLE handle = handleOf(::_fileno(stream));
    DWORD available = 0;
    return ::GetFileType(handle) == FILE_TYPE_PIPE
        && !::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)
        && ::GetLastError() == ERROR_BROKEN_PIPE;
}

bool isTerminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}
