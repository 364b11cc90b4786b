// A program for the Job Object tests on Windows: "allocate N" commits N MiB (exit 0, or 3 when
// refused), "spin" runs on the processor for ever, "spawn FILE" starts a copy of itself that
// sleeps, writes that copy's process number into FILE and sleeps; "sleep" sleeps.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

namespace
{
int allocate(int mebibytes)
{
    std::vector<char*> blocks;
    try {
        for (int i = 0; i < mebibytes; ++i) {
            blocks.push_back(new char[1 << 20]);
            std::memset(blocks.back(), 1, 1 << 20);
        }
    } catch (const std::bad_alloc&) {
        return 3;
    }
    return 0;
}

int spawn(const char* file)
{
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = std::wstring(L"\"") + self + L"\" sleep";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started {};
    if (!::CreateProcessW(
            self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return 4;
    std::ofstream(file) << started.dwProcessId << '\n';
    ::Sleep(INFINITE);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "allocate" && argc > 2)
        return allocate(std::atoi(argv[2]));
    if (mode == "spawn" && argc > 2)
        return spawn(argv[2]);
    if (mode == "spin") {
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    }
    if (mode == "sleep")
        ::Sleep(INFINITE);
    return 2;
}
