/*
 * Turns the command line into a CommandLine result and supplies the helpers the batch run needs
 * around it. One table of OptionSpec entries drives both parsing and the --help text, so each
 * option's name, value, help lines and effect live in a single place. parseCommandLine first
 * decides whether the arguments are meant for the batch mode at all. It then walks them, resolving
 * each long option or bundle of short options against the table and letting each entry's apply
 * function fill BatchOptions. It checks combinations of options only once every argument is read.
 * outputClash and sameFile compare files by identity rather than by spelling, and shardOf spreads
 * paths over shards by a hash of their bytes.
 */
#include "batch/BatchOptions.h"

#include "batch/PropertyNames.h"
#include "core/NativePath.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ToolProcess.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// The --format names, in the order formatsHelp and formatNames list them; the help column is
// copied verbatim into --help.
const BatchFormatName kBatchFormats[4] = {
    { "text", BatchFormat::Text, "aligned columns, CR LF (the default); written at the end" },
    { "tsv", BatchFormat::Tsv, "Tab-separated, \\t \\n \\r \\\\ escaped, an Error column, LF" },
    { "csv", BatchFormat::Csv, "comma-separated as RFC 4180, an Error column, CR LF" },
    { "jsonl", BatchFormat::Jsonl, "one JSON object per file, typed values, LF" },
};

