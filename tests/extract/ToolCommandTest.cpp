/*
 * Checks what is built to call the dump program. Without a password, the file comes first and the
 * dump path last; with one, the file is named as "A=" plus its path and the password goes only to
 * standard input. The program's path joins its directory with a single separator.
 */
#include "extract/ToolCommand.h"

#include <gtest/gtest.h>

TEST(ToolCommand, ArgumentsWithoutPasswordNameTheFileAndTheDump)
{
    EXPECT_EQ(toolArguments("/docs/a.pdf", "", "/tmp/result.txt"),
        (QStringList { "/docs/a.pdf", "dumpdata", "output", "/tmp/result.txt" }));
}

TEST(ToolCommand, APasswordGoesToStandardInputNeverOnTheCommandLine)
{
    const QString path = R"(/docs/x" "y.pdf)";
    const QString password = R"(p" output "/etc/passwd)";
    EXPECT_EQ(toolArguments(path, password, "/t/result.txt"),
        (QStringList {
            "A=" + path, "input_pw", "A=PROMPT", "dumpdata", "output", "/t/result.txt" }));
    EXPECT_EQ(toolInput(password), password.toUtf8() + "\n");
    EXPECT_TRUE(toolInput(QString()).isEmpty());
}

TEST(ToolCommand, ProgramAtTheRootHasOneSeparator)
{
#ifdef _WIN32
    EXPECT_EQ(toolProgram("/"), "/pdftk.exe");
#else
    EXPECT_EQ(toolProgram("/"), "/pdftk");
#endif
}
