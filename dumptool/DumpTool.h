#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The whole dump program: reads the command line (without the program name), dumps the
// document and returns the exit code. Messages go to errors, one line each.
int runDumpTool(const std::vector<std::string>& arguments, std::ostream& errors);
