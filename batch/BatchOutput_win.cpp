#include "batch/BatchOutput.h"

#include "core/Failure.h"
#include "core/SaveTarget.h"

#include <QDir>

#include <io.h>
#include <windows.h>

// On Windows the lock is a byte-range lock far beyond any byte the file will hold: a range lock
// there is enforced, so one on the file's bytes would keep the run itself from writing them.

namespace
{
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

HANDLE handleOf(int descriptor)
{
    return HANDLE(::_get_osfhandle(descriptor));
}

qint64 sizeOf(HANDLE file)
{
    LARGE_INTEGER size {};
    return ::GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}
} // namespace

OutputLock::OutputLock(const QString& path)
{
    const SaveTarget target = saveTargetOf(path);
    if (target.inPlace)
        return;
    const QString name = QDir::toNativeSeparators(target.path);
    m_path = name.toUtf8();
    HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw Failure(qt_error_string(int(::GetLastError())));
    m_made = ::GetLastError() != ERROR_ALREADY_EXISTS;
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return;
    }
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
    if (m_descriptor < 0)
        return;
    const bool empty = m_made && sizeOf(handleOf(m_descriptor)) == 0;
    ::_close(m_descriptor);
    if (empty)
        ::DeleteFileW(reinterpret_cast<const wchar_t*>(QString::fromUtf8(m_path).utf16()));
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
