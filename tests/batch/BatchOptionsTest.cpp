#include "batch/BatchOptions.h"

#include <gtest/gtest.h>

namespace
{
CommandLine parse(std::initializer_list<const char*> words)
{
    QStringList arguments;
    for (const char* word : words)
        arguments.append(QString::fromUtf8(word));
    return parseCommandLine(arguments);
}
} // namespace

TEST(CommandLineParsing, NoBatchOptionStartsTheWindowWhateverQtIsGiven)
{
    EXPECT_EQ(parse({}).action, CommandLine::Action::Window);
    EXPECT_EQ(parse({ "-platform", "offscreen" }).action, CommandLine::Action::Window);
}

TEST(CommandLineParsing, BatchDefaultsToAllPropertiesAndPdfFiles)
{
    const CommandLine line = parse({ "--batch", "/docs", "a.PDF" });
    ASSERT_EQ(line.action, CommandLine::Action::Batch);
    EXPECT_EQ(line.batch.paths, (QStringList { "/docs", "a.PDF" }));
    EXPECT_EQ(line.batch.extension, "pdf");
    EXPECT_EQ(line.batch.properties.size(), 11);
    EXPECT_EQ(line.batch.properties.first(), "PDF Version");
    EXPECT_EQ(line.batch.properties.last(), "Date Accessed");
    EXPECT_TRUE(line.batch.outputFile.isEmpty());
}

TEST(CommandLineParsing, PropertiesComeInCatalogueOrderWhateverTheListsOrder)
{
    const CommandLine line
        = parse({ "--batch", "--properties", "Number Of Pages, Title,Author", "x.pdf" });
    ASSERT_EQ(line.action, CommandLine::Action::Batch);
    EXPECT_EQ(line.batch.properties, (QStringList { "Title", "Author", "Number Of Pages" }));
}

TEST(CommandLineParsing, UsageErrorsNameWhatIsWrong)
{
    const CommandLine unknown
        = parse({ "--batch", "--properties", "Title,Number of Pages", "x.pdf" });
    EXPECT_EQ(unknown.action, CommandLine::Action::UsageError);
    EXPECT_TRUE(unknown.error.contains("Number of Pages"));
    EXPECT_EQ(parse({ "--batch" }).action, CommandLine::Action::UsageError);
    EXPECT_EQ(
        parse({ "--batch", "--frobnicate", "x.pdf" }).action, CommandLine::Action::UsageError);
    EXPECT_EQ(parse({ "--batch", "x.pdf", "-o" }).action, CommandLine::Action::UsageError);
    EXPECT_EQ(parse({ "--batch", "-o", "a.txt", "--xlsx", "a.xlsx", "x.pdf" }).action,
        CommandLine::Action::UsageError);
    EXPECT_EQ(parse({ "--extension", "txt", "--batch" }).action, CommandLine::Action::UsageError);
}

TEST(CommandLineParsing, DoubleDashLetsPathsBeginWithADash)
{
    const CommandLine line = parse({ "--batch", "--extension", "*", "--", "-odd.pdf", "--help" });
    ASSERT_EQ(line.action, CommandLine::Action::Batch);
    EXPECT_EQ(line.batch.extension, "*");
    EXPECT_EQ(line.batch.paths, (QStringList { "-odd.pdf", "--help" }));
}

TEST(CommandLineParsing, HelpAndVersion)
{
    EXPECT_EQ(parse({ "--help" }).action, CommandLine::Action::Help);
    EXPECT_EQ(parse({ "--batch", "--version" }).action, CommandLine::Action::Version);
    EXPECT_TRUE(usageText().contains("--password-file"));
}

