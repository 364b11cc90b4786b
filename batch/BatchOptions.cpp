#include "batch/BatchOptions.h"

#include "extract/PropertyCatalogue.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace
{
QStringList allProperties()
{
    QStringList headers;
    for (const Property& property : kPropertyCatalogue)
        headers.append(QString::fromLatin1(property.header));
    return headers;
}

// The headers named in a comma-separated list, put in catalogue order; nullopt and the unknown
// name when one is not a column header.
std::optional<QStringList> propertiesFromList(const QString& list, QString& unknown)
{
    QStringList wanted;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!allProperties().contains(name)) {
            unknown = name;
            return std::nullopt;
        }
        wanted.append(name);
    }
    QStringList ordered;
    for (const QString& header : allProperties())
        if (wanted.contains(header))
            ordered.append(header);
    return ordered;
}

std::optional<BatchFormat> formatNamed(const QString& name)
{
    if (name == QLatin1String("text"))
        return BatchFormat::Text;
    if (name == QLatin1String("tsv"))
        return BatchFormat::Tsv;
    if (name == QLatin1String("csv"))
        return BatchFormat::Csv;
    if (name == QLatin1String("jsonl"))
        return BatchFormat::Jsonl;
    return std::nullopt;
}

// What tells one file from another: device and inode (the canonical path where there are none);
// empty when the file does not exist.
QString fileIdentity(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QString::number(quint64(status.st_dev)) + QLatin1Char(':')
        + QString::number(quint64(status.st_ino));
#else
    return QFileInfo(path).canonicalFilePath().toCaseFolded();
#endif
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
    // Without --batch (or --help, --version) the window starts, and Qt takes its own options
    // such as -platform or -style.
    const QStringList ours { QStringLiteral("--batch"), QStringLiteral("--help"),
        QStringLiteral("-h"), QStringLiteral("--version") };
    if (std::none_of(
            arguments.begin(), arguments.end(), [&](const QString& a) { return ours.contains(a); }))
        return result;
    result.batch.properties = allProperties();
    bool batch = false;
    bool onlyPaths = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const auto value = [&](QString& target) {
            if (i + 1 >= arguments.size())
                return false;
            target = arguments.at(++i);
            return true;
        };
        if (onlyPaths || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            result.batch.paths.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyPaths = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.action = CommandLine::Action::Help;
            return result;
        } else if (argument == QLatin1String("--version")) {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (argument == QLatin1String("--batch")) {
            batch = true;
        } else if (argument == QLatin1String("--extension")) {
            if (!value(result.batch.extension) || result.batch.extension.isEmpty())
                return usageError(QStringLiteral("--extension needs an extension"));
        } else if (argument == QLatin1String("--properties")) {
            QString list;
            if (!value(list))
                return usageError(QStringLiteral("--properties needs a list of column headers"));
            QString unknown;
            const std::optional<QStringList> properties = propertiesFromList(list, unknown);
            if (!properties)
                return usageError(QStringLiteral("unknown property \"%1\"").arg(unknown));
            result.batch.properties = *properties;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            if (!value(result.batch.outputFile) || result.batch.outputFile.isEmpty())
                return usageError(QStringLiteral("%1 needs a file name").arg(argument));
        } else if (argument == QLatin1String("--xlsx")) {
            if (!value(result.batch.xlsxFile) || result.batch.xlsxFile.isEmpty())
                return usageError(QStringLiteral("--xlsx needs a file name"));
        } else if (argument == QLatin1String("--password-file")) {
            if (!value(result.batch.passwordFile) || result.batch.passwordFile.isEmpty())
                return usageError(QStringLiteral("--password-file needs a file name"));
        } else if (argument == QLatin1String("--timeout")) {
            QString seconds;
            bool ok = false;
            const double number = value(seconds) ? seconds.trimmed().toDouble(&ok) : 0;
            if (!ok || !std::isfinite(number) || number < 0)
                return usageError(
                    QStringLiteral("--timeout needs a number of seconds (0 for none)"));
            result.batch.timeoutSeconds = number;
        } else if (argument == QLatin1String("--jobs") || argument == QLatin1String("-j")) {
            QString count;
            bool ok = false;
            const int number = value(count) ? count.trimmed().toInt(&ok) : 0;
            if (!ok || number < 1)
                return usageError(QStringLiteral("--jobs needs a number of files, 1 or more"));
            result.batch.jobs = number;
        } else if (argument == QLatin1String("--format")) {
            QString name;
            if (!value(name))
                return usageError(QStringLiteral("--format needs text, tsv, csv or jsonl"));
            const std::optional<BatchFormat> format = formatNamed(name);
            if (!format)
                return usageError(
                    QStringLiteral("unknown format \"%1\" (text, tsv, csv or jsonl)").arg(name));
            result.batch.format = *format;
        } else if (argument == QLatin1String("--files-from")) {
            if (!value(result.batch.filesFrom) || result.batch.filesFrom.isEmpty())
                return usageError(QStringLiteral("--files-from needs a file name or -"));
        } else if (argument == QLatin1String("-0") || argument == QLatin1String("--null")) {
            result.batch.nulSeparated = true;
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    if (!batch)
        return usageError(QStringLiteral("the options and paths need --batch"));
    if (result.batch.paths.isEmpty() && result.batch.filesFrom.isEmpty())
        return usageError(QStringLiteral("no file or folder given"));
    if (result.batch.nulSeparated && result.batch.filesFrom.isEmpty())
        return usageError(QStringLiteral("-0 needs --files-from"));
    if (!result.batch.xlsxFile.isEmpty() && result.batch.format != BatchFormat::Text)
        return usageError(QStringLiteral("--format and --xlsx cannot be used together"));
    if (!result.batch.outputFile.isEmpty() && !result.batch.xlsxFile.isEmpty())
        return usageError(QStringLiteral("-o and --xlsx cannot be used together"));
    result.action = CommandLine::Action::Batch;
    return result;
}

QString outputClash(const BatchOptions& options, const QStringList& inputs)
{
    const bool workbook = !options.xlsxFile.isEmpty();
    const QString output = workbook ? options.xlsxFile : options.outputFile;
    if (output.isEmpty())
        return {};
    const QString identity = fileIdentity(output);
    if (identity.isEmpty())
        return {};
    const QString option = workbook ? QStringLiteral("--xlsx") : QStringLiteral("-o");
    if (!options.passwordFile.isEmpty() && fileIdentity(options.passwordFile) == identity)
        return QStringLiteral("%1 %2 would overwrite the password file").arg(option, output);
    for (const QString& input : inputs)
        if (fileIdentity(input) == identity)
            return QStringLiteral("%1 %2 would overwrite the input %3").arg(option, output, input);
    return {};
}

QString usageText()
{
    return QStringLiteral(
        "Usage: folioscope                       start the window\n"
        "       folioscope --batch [options] PATH...\n"
        "\n"
        "Reads the document properties of PDF files and writes them as aligned, tab-separated\n"
        "text (the layout of \"4. Save Results As Text File\") or in a format for other tools.\n"
        "PATHs are files, taken as they are, or folders, searched with all their subfolders.\n"
        "\n"
        "Options:\n"
        "  --extension EXT       files to take from folders (default pdf; * for all files)\n"
        "  --properties LIST     comma-separated column headers, for example\n"
        "                        \"Title,Author,Number Of Pages\" (default: all eleven)\n"
        "  --format FORMAT       text (default): aligned columns, CR LF;\n"
        "                        tsv: Tab-separated, one line per file, LF;\n"
        "                        csv: comma-separated as RFC 4180, CR LF;\n"
        "                        jsonl: one JSON object per file, with \"error\" when it\n"
        "                        could not be read, LF.\n"
        "                        tsv, csv and jsonl are written file by file as each is done\n"
        "  -o, --output FILE     write the results to FILE instead of standard output\n"
        "  --xlsx FILE           write a spreadsheet workbook instead of text\n"
        "  --password-file FILE  try the first line of FILE for files that need a password\n"
        "  --timeout SECONDS     stop reading a file after SECONDS (default 30; 0 for no limit)\n"
        "  -j, --jobs N          read N files at once (default: the number of cores)\n"
        "  --files-from FILE     also read the paths in FILE (- for standard input), one a line\n"
        "  -0, --null            the paths in --files-from are separated by NUL characters\n"
        "  --help                show this help\n"
        "  --version             show the version\n"
        "\n"
        "Properties: PDF Version, Producer, Creator, Title, Author, Subject, Keywords,\n"
        "Number Of Pages, Date Modified, Date Created, Date Accessed.\n"
        "\n"
        "Exit status: 0 when every file was read, 1 when some were not (their rows are still\n"
        "written), 2 for usage errors.\n");
}

QString versionText()
{
    return QStringLiteral("folioscope 1.0.0\n");
}