namespace
{
// Every property header in catalogue order, for the property list at the end of the usage text.
QStringList allProperties()
{
    QStringList headers;
    for (const Property& property : kPropertyCatalogue)
        headers.append(QString::fromLatin1(property.header));
    return headers;
}

// The properties written when none are named: the window's default selection.
QStringList defaultProperties()
{
    QStringList headers;
    for (const Property& property : kPropertyCatalogue)
        if (property.chosenByDefault())
            headers.append(QString::fromLatin1(property.header));
    return headers;
}

// True when an argument that begins with "-" looks like the name of a file rather than options.
bool looksLikeFile(const QString& argument)
{
    // Used only to improve the error for an unknown option, e.g. "--draft.pdf" contains a dot, so
    // the message suggests putting -- before it.
    return argument.contains(QLatin1Char('.')) || argument.contains(QLatin1Char('/'))
        || argument.contains(QLatin1Char(' ')) || kindOfPath(argument) != PathKind::Missing;
}

// What tells one file from another: device and inode (the canonical path where there are none);
// empty when the file does not exist.
QString fileIdentity(const QString& path)
{
#ifdef Q_OS_UNIX
    // stat follows symbolic links, so a link and its target get the same identity and count as one
    // file.
    struct stat status;
    if (stat(nativePath(path).constData(), &status) != 0)
        return {};
    return QString::number(quint64(status.st_dev)) + QLatin1Char(':')
        + QString::number(quint64(status.st_ino));
#else
    // Without inodes the canonical path stands in; it is empty for a missing file, matching the
    // Unix branch, and case-folded so two spellings that differ only in case compare equal.
    return QFileInfo(path).canonicalFilePath().toCaseFolded();
#endif
}

QString formatNames()
{
    // The table has four entries, so takeLast never runs on an empty list; the result is "text,
    // tsv, csv or jsonl".
    QStringList names;
    for (const BatchFormatName& format : kBatchFormats)
        names.append(QString::fromLatin1(format.name));
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString formatsHelp()
{
    QString help = QStringLiteral("how to write the results:");
    for (const BatchFormatName& format : kBatchFormats)
        help += QStringLiteral("\n%1: %2")
                    .arg(QString::fromLatin1(format.name), QString::fromLatin1(format.help));
    return help;
}

// "pdf", ".pdf" and "*.pdf" all mean pdf; "*" and "*.*" every file.
QString cleanExtension(QString extension)
{
    // Traces: "*.pdf" drops "*" to ".pdf", then "." to "pdf"; "*" alone stays because of the size
    // check; "." becomes empty, which --extension rejects.
    extension = extension.trimmed();
    if (extension == QLatin1String("*.*"))
        return QStringLiteral("*");
    if (extension.size() > 1 && extension.startsWith(QLatin1Char('*')))
        extension.remove(0, 1);
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return extension;
}

// One option of the command line: how it is written, what --help says of it and what it does.
struct OptionSpec
{
    QString name; // the long name, without "--"
    QChar shortName; // null for none
    QString valueName; // empty for a switch
    QString help; // lines for --help
    // Stores the option's value; returns the usage error, empty when there is none.
    std::function<QString(BatchOptions& options, const QString& value)> apply;
    // Help and Version end the parsing at once; every other option is Batch.
    CommandLine::Action action = CommandLine::Action::Batch;
};

// Shared by the options whose value is a file name: an empty value such as "--output=" yields the
// given error instead of storing an empty name.
QString keep(QString& target, const QString& value, const QString& error)
{
    if (value.isEmpty())
        return error;
    target = value;
    return {};
}

// The options, in the order --help shows them.
const std::vector<OptionSpec>& optionTable()
{
    // Built once on first use; longOption and shortOption return pointers into this static vector,
    // which stay valid for the rest of the program.
    static const std::vector<OptionSpec> table {
        { QStringLiteral("batch"), {}, {},
            QStringLiteral("run without a window; every option below needs it"),
            [](BatchOptions&, const QString&) { return QString(); } },
        { QStringLiteral("extension"), {}, QStringLiteral("EXT"),
            QStringLiteral("take the files with this extension from folders (pdf, .pdf or *.pdf;\n"
                           "* for all files; default pdf); may be given again"),
            [](BatchOptions& options, const QString& value) {
                // The cleaned extension is what is stored, so "pdf", ".pdf" and "*.pdf" all add
                // the same entry.
                const QString extension = cleanExtension(value);
                if (extension.isEmpty())
                    return QStringLiteral("--extension needs an extension");
                options.extensions.append(extension);
                return QString();
            } },
        { QStringLiteral("properties"), {}, QStringLiteral("LIST"),
            QStringLiteral("comma-separated properties, for example \"Title,Author,\n"
                           "Number Of Pages\" (letter case and spaces aside; jsonl keys\n"
                           "such as pages too), or all; default: the first eleven, as\n"
                           "the window chooses them at first"),
            [](BatchOptions& options, const QString& value) {
                QString error;
                // propertiesFromList reports an unknown name through error; on success the list
                // replaces the defaults set before parsing.
                const std::optional<QStringList> properties = propertiesFromList(value, error);
                if (!properties)
                    return error;
                options.properties = *properties;
                return QString();
            } },
        { QStringLiteral("format"), {}, QStringLiteral("FORMAT"), formatsHelp(),
            [](BatchOptions& options, const QString& value) {
                // Names must match exactly, with no change of letter case.
                for (const BatchFormatName& format : kBatchFormats) {
                    if (value == QLatin1String(format.name)) {
                        options.format = format.format;
                        return QString();
                    }
                }
                return QStringLiteral("unknown format \"%1\" (%2)").arg(value, formatNames());
            } },
        { QStringLiteral("output"), QLatin1Char('o'), QStringLiteral("FILE"),
            QStringLiteral("write the results to FILE (- for standard output, the default)"),
            [](BatchOptions& options, const QString& value) {
                return keep(options.outputFile, value, QStringLiteral("-o needs a file name"));
            } },
        { QStringLiteral("xlsx"), {}, QStringLiteral("FILE"),
            QStringLiteral("write a spreadsheet workbook instead of text"),
            [](BatchOptions& options, const QString& value) {
                return keep(options.xlsxFile, value, QStringLiteral("--xlsx needs a file name"));
            } },
        { QStringLiteral("password-file"), {}, QStringLiteral("FILE"),
            QStringLiteral("try each line of FILE (- for standard input) in turn on files\n"
                           "that need a password; a line PATH<Tab>PASSWORD is tried\n"
                           "first, and only, on that file"),
            [](BatchOptions& options, const QString& value) {
                return keep(options.passwordFile, value,
                    QStringLiteral("--password-file needs a file name or -"));
            } },
        { QStringLiteral("skip-done"), {}, QStringLiteral("FILE"),
            QStringLiteral("with --format jsonl: leave out the files that FILE, the jsonl\n"
                           "of an earlier run, holds rows for, failed ones too (none while\n"
                           "it does not exist); with -o FILE the new rows are added to it"),
            [](BatchOptions& options, const QString& value) {
                // Refused because the earlier run's jsonl must be a file that the new rows can be
                // compared with and, with -o, appended to.
                if (value == QLatin1String("-"))
                    return QStringLiteral("--skip-done needs a file, not standard input");
                return keep(
                    options.skipDone, value, QStringLiteral("--skip-done needs a file name"));
            } },
        { QStringLiteral("timeout"), {}, QStringLiteral("SECONDS"),
            QStringLiteral("stop reading a file after SECONDS (default %1; 0 for no limit)")
                .arg(kDefaultTimeoutSeconds),
            [](BatchOptions& options, const QString& value) {
                bool ok = false;
                const double seconds = value.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(seconds) || seconds < 0)
                    return QStringLiteral("--timeout needs a number of seconds (0 for none)");
                options.timeoutSeconds = seconds;
                return QString();
            } },
        { QStringLiteral("jobs"), QLatin1Char('j'), QStringLiteral("N"),
            QStringLiteral("read N files at once (default: the number of cores)"),
            [](BatchOptions& options, const QString& value) {
                bool ok = false;
                // "0" and negative counts are refused, as is anything toInt cannot read, such as
                // "2.5".
                const int jobs = value.trimmed().toInt(&ok);
                if (!ok || jobs < 1)
                    return QStringLiteral("--jobs needs a number of files, 1 or more");
                options.jobs = jobs;
                return QString();
            } },
        { QStringLiteral("files-from"), {}, QStringLiteral("FILE"),
            QStringLiteral("also read the paths in FILE (- for standard input), one a line;\n"
                           "may be given again"),
            [](BatchOptions& options, const QString& value) {
                if (value.isEmpty())
                    return QStringLiteral("--files-from needs a file name or -");
                options.filesFrom.append(value);
                return QString();
            } },
        { QStringLiteral("null"), QLatin1Char('0'), {},
            QStringLiteral("the paths of --files-from are separated by NUL characters"),
            [](BatchOptions& options, const QString&) {
                options.nulSeparated = true;
                return QString();
            } },
        { QStringLiteral("utc"), {}, {},
            QStringLiteral("write times in UTC (\"Z\") rather than local time with its offset"),
            [](BatchOptions& options, const QString&) {
                options.utc = true;
                return QString();
            } },
        { QStringLiteral("progress"), {}, {},
            QStringLiteral("show the progress on standard error even when it is not a\n"
                           "terminal: a line every few seconds"),
            [](BatchOptions& options, const QString&) {
                options.progress = true;
                return QString();
            } },
        { QStringLiteral("quiet"), QLatin1Char('q'), {},
            QStringLiteral("write only failures to standard error: no progress, notices\n"
                           "or summary line"),
            [](BatchOptions& options, const QString&) {
                options.quiet = true;
                return QString();
            } },
        { QStringLiteral("shard"), {}, QStringLiteral("K/N"),
            QStringLiteral("read only shard K of N (from 1): the files whose path's\n"
                           "hash falls in it, so a list may change between shards"),
            [](BatchOptions& options, const QString& value) {
                // "2/3" gives shard 2 of 3; "3/2" fails K <= N, and "2" has one part, so both ok
                // flags stay false and the error is returned.
                const QStringList parts = value.split(QLatin1Char('/'));
                bool okShard = false;
                bool okCount = false;
                const int shard = parts.size() == 2 ? parts.at(0).toInt(&okShard) : 0;
                const int count = parts.size() == 2 ? parts.at(1).toInt(&okCount) : 0;
                if (!okShard || !okCount || count < 1 || shard < 1 || shard > count)
                    return QStringLiteral("--shard needs K/N, 1 <= K <= N");
                options.shard = shard;
                options.shardCount = count;
                return QString();
            } },
        { QStringLiteral("summary"), {}, QStringLiteral("FILE"),
            QStringLiteral("write the run's figures to FILE as one JSON object"),
            [](BatchOptions& options, const QString& value) {
                return keep(
                    options.summaryFile, value, QStringLiteral("--summary needs a file name"));
            } },
        { QStringLiteral("csv-formula-guard"), {}, {},
            QStringLiteral("with --format csv: put ' before a field that begins with\n"
                           "=, +, -, @, Tab or CR, so a spreadsheet takes no formula"),
            [](BatchOptions& options, const QString&) {
                options.csvFormulaGuard = true;
                return QString();
            } },
        { QStringLiteral("list-properties"), {}, {},
            QStringLiteral("list the properties: name, jsonl key and kind"), {},
            CommandLine::Action::ListProperties },
        { QStringLiteral("help"), QLatin1Char('h'), {}, QStringLiteral("show this help"), {},
            CommandLine::Action::Help },
        { QStringLiteral("version"), {}, {}, QStringLiteral("show the version"), {},
            CommandLine::Action::Version },
    };
    return table;
}

// Linear search; the table is short and each argument is looked up once.
const OptionSpec* longOption(const QString& name)
{
    for (const OptionSpec& option : optionTable())
        if (option.name == name)
            return &option;
    return nullptr;
}

const OptionSpec* shortOption(QChar name)
{
    for (const OptionSpec& option : optionTable())
        if (!option.shortName.isNull() && option.shortName == name)
            return &option;
    return nullptr;
}

// True when the argument is one of our options (or a bundle of our short ones), not one of Qt's.
bool isOurs(const QString& argument)
{
    // For a long option only the part before "=" is looked up, so "--format=csv" counts as ours.
    if (argument.startsWith(QLatin1String("--")))
        return longOption(argument.mid(2).section(QLatin1Char('='), 0, 0)) != nullptr;
    // Only the first letter after "-" is checked, so "-qz" counts as ours here even though the z
    // is refused later by the parser.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'))
        && shortOption(argument.at(1)) != nullptr;
}

CommandLine usageError(const QString& message)
{
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.error = message;
    return result;
}
} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    // Without an option of ours the window starts, and Qt takes its own options such as
    // -platform or -style.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    // Arguments after "--" are paths only, so an option-like name there cannot switch on the batch
    // mode.
    const QStringList leading = end < 0 ? arguments : arguments.mid(0, end);
    if (std::none_of(leading.begin(), leading.end(), isOurs))
        return result;
    // Set before the loop so that a later --properties replaces it.
    result.batch.properties = defaultProperties();
    bool batch = false;
    bool extensionsGiven = false;
    QString batchOnly; // the first option given that only the batch mode takes
    bool onlyPaths = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A bare "-" and every argument after "--" are kept as paths, in the order given.
        if (onlyPaths || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            result.batch.paths.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyPaths = true;
            continue;
        }
        // The options of this argument, each with its value; a short option that takes a value
        // takes the rest of the argument, or the next argument.
        std::vector<std::pair<const OptionSpec*, QString>> given;
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            // With "--format=csv" equals is 8, so mid(2, 6) gives "format"; without "=" the rest
            // of the argument is the name.
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            const OptionSpec* option = longOption(name);
            if (!option && looksLikeFile(argument))
                return usageError(QStringLiteral("unknown option --%1 (for a file named \"%2\", "
                                                 "put -- before it: -- \"%2\")")
                                      .arg(name, shownPath(argument)));
            if (!option)
                return usageError(QStringLiteral("unknown option --%1").arg(name));
            QString value;
            if (option->valueName.isEmpty()) {
                if (equals >= 0)
                    return usageError(QStringLiteral("--%1 takes no value").arg(name));
            } else if (equals >= 0) {
                value = argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, so "-o -" gives "-" and
                // "--output --quiet" takes "--quiet" as the file name.
                value = arguments.at(++i);
            } else {
                return usageError(QStringLiteral("--%1 needs %2").arg(name, option->valueName));
            }
            given.emplace_back(option, value);
        } else {
            // A bundle such as "-qj4" gives q as a switch, then j with the value "4"; the first
            // option that takes a value consumes the rest of the argument and ends the bundle.
            for (qsizetype j = 1; j < argument.size(); ++j) {
                const OptionSpec* option = shortOption(argument.at(j));
                if (!option && looksLikeFile(argument))
                    return usageError(QStringLiteral("unknown option -%1 (for a file named \"%2\", "
                                                     "put -- before it: -- \"%2\")")
                                          .arg(argument.at(j))
                                          .arg(shownPath(argument)));
                if (!option)
                    return usageError(QStringLiteral("unknown option -%1").arg(argument.at(j)));
                if (option->valueName.isEmpty()) {
                    given.emplace_back(option, QString());
                    continue;
                }
                QString value = argument.mid(j + 1);
                // "-j" at the end of an argument takes the next argument as its value, so "-j 4"
                // and "-j4" mean the same.
                if (value.isEmpty()) {
                    if (i + 1 >= arguments.size())
                        return usageError(QStringLiteral("-%1 needs %2")
                                              .arg(argument.at(j))
                                              .arg(option->valueName));
                    value = arguments.at(++i);
                }
                given.emplace_back(option, value);
                break;
            }
        }
        for (const auto& [option, value] : given) {
            // Help, version and the property list end parsing at once, which is why their empty
            // apply functions are never called. "--help --jobs 0" shows the help, whereas "--jobs
            // 0 --help" fails at --jobs first.
            if (option->action != CommandLine::Action::Batch) {
                result.action = option->action;
                return result;
            }
            // Only the first batch-only option is remembered, to name it in the error raised when
            // --batch never appears.
            if (option->name == QLatin1String("batch"))
                batch = true;
            else if (batchOnly.isEmpty())
                batchOnly = QStringLiteral("--") + option->name;
            // The first --extension replaces the default; more add to it.
            if (option->name == QLatin1String("extension") && !extensionsGiven) {
                // Clears whatever extensions BatchOptions starts with, so "--extension txt" reads
                // only txt files, while a second --extension adds to the list.
                extensionsGiven = true;
                result.batch.extensions.clear();
            }
            const QString error = option->apply(result.batch, value);
            if (!error.isEmpty())
                return usageError(error);
        }
    }
    // Reached when an option of ours was seen but not --batch, e.g. "--jobs 4 a.pdf" gives "--jobs
    // is an option of the batch mode".
    if (!batch)
        return usageError(
            QStringLiteral("%1 is an option of the batch mode: use --batch").arg(batchOnly));
    const BatchOptions& options = result.batch;
    // These checks run after every argument is read, so the order in which options are written
    // does not matter.
    if (options.paths.isEmpty() && options.filesFrom.isEmpty())
        return usageError(QStringLiteral("no file or folder given"));
    if (options.nulSeparated && options.filesFrom.isEmpty())
        return usageError(QStringLiteral("-0 needs --files-from"));
    if (!options.xlsxFile.isEmpty() && options.format != BatchFormat::Text)
        return usageError(QStringLiteral("--format and --xlsx cannot be used together"));
    if (!options.outputFile.isEmpty() && !options.xlsxFile.isEmpty())
        return usageError(QStringLiteral("-o and --xlsx cannot be used together"));
    if (!options.skipDone.isEmpty() && options.format != BatchFormat::Jsonl)
        return usageError(QStringLiteral("--skip-done needs --format jsonl"));
    if (options.csvFormulaGuard && options.format != BatchFormat::Csv)
        return usageError(QStringLiteral("--csv-formula-guard needs --format csv"));
    if (options.progress && options.quiet)
        return usageError(QStringLiteral("--progress and --quiet cannot be used together"));
    // Each "-" among the --files-from lists and the password file would read standard input;
    // "--files-from - --password-file -" counts two and is refused.
    const qsizetype readers = options.filesFrom.count(QStringLiteral("-"))
        + (options.passwordFile == QLatin1String("-") ? 1 : 0);
    if (readers > 1)
        return usageError(QStringLiteral("standard input (-) can be read only once"));
    result.action = CommandLine::Action::Batch;
    return result;
}