TEST(CommandLineParsing, JobsIsAPositiveNumberAndTheCoresUnlessGiven)
{
    EXPECT_EQ(parse({ "--batch", "a.pdf" }).batch.jobs, 0);
    EXPECT_EQ(parse({ "--batch", "--jobs", "3", "a.pdf" }).batch.jobs, 3);
    EXPECT_EQ(parse({ "--batch", "-j", "1", "a.pdf" }).batch.jobs, 1);
    for (const char* wrong : { "0", "-2", "many", "" }) {
        const CommandLine line = parse({ "--batch", "--jobs", wrong, "a.pdf" });
        EXPECT_EQ(line.action, CommandLine::Action::UsageError) << wrong;
        EXPECT_TRUE(line.error.contains("--jobs")) << wrong;
    }
    EXPECT_EQ(parse({ "--batch", "a.pdf", "--jobs" }).action, CommandLine::Action::UsageError);
    EXPECT_TRUE(usageText().contains("--jobs N"));
}

TEST(CommandLineParsing, TimeoutIsANumberOfSecondsThirtyUnlessGivenAndZeroForNone)
{
    EXPECT_EQ(parse({ "--batch", "a.pdf" }).batch.timeoutSeconds, 30);
    EXPECT_EQ(parse({ "--batch", "--timeout", "1.5", "a.pdf" }).batch.timeoutSeconds, 1.5);
    EXPECT_EQ(parse({ "--batch", "--timeout", "0", "a.pdf" }).batch.timeoutSeconds, 0);
    for (const char* wrong : { "-1", "soon", "inf", "" }) {
        const CommandLine line = parse({ "--batch", "--timeout", wrong, "a.pdf" });
        EXPECT_EQ(line.action, CommandLine::Action::UsageError) << wrong;
        EXPECT_TRUE(line.error.contains("--timeout")) << wrong;
    }
    EXPECT_EQ(parse({ "--batch", "a.pdf", "--timeout" }).action, CommandLine::Action::UsageError);
    EXPECT_TRUE(usageText().contains("--timeout SECONDS"));
}

TEST(CommandLineParsing, FormatsAndPathListsForOtherTools)
{
    EXPECT_EQ(parse({ "--batch", "x.pdf" }).batch.format, BatchFormat::Text);
    const std::pair<const char*, BatchFormat> formats[] = { { "text", BatchFormat::Text },
        { "tsv", BatchFormat::Tsv }, { "csv", BatchFormat::Csv }, { "jsonl", BatchFormat::Jsonl } };
    for (const auto& [name, format] : formats) {
        const CommandLine line = parse({ "--batch", "--format", name, "x.pdf" });
        ASSERT_EQ(line.action, CommandLine::Action::Batch) << name;
        EXPECT_EQ(line.batch.format, format) << name;
    }
    const CommandLine unknown = parse({ "--batch", "--format", "json", "x.pdf" });
    EXPECT_EQ(unknown.action, CommandLine::Action::UsageError);
    EXPECT_TRUE(unknown.error.contains("json"));
    EXPECT_EQ(parse({ "--batch", "x.pdf", "--format" }).action, CommandLine::Action::UsageError);
    EXPECT_EQ(parse({ "--batch", "--format", "csv", "--xlsx", "a.xlsx", "x.pdf" }).action,
        CommandLine::Action::UsageError);

    // A list of paths stands in for paths on the command line; both may be given.
    const CommandLine fromList = parse({ "--batch", "--files-from", "-", "-0" });
    ASSERT_EQ(fromList.action, CommandLine::Action::Batch);
    EXPECT_EQ(fromList.batch.filesFrom, "-");
    EXPECT_TRUE(fromList.batch.nulSeparated);
    EXPECT_TRUE(fromList.batch.paths.isEmpty());
    const CommandLine both = parse({ "--batch", "a.pdf", "--files-from", "list.txt" });
    ASSERT_EQ(both.action, CommandLine::Action::Batch);
    EXPECT_EQ(both.batch.paths, QStringList { "a.pdf" });
    EXPECT_FALSE(both.batch.nulSeparated);
    EXPECT_EQ(parse({ "--batch", "--files-from" }).action, CommandLine::Action::UsageError);
    EXPECT_EQ(parse({ "--batch", "-0", "x.pdf" }).action, CommandLine::Action::UsageError);
}
