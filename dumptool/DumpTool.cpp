#include "dumptool/DumpTool.h"

#include "core/Secrets.h"
#include "dumptool/DocumentSummary.h"
#include "dumptool/DumpCommand.h"
#include "dumptool/DumpError.h"
#include "dumptool/DumpFile.h"
#include "dumptool/DumpText.h"

#include <istream>
#include <new>
#include <ostream>

namespace
{

// Longer passwords are cut here; no encryption of the format uses more than 127 bytes.
const size_t maxPasswordLength = 4096;

// One line, without its line end; an empty line or no line at all is no password.
std::optional<std::string> readPasswordLine(std::istream& input)
{
    std::string line;
    // Room for the longest at once, so that no copy of a part of it is left behind.
    line.reserve(maxPasswordLength);
    char c = 0;
    while (line.size() < maxPasswordLength && input.get(c) && c != '\n')
        line += c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return std::nullopt;
    return line;
}

} // namespace

int runDumpTool(
    const std::vector<std::string>& arguments, std::istream& input, std::ostream& errors)
{
    std::optional<DumpCommand> command = parseDumpCommand(arguments);
    if (!command) {
        errors << dumpUsage() << '\n';
        return DumpUsageError;
    }
    if (command->password || command->passwordFromInput)
        holdSecrets();
    // The password goes from memory as soon as the document is open.
    struct Wiped
    {
        std::optional<std::string>& password;
        ~Wiped()
        {
            if (password)
                wipeBytes(password->data(), password->size());
        }
    } wiped { command->password };
    try {
        if (command->passwordFromInput)
            command->password = readPasswordLine(input);
        const DocumentSummary summary = readDocumentSummary(command->input, command->password);
        if (command->password)
            wipeBytes(command->password->data(), command->password->size());
        writeDump(command->output, formatDump(summary));
        return DumpSucceeded;
    } catch (const DumpError& error) {
        errors << "pdftk: " << withShownName(error.what(), command->input) << '\n';
        return error.code();
    } catch (const std::bad_alloc&) {
        errors << "pdftk: " << shownName(command->input)
               << ": cannot read the document: out of memory\n";
        return DumpFailed;
    } catch (const std::exception& error) {
        errors << "pdftk: " << withShownName(error.what(), command->input) << '\n';
        return DumpFailed;
    }
}