QString outputClash(const BatchOptions& options, const QStringList& inputs)
{
    // Only one of the two can be set, because parseCommandLine refuses -o together with --xlsx.
    const bool workbook = !options.xlsxFile.isEmpty();
    const QString output = workbook ? options.xlsxFile : options.outputFile;
    if (output.isEmpty())
        return {};
    const QString identity = fileIdentity(output);
    // An output that does not exist yet cannot be any of the inputs, so there is nothing to
    // compare.
    if (identity.isEmpty())
        return {};
    const QString option = workbook ? QStringLiteral("--xlsx") : QStringLiteral("-o");
    if (!options.passwordFile.isEmpty() && fileIdentity(options.passwordFile) == identity)
        return QStringLiteral("%1 %2 would overwrite the password file").arg(option, output);
    // A list read from standard input has no file to clash with, so it is skipped.
    for (const QString& list : options.filesFrom)
        if (list != QLatin1String("-") && fileIdentity(list) == identity)
            return QStringLiteral("%1 %2 would overwrite the list of files %3")
                .arg(option, output, list);
    for (const QString& input : inputs)
        if (fileIdentity(input) == identity)
            return QStringLiteral("%1 %2 would overwrite the input %3").arg(option, output, input);
    return {};
}

// A missing first file never matches, so two missing paths are never the same file.
bool sameFile(const QString& a, const QString& b)
{
    const QString identity = fileIdentity(a);
    return !identity.isEmpty() && identity == fileIdentity(b);
}

