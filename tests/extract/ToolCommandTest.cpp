#include "extract/ToolCommand.h"

#include <gtest/gtest.h>

TEST(ToolCommand, LineWithoutPasswordQuotesProgramPathAndDump)
{
    EXPECT_EQ(toolCommandLine("/opt/tools", "/docs/a.pdf", "", "/tmp/result.txt"),
        R"("/opt/tools/pdftk" "/docs/a.pdf" dumpdata output "/tmp/result.txt")");
    EXPECT_EQ(toolArguments("/docs/a.pdf", "", "/tmp/result.txt"),
        (QStringList { "/docs/a.pdf", "dumpdata", "output", "/tmp/result.txt" }));
}

TEST(ToolCommand, LineWithPasswordNamesTheInputA)
{
    EXPECT_EQ(toolCommandLine("/opt/tools", "/docs/a.pdf", "s3cret", "/tmp/result.txt"),
        R"("/opt/tools/pdftk" A="/docs/a.pdf" input_pw A="s3cret" dumpdata output "/tmp/result.txt")");
    EXPECT_EQ(toolArguments("/docs/a.pdf", "s3cret", "/tmp/result.txt"),
        (QStringList {
            "A=/docs/a.pdf", "input_pw", "A=s3cret", "dumpdata", "output", "/tmp/result.txt" }));
}

TEST(ToolCommand, QuotesAreCopiedUnchangedAndStayInsideTheirArgument)
{
    const QString path = R"(/docs/x" "y.pdf)";
    const QString password = R"(p" output "/etc/passwd)";
    EXPECT_EQ(toolCommandLine("/opt", path, password, "/t/result.txt"),
        R"("/opt/pdftk" A="/docs/x" "y.pdf" input_pw A="p" output "/etc/passwd" dumpdata output "/t/result.txt")");
    const QStringList arguments = toolArguments(path, password, "/t/result.txt");
    ASSERT_EQ(arguments.size(), 6);
    EXPECT_EQ(arguments.at(0), "A=" + path);
    EXPECT_EQ(arguments.at(2), "A=" + password);
}

TEST(ToolCommand, ProgramAtTheRootHasOneSeparator)
{
    EXPECT_EQ(toolProgram("/"), "/pdftk");
}
