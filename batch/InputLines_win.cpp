#include "batch/InputLines.h"
#include "batch/InputWait.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// On Windows a list is read through the C library's descriptors, in binary. A pipe is watched
// with PeekNamedPipe and a console with its input handle; a stop cannot end a read that waits
// (see RunStop): a second stop ends the program.

namespace
{
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// True when the pipe holds bytes to read or has no writer any more.
bool pipeReady(HANDLE pipe)
{
    DWORD available = 0;
    return !::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0;
}
} // namespace

void awaitInput(int, int)
{ }

bool quietFor(int descriptor, int milliseconds)
{
    const HANDLE handle = HANDLE(::_get_osfhandle(descriptor));
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        QElapsedTimer waited;
        waited.start();
        while (!pipeReady(handle)) {
            if (waited.elapsed() >= milliseconds)
                return true;
            ::Sleep(5);
        }
        return false;
    }
    case FILE_TYPE_CHAR:
        return ::WaitForSingleObject(handle, DWORD(milliseconds)) == WAIT_TIMEOUT;
    default:
        // A file on disk has its bytes, or its end, at once.
        return false;
    }
}

qint64 readSome(int descriptor, char* buffer, qint64 size)
{
    const qint64 got = ::_read(descriptor, buffer, unsigned(std::min<qint64>(size, INT_MAX)));
    // A pipe whose writer is gone ends the list, as it does elsewhere.
    if (got < 0 && ::GetLastError() == ERROR_BROKEN_PIPE)
        return 0;
    return got;
}

void dropLineEnd(QByteArray& line)
{
    if (line.endsWith('\r'))
        line.chop(1);
}

InputFile::InputFile(const QString& path)
{
    if (path == QLatin1String("-")) {
        m_descriptor = 0;
        ::_setmode(0, _O_BINARY);
        return;
    }
    m_descriptor = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY);
    if (m_descriptor < 0)
        throw Failure(systemMessage(errno));
    m_owned = true;
}

InputFile::~InputFile()
{
    if (m_owned)
        ::_close(m_descriptor);
}
