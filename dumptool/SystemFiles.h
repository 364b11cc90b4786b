#pragma once

// The dump program names files as UTF-8 text; these hand such names to the system, which on
// Windows takes them as UTF-16. Plain C++, like the rest of the program.

#include <cstdio>
#include <string>
#include <vector>

// The program's arguments: on Windows read from the wide command line, so no name is lost to the
// ANSI code page; elsewhere the bytes as given.
std::vector<std::string> programArguments(int argc, char** argv);

// Opens the file for writing in binary: a new one when `mustBeNew` (failing with errno EEXIST
// when the name is taken), else created or emptied. Null with errno set when it cannot.
std::FILE* openForWriting(const std::string& path, bool mustBeNew);

// Standard input and output carry bytes as they are: no line-end translation.
void useBinaryStandardStreams();

// Should the mapped document be cut short under the reader (reading past its new end), the
// program writes the message to standard error and ends with the exit code.
void endWhenDocumentCutShort(const char* message, int exitCode);

#ifdef _WIN32
// The UTF-16 name for the UTF-8 one.
std::wstring wideName(const std::string& path);
// The system's text for a Win32 error code, in UTF-8.
std::string systemErrorText(unsigned long error);
#endif