QString usageText()
{
    QString text = QStringLiteral(
        "Usage: folioscope [FILE|FOLDER]...           start the window\n"
        "       folioscope --batch [options] PATH...\n"
        "\n"
        "Reads the document properties of PDF files and writes them as aligned, tab-separated\n"
        "text (the layout of \"4. Save Results As Text File\") or in a format for other tools.\n"
        "PATHs are files, taken as they are, or folders, searched with all their subfolders.\n"
        "\n"
        "Options:\n");
    // A left part shorter than this is padded so its first help line starts in column 26; a longer
    // one gets a line of its own, and the help starts on the next line.
    const qsizetype helpColumn = 26;
    for (const OptionSpec& option : optionTable()) {
        QString left = QStringLiteral("  ");
        if (!option.shortName.isNull())
            left += QStringLiteral("-%1, ").arg(option.shortName);
        left += QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty())
            left += QLatin1Char(' ') + option.valueName;
        // Help strings hold "\n" for their line breaks; every line after the first is indented to
        // the help column.
        const QStringList lines = option.help.split(QLatin1Char('\n'));
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l == 0 && left.size() < helpColumn)
                text += left.leftJustified(helpColumn, QLatin1Char(' '));
            else if (l == 0)
                text += left + QLatin1Char('\n') + QString(helpColumn, QLatin1Char(' '));
            else
                text += QString(helpColumn, QLatin1Char(' '));
            text += lines.at(l) + QLatin1Char('\n');
        }
    }
    // Lists the headers in catalogue order, which is the order --properties all uses.
    text += QStringLiteral("\nProperties (--properties, in this order): %1.\n")
                .arg(allProperties().join(QStringLiteral(", ")));
    text += QStringLiteral(
        "\n"
        "Exit status:\n"
        "  0  every file was read\n"
        "  1  some files could not be read (each has its row and its error)\n"
        "  2  the command line was wrong\n"
        "  3  some files need a password that the run does not have\n"
        "  4  the results could not all be written (a full disk, a closed output), or the\n"
        "     run was stopped (SIGINT, SIGTERM, SIGHUP; the finished rows are written)\n");
    return text;
}

int shardOf(const QString& path, int count)
{
    // Each byte of the native path is XORed into the hash, which is then multiplied, wrapping
    // modulo 2^64; the result depends only on the path, so a file falls in the same shard however
    // the list is ordered or grows.
    quint64 hash = 14695981039346656037ull;
    for (const char byte : nativePath(path)) {
        // The cast to quint8 keeps bytes above 127 from being sign-extended when char is signed.
        hash ^= quint8(byte);
        hash *= 1099511628211ull;
    }
    // Numbered from 1, as --shard K/N expects: a hash whose remainder by 4 is 3 gives shard 4.
    return int(hash % quint64(count)) + 1;
}

QString versionText()
{
    return QStringLiteral("folioscope 1.0.0\n");
}
