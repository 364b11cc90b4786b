#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class BatchFormat
{
    Text, // the aligned layout of the saved text file
    Tsv,
    Csv,
    Jsonl,
};

// What `folioscope --batch` was asked to do.
struct BatchOptions
{
    QStringList paths;
    QString extension = QStringLiteral("pdf");
    // Column headers from the property catalogue, in catalogue order.
    QStringList properties;
    QString outputFile; // empty: standard output
    QString xlsxFile; // set: write a workbook instead of text
    QString passwordFile; // set: its first line is tried for every file that needs a password
    // Seconds the dump program and the file details helper may take per file; 0 for no limit.
    double timeoutSeconds = 30;
    // Files read at once (helpers, or dump programs); 0 for the number of cores.
    int jobs = 0;
    BatchFormat format = BatchFormat::Text;
    // Set: more paths are read from this file ("-": standard input), one a line, or separated by
    // NUL characters when nulSeparated; they follow the paths of the command line.
    QString filesFrom;
    bool nulSeparated = false;
};

struct CommandLine
{
    enum class Action
    {
        Window, // no batch option: start the window
        Batch,
        Help,
        Version,
        UsageError,
    };
    Action action = Action::Window;
    BatchOptions batch;
    QString error; // for UsageError
};

// Reads the program's arguments (without the program name).
CommandLine parseCommandLine(const QStringList& arguments);

// The usage error when the output file (-o or --xlsx) is one of the files the run reads: one of
// `inputs` or the password file, the same file by device and inode whatever the path says. Empty
// when it is none of them (or does not exist yet).
QString outputClash(const BatchOptions& options, const QStringList& inputs);

QString usageText();
QString versionText();
