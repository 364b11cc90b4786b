/*
 * Checks how the program reads its arguments, and two readers the batch mode depends on.
 * parseCommandLine turns the arguments into a CommandLine whose action says what to do: open the
 * window, run the batch, show help, the version or the property list, or report a usage error. The
 * batch settings or the error text come with it. PasswordList gives, for each file, the passwords
 * to try in turn. DoneRows reads a JSON-lines results file from an earlier run and says which
 * paths it already holds. The tests only build these objects and read back their results.
 */
#include "batch/BatchOptions.h"
#include "batch/DoneRows.h"
#include "batch/PasswordList.h"
#include "batch/PropertyNames.h"
#include "core/NativePath.h"
#include "extract/PropertyCatalogue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{
CommandLine parse(const QStringList& arguments)
{
    return parseCommandLine(arguments);
}
} // namespace

TEST(CommandLineParsing, NoBatchOptionStartsTheWindowWhateverQtIsGiven)
{
    EXPECT_EQ(parse({}).action, CommandLine::Action::Window);
    EXPECT_EQ(parse({ "-platform", "offscreen", "a.pdf" }).action, CommandLine::Action::Window);
    // Everything after "--" is a name, so this "-o" is not a batch option and does not cause the
    // "use --batch" error tested further down.
    EXPECT_EQ(parse({ "--", "-o" }).action, CommandLine::Action::Window);
}

TEST(CommandLineParsing, BatchDefaultsToTheFirstElevenPropertiesAndPdfFiles)
{
    const CommandLine line = parse({ "--batch", "/docs", "a.PDF" });
    ASSERT_EQ(line.action, CommandLine::Action::Batch);
    // Paths keep their order and case; the default extension is lowercase "pdf", yet "a.PDF" is
    // still kept as a path.
    EXPECT_EQ(line.batch.paths, (QStringList { "/docs", "a.PDF" }));
    EXPECT_EQ(line.batch.extensions, QStringList { "pdf" });
    // The first eleven of the catalogue, without the further properties.
    EXPECT_EQ(line.batch.properties,
        (QStringList { "PDF Version", "Producer", "Creator", "Title", "Author", "Subject",
            "Keywords", "Number Of Pages", "Date Modified", "Date Created", "Date Accessed" }));
    EXPECT_EQ(line.batch.timeoutSeconds, kDefaultTimeoutSeconds);
    // 0 stands for "not given"; an explicit "--jobs 0" is refused below.
    EXPECT_EQ(line.batch.jobs, 0);
    EXPECT_EQ(line.batch.format, BatchFormat::Text);
    EXPECT_FALSE(line.batch.utc);

    // Chosen properties come back in the catalogue's order, not the order typed, and spaces around
    // commas are dropped: "Number Of Pages, Title,Author" gives Title, Author, Number Of Pages.
    const CommandLine chosen
        = parse({ "--batch", "--properties", "Number Of Pages, Title,Author", "x.pdf" });
    EXPECT_EQ(chosen.batch.properties, (QStringList { "Title", "Author", "Number Of Pages" }));
}

TEST(CommandLineParsing, PropertiesAreNamedAsAPersonWritesThem)
{
    // Case, spaces and underscores do not matter, and short forms such as "pages" or
    // "file_modified" are accepted. "page size" and "Page_Sizes" still name two different
    // properties. Results are always in catalogue order, so "pdf_version" comes first.
    const std::pair<const char*, QStringList> cases[] = {
        { "number of pages,TITLE", { "Title", "Number Of Pages" } },
        { "NumberOfPages", { "Number Of Pages" } },
        { "pages,file_modified,pdf_version",
            { "PDF Version", "Number Of Pages", "Date Modified" } },
        { "page size,Page_Sizes", { "Page Size", "Page Sizes" } },
    };
    for (const auto& [list, properties] : cases) {
        const CommandLine line = parse({ "--batch", "--properties", list, "x" });
        ASSERT_EQ(line.action, CommandLine::Action::Batch)
            << list << ": " << line.error.toStdString();
        EXPECT_EQ(line.batch.properties, properties) << list;
    }
    // "All" picks the whole catalogue, which is more than the eleven defaults.
    const CommandLine all = parse({ "--batch", "--properties=All", "x" });
    EXPECT_EQ(all.batch.properties.size(), qsizetype(kPropertyCatalogue.size()));
}

