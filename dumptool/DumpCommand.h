#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks for: the document, its password if one was given or whether it is
// to be read from standard input, and where the dump goes ("-" for standard output).
struct DumpCommand
{
    std::string input;
    std::optional<std::string> password;
    std::string output;
    bool passwordFromInput = false;
};

// Reads the arguments after the program name. These forms are understood:
//   FILE dumpdata output DUMP
//   A=FILE input_pw A=PASSWORD dumpdata output DUMP
//   A=FILE input_pw A=PROMPT dumpdata output DUMP    (the password is read from standard input)
//   FILE input_pw PROMPT dumpdata output DUMP        (A=FILE too)
// The operation may also be spelled dump_data, data_dump, datadump or dump_data_utf8, and the
// keywords in any letter case. Anything else gives no command.
std::optional<DumpCommand> parseDumpCommand(const std::vector<std::string>& arguments);

// The one-line usage message.
const char* dumpUsage();

// What `pdftk --version` prints: one line that names this program as Folioscope's own, so that
// Folioscope can tell it from another dump program of the same name.
const char* dumpVersionLine();
