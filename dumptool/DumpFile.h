#pragma once

#include <string>

// Writes the dump to the path, or to standard output for "-". A file is written under a
// temporary name beside the path and renamed into place once complete, so nobody reads half a
// dump. Throws DumpError on failure, leaving no file behind.
void writeDump(const std::string& path, const std::string& text);
