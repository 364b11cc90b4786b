#include "extract/ToolCommand.h"

#include <gtest/gtest.h>

TEST(ToolCommand, ArgumentsWithoutPasswordNameTheFileAndTheDump)
{
    EXPECT_EQ(toolArguments("/docs/a.pdf", "", "/tmp/result.txt"),
        (QStringList { "/docs/a.pdf", "dumpdata", "output", "/tmp/result.txt" }));
}

TEST(ToolCommand, ArgumentsWithPasswordNameTheInputA)
{
    EXPECT_EQ(toolArguments("/docs/a.pdf", "s3cret", "/tmp/result.txt"),
        (QStringList {
            "A=/docs/a.pdf", "input_pw", "A=s3cret", "dumpdata", "output", "/tmp/result.txt" }));
}

TEST(ToolCommand, QuotesStayInsideTheirArgument)
{
    const QString path = R"(/docs/x" "y.pdf)";
    const QString password = R"(p" output "/etc/passwd)";
    const QStringList arguments = toolArguments(path, password, "/t/result.txt");
    ASSERT_EQ(arguments.size(), 6);
    EXPECT_EQ(arguments.at(0), "A=" + path);
    EXPECT_EQ(arguments.at(2), "A=" + password);
}

TEST(ToolCommand, ProgramAtTheRootHasOneSeparator)
{
    EXPECT_EQ(toolProgram("/"), "/pdftk");
}
