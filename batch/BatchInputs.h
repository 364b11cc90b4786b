#pragma once

#include "batch/BatchOptions.h"
#include "inputs/DirectoryReader.h"

#include <QStringList>

// The files a batch run reads: the paths of the command line, then those of the list file
// (--files-from), folders walked for the files of the chosen extension.

// The files to read: the paths of the command line, then those of the list file; folders are
// walked. Throws Failure when the list file cannot be read.
QStringList collectInputs(const BatchOptions& options, const SkipReport& skipped);
