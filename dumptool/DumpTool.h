#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The whole dump program: reads the command line (without the program name), dumps the
// document and returns the exit code. A password given as PROMPT is read as one line from
// input, which is read for nothing else. Messages go to errors, one line each.
int runDumpTool(
    const std::vector<std::string>& arguments, std::istream& input, std::ostream& errors);
