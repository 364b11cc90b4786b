#pragma once

#include "extract/ToolProcess.h"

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

// The formats of --format, by name: the one list that parsing, --help and the messages read.
struct BatchFormatName
{
    const char* name;
    BatchFormat format;
    const char* help;
};
extern const BatchFormatName kBatchFormats[4];

// What `folioscope --batch` was asked to do.
struct BatchOptions
{
    QStringList paths;
    // The extensions of the files taken from folders, without dot ("pdf"); "*" for every file.
    QStringList extensions { QStringLiteral("pdf") };
    // Column headers from the property catalogue, in catalogue order.
    QStringList properties;
    QString outputFile; // empty or "-": standard output
    QString xlsxFile; // set: write a workbook instead of text
    // Set: its passwords ("-": of standard input) are tried in turn on every file that needs one,
    // after those its lines give that file alone (see PasswordList).
    QString passwordFile;
    // Set: a jsonl file of an earlier run; the files it holds rows for are left out of this run.
    // When it is also the output, the rows of this run are added to it.
    QString skipDone;
    // Seconds the dump program and the file details helper may take per file; 0 for no limit.
    double timeoutSeconds = kDefaultTimeoutSeconds;
    // Files read at once (helpers, or dump programs); 0 for the number of cores.
    int jobs = 0;
    BatchFormat format = BatchFormat::Text;
    // More paths are read from these files ("-": standard input), one a line, or separated by
    // NUL characters when nulSeparated; they follow the paths of the command line.
    QStringList filesFrom;
    bool nulSeparated = false;
    // Times in UTC ("Z") in the machine formats, rather than local time with its offset.
    bool utc = false;
    // A progress line every few seconds on the error stream even when it is not a terminal.
    bool progress = false;
    // Only failures on the error stream: no progress, no notices, no summary line.
    bool quiet = false;
    // Set (from 1): only the files whose path falls in this shard of `shardCount` are read; see
    // shardOf().
    int shard = 0;
    int shardCount = 0;
    // Set: the run's figures are written there as one JSON object when it ends.
    QString summaryFile;
    // A csv field that a spreadsheet would take for a formula gets a leading "'".
    bool csvFormulaGuard = false;
};

// The shard (from 1) of `count` that a path falls in: by a hash of the path's bytes (64-bit
// FNV-1a), so that a file keeps its shard whatever else the list holds.
int shardOf(const QString& path, int count);

struct CommandLine
{
    enum class Action
    {
        Window, // no batch option: start the window
        Batch,
        Help,
        Version,
        ListProperties,
        UsageError,
    };
    Action action = Action::Window;
    BatchOptions batch;
    QString error; // for UsageError
};

// Reads the program's arguments (without the program name), GNU style: "--name value",
// "--name=value", "-j4", "-j 4", short options bundled ("-0j4"), "--" before paths that begin
// with "-", and options anywhere among the paths. Without any option of ours the window starts
// (Qt takes its own, such as -platform); batch options without --batch are a usage error.
CommandLine parseCommandLine(const QStringList& arguments);

// The usage error when the output file (-o or --xlsx) is one of the files the run reads: one of
// `inputs`, a list of files or the password file, the same file by device and inode whatever the
// path says. Empty when it is none of them (or does not exist yet).
QString outputClash(const BatchOptions& options, const QStringList& inputs);

// True when both paths name one file that exists, whatever the paths say.
bool sameFile(const QString& a, const QString& b);

// The --help text, from the table of options.
QString usageText();
QString versionText();
