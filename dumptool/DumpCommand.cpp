#include "dumptool/DumpCommand.h"

#include <algorithm>
#include <cctype>

namespace
{

// The password that stands for "read it from standard input".
const char* const promptWord = "PROMPT";

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isDumpOperation(const std::string& word)
{
    const std::string lower = lowerCase(word);
    return lower == "dump_data" || lower == "dumpdata" || lower == "data_dump"
        || lower == "datadump" || lower == "dump_data_utf8";
}

bool isPasswordKeyword(const std::string& word)
{
    const std::string lower = lowerCase(word);
    return lower == "input_pw" || lower == "inputpw";
}

// "A=VALUE" gives VALUE for the handle A.
std::optional<std::string> handleValue(const std::string& word)
{
    if (word.size() < 2 || word[0] != 'A' || word[1] != '=')
        return std::nullopt;
    return word.substr(2);
}

// The document is never read from standard input, so "-" is no file name here.
bool isUsableInput(const std::string& path)
{
    return !path.empty() && path != "-";
}

std::optional<DumpCommand> tail(DumpCommand command, const std::vector<std::string>& rest)
{
    if (rest.size() != 3 || !isDumpOperation(rest[0]) || lowerCase(rest[1]) != "output"
        || rest[2].empty() || !isUsableInput(command.input))
        return std::nullopt;
    command.output = rest[2];
    return command;
}

} // namespace

std::optional<DumpCommand> parseDumpCommand(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 4)
        return tail(DumpCommand { arguments[0], std::nullopt, {} },
            { arguments.begin() + 1, arguments.end() });
    if (arguments.size() != 6 || !isPasswordKeyword(arguments[1]))
        return std::nullopt;
    const std::vector<std::string> rest(arguments.begin() + 3, arguments.end());
    const auto input = handleValue(arguments[0]);
    const auto password = handleValue(arguments[2]);
    // With one document a password without its handle belongs to it; only PROMPT is taken
    // that way, so that a stray word is not sent as a password.
    if (arguments[2] == promptWord)
        return tail(DumpCommand { input ? *input : arguments[0], std::nullopt, {}, true }, rest);
    if (input && password)
        return tail(*password == promptWord ? DumpCommand { *input, std::nullopt, {}, true }
                                            : DumpCommand { *input, *password, {}, false },
            rest);
    return std::nullopt;
}

const char* dumpUsage()
{
    return "usage: pdftk FILE dumpdata output DUMP | pdftk A=FILE input_pw A=PASSWORD dumpdata "
           "output DUMP";
}

const char* dumpVersionLine()
{
    return "pdftk: Folioscope's metadata dump program";
}
