#include "app/ProgramArguments.h"

#include <QCoreApplication>

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{
// True when the stream leads somewhere: a file, a pipe or a console given by the program that
// started this one.
bool leadsSomewhere(std::FILE* stream)
{
    const int descriptor = ::_fileno(stream);
    return descriptor >= 0 && ::_get_osfhandle(descriptor) >= 0;
}
} // namespace

QStringList programArguments(int, char**)
{
    int count = 0;
    wchar_t** given = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    QStringList arguments;
    for (int i = 1; given && i < count; ++i)
        arguments.append(QString::fromWCharArray(given[i]));
    ::LocalFree(given);
    return arguments;
}

QStringList argumentsLeftByQt(int, char**)
{
    // Qt reads the wide command line itself, less the options it took.
    return QCoreApplication::arguments().mid(1);
}

void useStartingConsole()
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!leadsSomewhere(stdout))
            std::freopen("CONOUT$", "w", stdout);
        if (!leadsSomewhere(stderr))
            std::freopen("CONOUT$", "w", stderr);
        if (!leadsSomewhere(stdin))
            std::freopen("CONIN$", "r", stdin);
        // The program's text is UTF-8.
        ::SetConsoleOutputCP(CP_UTF8);
    }
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}
