#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A temporary file for the readers that take a path, written anew with each input: in $TMPDIR,
// else in /dev/shm, else in /tmp. It is removed when the process ends normally.
class FuzzFile
{
public:
    // The file's path, holding exactly these bytes.
    static const std::string& write(const uint8_t* data, size_t size);
};
