#pragma once

#include "batch/BatchOptions.h"

#include <QString>

#include <cstdio>

// `folioscope --batch` without a window: the same folder walk, extraction run, dump program, file
// details and renderers as the window. Writes the results to standard output, a file or a
// workbook, and one line per failure to the error stream.
//
//     BatchJob job;
//     job.initializeFromArguments(arguments);
//     if (!job.wantsWindow()) {
//         job.run();
//         return job.exitCode();
//     }
class BatchJob
{
public:
    explicit BatchJob(std::FILE* out = stdout, std::FILE* err = stderr);

    // Reads the program's arguments (without the program name).
    void initializeFromArguments(const QStringList& arguments);
    // True when the arguments ask for no batch work: the window starts instead.
    bool wantsWindow() const { return m_line.action == CommandLine::Action::Window; }
    // The folder of the dump program; the running program's folder unless set.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // Does what the arguments ask: the batch run, the help, the version or the usage error.
    void run();
    // 0 when every file was read, 1 when some were not or the results could not be written, 2 for
    // a usage error.
    int exitCode() const { return m_exitCode; }

private:
    void runBatch();

    std::FILE* m_out;
    std::FILE* m_err;
    CommandLine m_line;
    QString m_programFolder;
    int m_exitCode = 0;
};
