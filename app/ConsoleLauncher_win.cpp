// folioscope.com: the program for a command prompt or PowerShell. Both start a windowed program
// without waiting for it and without a console; given the name "folioscope", they take this
// console program first, which runs folioscope.exe beside it with the same arguments and the
// same standard streams, waits for it and ends with its exit code, so that `folioscope --batch`
// writes where it was started and its exit code is seen.
#include <string>

#include <windows.h>

namespace
{
// The command line less the program's own name, as the system splits off the first argument.
const wchar_t* afterProgramName(const wchar_t* line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    return line;
}

std::wstring windowedProgram()
{
    std::wstring path(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(length);
    const size_t dot = path.find_last_of(L'.');
    return (dot == std::wstring::npos ? path : path.substr(0, dot)) + L".exe";
}

// The window's program takes Ctrl+C and Ctrl+Break itself; this one waits for it to end.
BOOL WINAPI waitForTheProgram(DWORD)
{
    return TRUE;
}
} // namespace

int main()
{
    ::SetConsoleCtrlHandler(waitForTheProgram, TRUE);
    const std::wstring program = windowedProgram();
    std::wstring line = L"\"" + program + L"\"" + afterProgramName(::GetCommandLineW());
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started {};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
            &startup, &started)) {
        const std::wstring message = L"folioscope: cannot start " + program + L"\r\n";
        DWORD written = 0;
        ::WriteConsoleW(::GetStdHandle(STD_ERROR_HANDLE), message.c_str(), DWORD(message.size()),
            &written, nullptr);
        return 2;
    }
    ::CloseHandle(started.hThread);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(started.hProcess, &exitCode);
    ::CloseHandle(started.hProcess);
    return int(exitCode);
}
