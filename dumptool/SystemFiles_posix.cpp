/*
 * The POSIX side of the system helpers: arguments and file names are taken as bytes, and a SIGBUS
 * handler stands in for the cut-short check.
 */
#include "dumptool/SystemFiles.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace
{
// Kept in globals because the signal handler can reach nothing else.
const char* g_cutShortMessage = "";
int g_cutShortExitCode = 1;

// Uses only write and _exit, both async-signal-safe, so no stdio or allocation runs inside the
// handler.
void onCutShort(int)
{
    [[maybe_unused]] const ssize_t written
        = ::write(2, g_cutShortMessage, std::strlen(g_cutShortMessage));
    ::_exit(g_cutShortExitCode);
}
} // namespace

std::vector<std::string> programArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::FILE* openForWriting(const std::string& path, bool mustBeNew)
{
    // The "x" mode makes fopen fail with EEXIST when the file already exists.
    return std::fopen(path.c_str(), mustBeNew ? "wbx" : "wb");
}

void useBinaryStandardStreams()
{ }

void endWhenDocumentCutShort(const char* message, int exitCode)
{
    g_cutShortMessage = message;
    g_cutShortExitCode = exitCode;
    // Reading past the new end of a mapped file raises SIGBUS.
    std::signal(SIGBUS, onCutShort);
}
