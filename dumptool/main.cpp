// The metadata dump program run once per document by the extraction.
#include "dumptool/DumpCommand.h"
#include "dumptool/DumpError.h"
#include "dumptool/DumpTool.h"
#include "dumptool/SystemFiles.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A reader that goes away is a failed write, reported as such, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The document is mapped into memory; if another program cuts the file short meanwhile, the
    // read fails. That is the file's fault, reported as such.
    endWhenDocumentCutShort("pdftk: the document was cut short while it was read\n", DumpFailed);
    useBinaryStandardStreams();
    const std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::puts(dumpVersionLine());
        return std::fflush(stdout) == 0 ? DumpSucceeded : DumpFailed;
    }
    try {
        return runDumpTool(arguments, std::cin, std::cerr);
    } catch (const std::bad_alloc&) {
        // Run under a memory limit, the program may run out anywhere; the message needs none.
        std::fputs("pdftk: out of memory\n", stderr);
        return DumpFailed;
    }
}
