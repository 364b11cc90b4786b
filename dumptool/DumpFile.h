#pragma once

#include <string>

// Writes the dump to the path, or to standard output for "-". A new file, or one that replaces a
// regular file, is written under a temporary name beside the path and renamed into place once
// complete, so nobody reads half a dump. Anything else the path names (a FIFO, a device, a link)
// is written to in place. Throws DumpError on failure, leaving no new file behind.
void writeDump(const std::string& path, const std::string& text);
