/*
 * Tests parseDumpCommand, which turns an argument list into a command holding the input, an
 * optional password, a flag for reading the password from standard input, and the output, or gives
 * nothing when the list is not understood. Two forms are accepted: "input operation output file"
 * and "A=input input_pw A=password operation output file". The keywords are matched whatever their
 * case, and the operation has several accepted spellings.
 */
#include "dumptool/DumpCommand.h"

#include <gtest/gtest.h>

TEST(DumpCommand, ReadsTheFormWithoutPassword)
{
    const auto command = parseDumpCommand({ "in.pdf", "dumpdata", "output", "out.txt" });
    ASSERT_TRUE(command);
    EXPECT_EQ(command->input, "in.pdf");
    EXPECT_FALSE(command->password);
    EXPECT_EQ(command->output, "out.txt");
}

TEST(DumpCommand, ReadsTheFormWithPassword)
{
    // Only the first "=" separates the handle, so the password "se=cret" keeps its own "=".
    const auto command
        = parseDumpCommand({ "A=/x/in.pdf", "input_pw", "A=se=cret", "dumpdata", "output", "-" });
    ASSERT_TRUE(command);
    EXPECT_EQ(command->input, "/x/in.pdf");
    EXPECT_EQ(command->password, std::optional<std::string>("se=cret"));
    EXPECT_EQ(command->output, "-");

    // "A=" gives a password of no characters, not an absent one.
    const auto empty = parseDumpCommand({ "A=in.pdf", "INPUTPW", "A=", "dumpdata", "output", "o" });
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->password, std::optional<std::string>(""));
}

TEST(DumpCommand, AcceptsTheOperationsOtherSpellings)
{
    for (const char* operation :
        { "dump_data", "DumpData", "data_dump", "DATADUMP", "dump_data_utf8", "Dump_Data_UTF8" }) {
        // The output keyword is matched whatever its case.
        EXPECT_TRUE(parseDumpCommand({ "in.pdf", operation, "OUTPUT", "o" })) << operation;
    }
}

TEST(DumpCommand, RejectsEverythingElse)
{
    // Rejected lists: too few or too many arguments, an unknown operation, "out" for "output", an
    // empty output name, "-" as input, a handle on only one side, handle B, and user_pw in place
    // of input_pw.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        { "in.pdf" },
        { "in.pdf", "dumpdata", "output" },
        { "in.pdf", "dumpdatautf8", "output", "o" },
        { "in.pdf", "cat", "output", "o" },
        { "in.pdf", "dumpdata", "out", "o" },
        { "in.pdf", "dumpdata", "output", "" },
        { "-", "dumpdata", "output", "o" },
        { "in.pdf", "dumpdata", "output", "o", "extra" },
        { "in.pdf", "input_pw", "A=pw", "dumpdata", "output", "o" },
        { "A=in.pdf", "input_pw", "pw", "dumpdata", "output", "o" },
        { "B=in.pdf", "input_pw", "B=pw", "dumpdata", "output", "o" },
        { "A=in.pdf", "user_pw", "A=pw", "dumpdata", "output", "o" },
    };
    for (const auto& arguments : wrong) {
        std::string joined;
        // The arguments are joined only to name the failing case.
        for (const auto& argument : arguments)
            joined += argument + ' ';
        EXPECT_FALSE(parseDumpCommand(arguments)) << joined;
    }
}

TEST(DumpCommand, TakesPromptAsPasswordFromInput)
{
    // PROMPT is accepted with or without the handle, after a handled input or a bare one.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             { "A=in.pdf", "input_pw", "A=PROMPT", "dumpdata", "output", "o" },
             { "in.pdf", "input_pw", "PROMPT", "dumpdata", "output", "o" },
             { "A=in.pdf", "input_pw", "PROMPT", "dumpdata", "output", "o" } }) {
        const auto command = parseDumpCommand(arguments);
        ASSERT_TRUE(command) << arguments[2];
        EXPECT_EQ(command->input, "in.pdf");
        EXPECT_TRUE(command->passwordFromInput);
        EXPECT_FALSE(command->password);
        EXPECT_EQ(command->output, "o");
    }
    // "prompt" in lower case is a literal password, because PROMPT is matched with its case.
    const auto literal
        = parseDumpCommand({ "A=in.pdf", "input_pw", "A=prompt", "dumpdata", "output", "o" });
    ASSERT_TRUE(literal);
    EXPECT_FALSE(literal->passwordFromInput);
    EXPECT_EQ(literal->password, std::optional<std::string>("prompt"));
    // Reading the password from standard input is refused when the document is "-", and a handled
    // PROMPT after a bare input is refused as well.
    EXPECT_FALSE(parseDumpCommand({ "-", "input_pw", "PROMPT", "dumpdata", "output", "o" }));
    EXPECT_FALSE(parseDumpCommand({ "in.pdf", "input_pw", "A=PROMPT", "dumpdata", "output", "o" }));
}