TEST(CommandLineParsing, EveryGnuSpellingMeansTheSame)
{
    struct Case
    {
        QStringList arguments;
        int jobs;
        BatchFormat format;
        QString output;
        QStringList paths;
    };
    // The cases cover a value as the next argument, "=value", attached short values (-j4, -oout),
    // options placed after operands, "--" turning "-a" and "--jobs=9" into paths, and bundled
    // short flags such as "-0j4". "-o -" keeps "-" as the output. In the last case "--files-from
    // -" takes "-" as its value, and the output stays empty.
    const Case cases[] = {
        { { "--batch", "--jobs", "4", "--format", "csv", "-o", "out", "a" }, 4, BatchFormat::Csv,
            "out", { "a" } },
        { { "--batch", "--jobs=4", "--format=csv", "--output=out", "a" }, 4, BatchFormat::Csv,
            "out", { "a" } },
        { { "a", "--batch", "-j4", "-oout", "--format", "csv" }, 4, BatchFormat::Csv, "out",
            { "a" } },
        { { "--batch", "-j", "4", "-o", "-", "--", "-a", "--jobs=9" }, 4, BatchFormat::Text, "-",
            { "-a", "--jobs=9" } },
        { { "--batch", "-0j4", "--files-from", "-", "a" }, 4, BatchFormat::Text, "", { "a" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parse(c.arguments);
        ASSERT_EQ(line.action, CommandLine::Action::Batch) << line.error.toStdString();
        EXPECT_EQ(line.batch.jobs, c.jobs);
        EXPECT_EQ(line.batch.format, c.format);
        EXPECT_EQ(line.batch.outputFile, c.output);
        EXPECT_EQ(line.batch.paths, c.paths);
    }

    // Repeated list and extension options add up; an extension is written any common way.
    const CommandLine lists = parse({ "--batch", "--files-from", "a.txt", "--files-from=-",
        "--extension", "*.pdf", "--extension=.TXT", "--extension", "ps", "-0", "--utc" });
    ASSERT_EQ(lists.action, CommandLine::Action::Batch);
    // Each --files-from is kept in the order given.
    EXPECT_EQ(lists.batch.filesFrom, (QStringList { "a.txt", "-" }));
    // A leading "*." or "." is stripped but case is kept: "*.pdf" gives pdf and ".TXT" gives TXT.
    EXPECT_EQ(lists.batch.extensions, (QStringList { "pdf", "TXT", "ps" }));
    // -0 is accepted here because a --files-from list is given; on its own it is a usage error
    // (see the "-0" case below).
    EXPECT_TRUE(lists.batch.nulSeparated);
    EXPECT_TRUE(lists.batch.utc);
}

TEST(CommandLineParsing, UsageErrorsNameWhatIsWrong)
{
    // Only a fragment of each error is checked. A misspelt property gets the nearest name
    // suggested, while one with no near match points to --list-properties. The shard must lie
    // within its count: 0/3, 4/3 and a bare 1 are refused. Standard input cannot feed two lists.
    // Some options need another: the csv formula guard needs --format csv, and --skip-done needs
    // jsonl output read from a file. Other pairs conflict: --xlsx with -o or --format csv, and -q
    // with --progress.
    const std::pair<QStringList, const char*> cases[] = {
        { { "--batch", "--properties", "Title,Titel", "x" }, "\"Titel\"; did you mean \"Title\"?" },
        { { "--batch", "--properties", "xyzzy", "x" }, "--list-properties" },
        { { "--batch", "--properties=", "x" }, "at least one property" },
        { { "--batch", "--properties", " , ", "x" }, "at least one property" },
        { { "--batch", "-leading dash.pdf" }, "put -- before it: -- \"-leading dash.pdf\"" },
        { { "--batch", "--shard", "0/3", "x" }, "--shard" },
        { { "--batch", "--shard=4/3", "x" }, "--shard" },
        { { "--batch", "--shard=1", "x" }, "--shard" },
        { { "--batch", "--csv-formula-guard", "x" }, "--format csv" },
        { { "--batch" }, "no file" },
        { { "--batch", "--frobnicate", "x" }, "--frobnicate" },
        { { "--batch", "-x", "a" }, "-x" },
        { { "--batch", "--utc=yes", "a" }, "--utc" },
        { { "--batch", "x", "-o" }, "-o" },
        { { "--batch", "x", "--format" }, "--format" },
        { { "--batch", "-o", "a", "--xlsx", "b", "x" }, "--xlsx" },
        { { "--batch", "--format", "json", "x" }, "text, tsv, csv or jsonl" },
        { { "--batch", "--format", "csv", "--xlsx", "a", "x" }, "--xlsx" },
        { { "--batch", "--jobs", "0", "x" }, "--jobs" },
        { { "--batch", "-jmany", "x" }, "--jobs" },
        { { "--batch", "--timeout", "-1", "x" }, "--timeout" },
        { { "--batch", "--timeout=inf", "x" }, "--timeout" },
        { { "--batch", "--extension=", "x" }, "--extension" },
        { { "--batch", "-0", "x" }, "-0" },
        { { "--batch", "--files-from", "-", "--password-file", "-" }, "standard input" },
        { { "--batch", "-q", "--progress", "x" }, "--quiet" },
        { { "--batch", "--skip-done", "run.jsonl", "x" }, "--format jsonl" },
        { { "--batch", "--format=jsonl", "--skip-done", "-", "x" }, "standard input" },
        // The batch mode's options without it: no window is started to say so.
        { { "--format", "csv", "x.pdf" }, "use --batch" },
        { { "-j2", "x.pdf" }, "use --batch" },
    };
    for (const auto& [arguments, named] : cases) {
        const CommandLine line = parse(arguments);
        EXPECT_EQ(line.action, CommandLine::Action::UsageError)
            << arguments.join(' ').toStdString();
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(named)))
            << arguments.join(' ').toStdString() << ": " << line.error.toStdString();
    }
}

