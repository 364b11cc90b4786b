#pragma once

#include "batch/BatchOptions.h"

#include <cstdio>

// Runs `folioscope --batch` without a window: the same folder walk, extraction run, dump
// program, file details and renderers as the window. Writes the results to standard output, a
// file or a workbook, and one line per failure to `err`. Returns the exit status: 0 when every
// file was read, 1 when some were not, 2 for a usage error.
int runBatch(
    const BatchOptions& options, const QString& programFolder, std::FILE* out, std::FILE* err);
