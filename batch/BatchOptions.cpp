#include "batch/BatchOptions.h"

#include "extract/PropertyCatalogue.h"

#include <algorithm>
#include <cmath>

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
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    if (!batch)
        return usageError(QStringLiteral("the options and paths need --batch"));
    if (result.batch.paths.isEmpty())
        return usageError(QStringLiteral("no file or folder given"));
    if (!result.batch.outputFile.isEmpty() && !result.batch.xlsxFile.isEmpty())
        return usageError(QStringLiteral("-o and --xlsx cannot be used together"));
    result.action = CommandLine::Action::Batch;
    return result;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: folioscope                       start the window\n"
        "       folioscope --batch [options] PATH...\n"
        "\n"
        "Reads the document properties of PDF files and writes them as aligned, tab-separated\n"
        "text (the layout of \"4. Save Results As Text File\"). PATHs are files, taken as they\n"
        "are, or folders, searched with all their subfolders.\n"
        "\n"
        "Options:\n"
        "  --extension EXT       files to take from folders (default pdf; * for all files)\n"
        "  --properties LIST     comma-separated column headers, for example\n"
        "                        \"Title,Author,Number Of Pages\" (default: all eleven)\n"
        "  -o, --output FILE     write the text to FILE instead of standard output\n"
        "  --xlsx FILE           write a spreadsheet workbook instead of text\n"
        "  --password-file FILE  try the first line of FILE for files that need a password\n"
        "  --timeout SECONDS     stop reading a file after SECONDS (default 30; 0 for no limit)\n"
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