TEST(CommandLineParsing, HelpAndVersion)
{
    EXPECT_EQ(parse({ "--help" }).action, CommandLine::Action::Help);
    // -h wins even over an unknown option that would otherwise be a usage error.
    EXPECT_EQ(parse({ "--batch", "-h", "--frobnicate" }).action, CommandLine::Action::Help);
    EXPECT_EQ(parse({ "--batch", "--version" }).action, CommandLine::Action::Version);
    EXPECT_EQ(parse({ "--list-properties" }).action, CommandLine::Action::ListProperties);
    // One property per line, tab-separated: the shown name, the key, then the kind of value.
    EXPECT_TRUE(propertiesText().startsWith("PDF Version\tpdf_version\tversion\n"));
    EXPECT_TRUE(propertiesText().contains("\nTagged\ttagged\tyes/no\n"));
    const QString help = usageText();
    // Every batch format must be described in the help as "  name: ".
    for (const BatchFormatName& format : kBatchFormats)
        EXPECT_TRUE(help.contains(QStringLiteral("  %1: ").arg(format.name))) << format.name;
    EXPECT_TRUE(help.contains(QStringLiteral("-j, --jobs N")));
    EXPECT_TRUE(help.contains(QStringLiteral("(default %1;").arg(kDefaultTimeoutSeconds)));
}

// The manual page lists the options --help lists, no more and no fewer.
TEST(CommandLineParsing, TheManualAndTheHelpListTheSameOptions)
{
    // The manual's path comes from a build definition; the test fails if it cannot be read.
    QFile manual(QStringLiteral(FOLIOSCOPE_MANUAL));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(manual.readAll());
    const qsizetype start = page.indexOf(".SS Options\n");
    const qsizetype end = page.indexOf("\n.SS ", start + 1);
    ASSERT_GT(start, 0);
    // The option a .TP paragraph of the section names first.
    QStringList inManual { "batch" }; // the synopsis's
    const QStringList paragraphs = page.mid(start, end - start).split(".TP\n");
    // In roff source a hyphen is written "\-", so "\-\-files\-from" matches; the backslashes are
    // then removed, giving "files-from".
    static const QRegularExpression manualName(QStringLiteral("\\\\-\\\\-((?:\\\\-|[a-z0-9])+)"));
    // mid(1) drops the text before the first .TP. Only each paragraph's first line is searched, so
    // options mentioned inside descriptions are not counted.
    for (const QString& paragraph : paragraphs.mid(1)) {
        const QRegularExpressionMatch match = manualName.match(paragraph.section('\n', 0, 0));
        if (match.hasMatch())
            inManual.append(match.captured(1).remove(QStringLiteral("\\")));
    }
    QStringList inHelp;
    // Matches help lines such as "  -j, --jobs N" and keeps "jobs"; the two leading spaces are
    // required.
    static const QRegularExpression helpName(QStringLiteral("^  (?:-., )?--([a-z0-9-]+)"));
    for (const QString& line : usageText().split('\n'))
        if (const QRegularExpressionMatch match = helpName.match(line); match.hasMatch())
            inHelp.append(match.captured(1));
    // Sorting makes the order irrelevant, but an option listed twice still counts twice.
    inManual.sort();
    inHelp.sort();
    EXPECT_EQ(inManual, inHelp);
}

