#include "dumptool/DumpTool.h"

#include "dumptool/DocumentSummary.h"
#include "dumptool/DumpCommand.h"
#include "dumptool/DumpError.h"
#include "dumptool/DumpFile.h"

#include <ostream>

int runDumpTool(const std::vector<std::string>& arguments, std::ostream& errors)
{
    const std::optional<DumpCommand> command = parseDumpCommand(arguments);
    if (!command) {
        errors << dumpUsage() << '\n';
        return DumpUsageError;
    }
    try {
        const DocumentSummary summary = readDocumentSummary(command->input, command->password);
        writeDump(command->output, formatDump(summary));
        return DumpSucceeded;
    } catch (const DumpError& error) {
        errors << "pdftk: " << error.what() << '\n';
        return error.code();
    } catch (const std::exception& error) {
        errors << "pdftk: " << error.what() << '\n';
        return DumpFailed;
    }
}
