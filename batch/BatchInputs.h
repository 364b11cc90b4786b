#pragma once

#include "batch/BatchOptions.h"
#include "core/Failure.h"
#include "inputs/DirectoryReader.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

class QFile;

// The files a batch run reads: the paths of the command line, then those of the list files
// (--files-from), folders walked for the files of the chosen extensions.

// A list file of --files-from that could not be read.
class ListFileFailure : public Failure
{
public:
    ListFileFailure(const QString& list, const QString& message)
        : Failure(message)
        , m_list(list)
    { }
    const QString& list() const { return m_list; }

private:
    QString m_list;
};

// The files to read: the paths of the command line, then those of the list files in turn; folders
// are walked for the files of any of the extensions. Throws Failure when a list file cannot be
// read, naming it.
QStringList collectInputs(const BatchOptions& options, const SkipReport& skipped);

// Hands each record of the open file that a separator ends to `take`, without the separator,
// reading in chunks so that no file is held whole, and returns what follows the last separator.
// Throws Failure when the file cannot be read.
QByteArray readRecords(
    QFile& file, char separator, const std::function<void(const QByteArray&)>& take);
