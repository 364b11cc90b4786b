// The metadata dump program run once per document by the extraction.
#include "dumptool/DumpError.h"
#include "dumptool/DumpTool.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A reader that goes away is a failed write, reported as such, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    try {
        return runDumpTool(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cerr);
    } catch (const std::bad_alloc&) {
        // Run under a memory limit, the program may run out anywhere; the message needs none.
        std::fputs("pdftk: out of memory\n", stderr);
        return DumpFailed;
    }
}