TEST(PasswordFile, AFilesOwnPasswordsComeFirstThenEveryLineInTurnEachOnce)
{
    // Lines without a tab are shared passwords, tried in file order. A "path<TAB>password" line
    // belongs to that path only, and everything after the first tab is the password, tabs
    // included. A trailing "\r" is dropped but a trailing space is kept. Empty lines and empty own
    // passwords are skipped.
    const PasswordList passwords("first\r\n\n/a.pdf\tmine\nsecond \n/b.pdf\tfirst\n"
                                 "/b.pdf\tother\twith tab\n/c.pdf\t\n");
    const std::pair<const char*, QStringList> cases[] = {
        { "/a.pdf", { "mine", "first", "second " } },
        { "/b.pdf", { "first", "other\twith tab", "second " } },
        { "/c.pdf", { "first", "second " } },
        { "/A.pdf", { "first", "second " } },
    };
    for (const auto& [path, expected] : cases) {
        QStringList tried;
        // next(path, refused) gives the password to try once `refused` passwords have failed, or
        // nothing when none are left. For /b.pdf, its own "first" is not tried again among the
        // shared ones.
        for (int refused = 0; const std::optional<QString> next = passwords.next(path, refused);
             ++refused)
            tried.append(*next);
        EXPECT_EQ(tried, expected) << path;
    }
    // An empty list offers nothing, even for the first try.
    EXPECT_FALSE(PasswordList().next("/a.pdf", 0));
}

TEST(SkipDone, WholeRowsWithAPathAreDoneMatchedByTheBytesOfTheirName)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows' names are text: no name is bytes that are not UTF-8";
#endif
    QTemporaryDir temp;
    const QString file = temp.filePath("run.jsonl");
    // Each call truncates the file and writes only the given rows.
    const auto write = [&](const QByteArray& rows) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(rows);
    };
    // Not a row: a line that is not one JSON object with a path, and the last one, cut off.
    write("{\"path\":\"/a.pdf\",\"error\":null}\n"
          "{\"path\":\"/failed.pdf\",\"error\":\"metadata dump: bad\"}\n"
          "{\"path\":\"/broken.pdf\",\n"
          "[\"/array.pdf\"]\n"
          "{\"title\":\"/untitled.pdf\"}\n"
          "{\"path\":\"/shown\xef\xbf\xbd.pdf\",\"path_bytes\":\"L2NhZukucGRm\"}\n"
          "{\"path\":\"/cut.pdf\"}");
    // Even a row with an error counts as done. Broken JSON, an array, an object without "path" and
    // the last line with no newline do not count. Matching is case-sensitive, so "/A.pdf" is not
    // held.
    const DoneRows done(file);
    // A row with path_bytes is the file's whose name has those bytes, whatever its path says.
    const std::pair<QString, bool> cases[] = {
        { "/a.pdf", true },
        { "/failed.pdf", true },
        { "/broken.pdf", false },
        { "/array.pdf", false },
        { "/untitled.pdf", false },
        { "/cut.pdf", false },
        { "/A.pdf", false },
        { pathFromNative("/caf\xe9.pdf"), true },
        { pathFromNative("/shown\xff.pdf"), false },
    };
    // Among the raw-byte names, only the one the path_bytes row gives is held; the shown text in
    // that row's "path" matches nothing.
    for (const auto& [path, held] : cases)
        EXPECT_EQ(done.holds(path), held) << path.toStdString();
    // Without path_bytes, a row is the file's whose name is the very text of its path: one that
    // reads like an escape is never another name shown so.
    write("{\"path\":\"/caf\\\\xE9.pdf\"}\n");
    EXPECT_FALSE(DoneRows(file).holds(pathFromNative("/caf\xe9.pdf")));
    EXPECT_TRUE(DoneRows(file).holds("/caf\\xE9.pdf"));
    // A results file that does not exist holds nothing and raises no failure.
    EXPECT_FALSE(DoneRows(temp.filePath("none.jsonl")).holds("/a.pdf"));
}
