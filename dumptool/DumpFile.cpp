/*
 * Writes a finished dump by one of three routes chosen in writeDump: standard output for "-", a
 * temporary file renamed over the path when the path is absent or a regular file, or a direct
 * write for anything else. Each route keeps the errno text of the step that failed before a later
 * call can change it, and reports it as a DumpError with DumpFailed.
 */
#include "dumptool/DumpFile.h"

#include "dumptool/DumpError.h"
#include "dumptool/SystemFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace
{

std::string systemMessage()
{
    // Reads errno at the moment of the call, so each caller takes it right after the call that
    // failed.
    return std::strerror(errno);
}

void writeToStandardOutput(const std::string& text)
{
    // The flush makes an error held in the stdio buffer show up here rather than at exit.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw DumpError(DumpFailed, "cannot write to standard output: " + systemMessage());
}

// Opens a new file with a name not in use, beside the path ("x" refuses an existing name).
FILE* createTemporary(const std::string& path, std::string& temporary)
{
    std::random_device random;
    // Up to 100 random suffixes from 0 to 999999 are tried; only a name clash (EEXIST) leads to
    // another try, and any other failure ends the loop and is reported.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".part" + std::to_string(random() % 1000000);
        if (FILE* file = openForWriting(temporary, true))
            return file;
        if (errno != EEXIST)
            break;
    }
    throw DumpError(DumpFailed, path + ": cannot create the dump: " + systemMessage());
}

// A FIFO, a device or the file a link points to is written where it is, as a stream: renaming
// a new file over it would put a plain file in the place of a device or of the link.
void writeInPlace(const std::string& path, const std::string& text)
{
    FILE* file = openForWriting(path, false);
    if (!file)
        throw DumpError(DumpFailed, path + ": cannot write the dump: " + systemMessage());
    const bool written
        = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    // The write error is kept before fclose, which may set errno again.
    const std::string writeError = written ? std::string() : systemMessage();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw DumpError(DumpFailed,
            path + ": cannot write the dump: " + (written ? systemMessage() : writeError));
}

bool isReplaceable(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a link is never regular here and is written in
    // place.
    const auto type = std::filesystem::symlink_status(std::filesystem::u8path(path), error).type();
    return type == std::filesystem::file_type::not_found
        || type == std::filesystem::file_type::regular;
}

void writeThroughTemporary(const std::string& path, const std::string& text)
{
    std::string temporary;
    FILE* file = createTemporary(path, temporary);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const std::string writeError = written ? std::string() : systemMessage();
    const bool closed = std::fclose(file) == 0;
    std::error_code renameError;
    if (written && closed)
        std::filesystem::rename(
            std::filesystem::u8path(temporary), std::filesystem::u8path(path), renameError);
    if (!written || !closed || renameError) {
        const std::string reason = !written ? writeError
            : !closed                       ? systemMessage()
                                            : renameError.message();
        // The temporary is removed after any failure, a failed rename included; the removal's own
        // error goes into renameError, whose message has already been taken.
        std::filesystem::remove(std::filesystem::u8path(temporary), renameError);
        throw DumpError(DumpFailed, path + ": cannot write the dump: " + reason);
    }
}

} // namespace

void writeDump(const std::string& path, const std::string& text)
{
    if (path == "-")
        writeToStandardOutput(text);
    else if (isReplaceable(path))
        writeThroughTemporary(path, text);
    else
        writeInPlace(path, text);
}
