// The metadata dump program run once per document by the extraction.
#include "dumptool/DumpCommand.h"
#include "dumptool/DumpError.h"
#include "dumptool/DumpTool.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>

namespace
{

// The document is mapped into memory; if another program cuts the file short meanwhile, reading
// past its new end raises SIGBUS. That is the file's fault, reported as such.
void fileCutShort(int)
{
    static const char message[] = "pdftk: the document was cut short while it was read\n";
    [[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
    ::_exit(DumpFailed);
}

} // namespace
#endif

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A reader that goes away is a failed write, reported as such, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(__unix__) || defined(__APPLE__)
    std::signal(SIGBUS, fileCutShort);
#endif
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::puts(dumpVersionLine());
        return std::fflush(stdout) == 0 ? DumpSucceeded : DumpFailed;
    }
    try {
        return runDumpTool(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cerr);
    } catch (const std::bad_alloc&) {
        // Run under a memory limit, the program may run out anywhere; the message needs none.
        std::fputs("pdftk: out of memory\n", stderr);
        return DumpFailed;
    }
}
