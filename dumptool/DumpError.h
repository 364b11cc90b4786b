#pragma once

#include <stdexcept>
#include <string>

// Exit codes of the dump program.
enum DumpExitCode
{
    DumpSucceeded = 0,
    DumpFailed = 1, // unreadable, not a PDF, damaged beyond repair, dump not written
    DumpUsageError = 2, // the command line is not understood
    DumpPasswordRequired = 3 // the document needs a password that was not given or is wrong
};

// Why a document could not be dumped, with the message for standard error.
class DumpError : public std::runtime_error
{
public:
    DumpError(DumpExitCode code, const std::string& message)
        : std::runtime_error(message)
        , m_code(code)
    { }

    DumpExitCode code() const { return m_code; }

private:
    DumpExitCode m_code;
};
