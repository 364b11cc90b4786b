// Runs the built dump program on documents made here and checks its dump and exit code.
#include "tests/dumptool/DumpProgramFixture.h"
#include "tests/dumptool/TestDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace
{

using Info = std::vector<std::pair<std::string, std::string>>;
using Encryption = TestDocument::Encryption;

// Builds a test document with a Title and an Author and the chosen encryption and user password;
// every other field keeps TestDocument's defaults.
TestDocument titled(const std::string& title, Encryption encryption = Encryption::None,
    const std::string& userPassword = {})
{
    TestDocument document;
    document.info = { { "Title", title }, { "Author", "Ann Author" } };
    document.encryption = encryption;
    document.userPassword = userPassword;
    return document;
}

TEST_F(DumpProgram, WritesInfoIdAndPagesInOrder)
{
    TestDocument document;
    document.pages = 3;
    // The expected dump sorts the keys by name rather than by the order given and leaves out
    // Subject, whose value is empty. The newline in Creator becomes "&#10;" and the spaces of
    // Keywords are kept.
    document.info = { { "Title", "Annual report" }, { "Producer", "Maker 2.1" },
        { "Creator", "Line one\nline two" }, { "Subject", "" }, { "Keywords", "  spaced  " } };
    ToolRun result;
    const QByteArray text = dump(this->document("a.pdf", document.bytes()), &result);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<QByteArray> lines = text.split('\n');
    // The 12 lines are four keys at three lines each; 3 more are the two IDs and the page count;
    // the last element is the empty text after the final newline.
    ASSERT_EQ(lines.size(), 12 + 3 + 1) << text.toStdString();
    EXPECT_EQ(lines.mid(0, 12),
        (QList<QByteArray> { "InfoBegin", "InfoKey: Creator", "InfoValue: Line one&#10;line two",
            "InfoBegin", "InfoKey: Keywords", "InfoValue:   spaced  ", "InfoBegin",
            "InfoKey: Producer", "InfoValue: Maker 2.1", "InfoBegin", "InfoKey: Title",
            "InfoValue: Annual report" }));
    EXPECT_TRUE(lines[12].startsWith("PdfID0: ")) << lines[12].toStdString();
    // "PdfID0: " is 8 characters and 32 hex digits follow, which must be lower case.
    EXPECT_EQ(lines[12].size(), 8 + 32);
    EXPECT_EQ(lines[12].mid(8).toLower(), lines[12].mid(8));
    EXPECT_TRUE(lines[13].startsWith("PdfID1: "));
    EXPECT_EQ(lines[14], "NumberOfPages: 3");
    EXPECT_EQ(lines[15], "");
    EXPECT_FALSE(text.contains('\r'));
    // At most one file with "result" in its name is left, so the run leaves no extra file named
    // like the output next to it.
    EXPECT_TRUE(onlyResultLeft());
}

TEST_F(DumpProgram, DecodesUtf16AndPdfDocTitles)
{
    TestDocument document;
    // The Title bytes carry an explicit length of 12 because they hold zero bytes, which would end
    // a C string early.
    document.info
        = { { "Title", std::string("\xFE\xFF\x00\x52\x00\xE9\x04\x41\xD8\x3D\xDE\x00", 12) },
              { "Author", "Jos\xE9 \x8Dquoted\x8E" } };
    const QByteArray text = dump(this->document("u.pdf", document.bytes()));
    EXPECT_TRUE(text.contains("InfoKey: Title\nInfoValue: R\u00E9\u0441\U0001F600\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("InfoKey: Author\nInfoValue: Jos\u00E9 \u201Cquoted\u201D\n"));
}

TEST_F(DumpProgram, WritesOnlyIdAndPagesWithoutInfo)
{
    TestDocument document;
    document.withInfo = false;
    document.pages = 2;
    ToolRun result;
    const QByteArray text = dump(this->document("n.pdf", document.bytes()), &result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(text.contains("Info"));
    EXPECT_TRUE(text.startsWith("PdfID0: "));
    EXPECT_TRUE(text.endsWith("\nNumberOfPages: 2\n"));

    // Without the ID as well, only the page count is left.
    document.withId = false;
    EXPECT_EQ(dump(this->document("m.pdf", document.bytes())), "NumberOfPages: 2\n");
}

TEST_F(DumpProgram, TakesTheInfoOfTheLatestUpdate)
{
    const std::string first = titled("First").bytes();
    // Each update replaces the whole Info: the first version's Author is gone from the dump, and
    // only the last update's keys appear.
    const std::string second = withInfoUpdate(first, { { "Title", "Second" } });
    const std::string third
        = withInfoUpdate(second, { { "Title", "Third" }, { "Creator", "Updater" } });
    const QByteArray text = dump(document("i.pdf", third));
    EXPECT_TRUE(text.startsWith("InfoBegin\nInfoKey: Creator\nInfoValue: Updater\n"
                                "InfoBegin\nInfoKey: Title\nInfoValue: Third\nPdfID0: "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("NumberOfPages: 1\n"));
}

TEST_F(DumpProgram, OpensEncryptedDocumentsWithTheUserPassword)
{
    for (Encryption encryption :
        { Encryption::Rc4Bits40, Encryption::Rc4, Encryption::Aes128, Encryption::Aes256 }) {
        const std::string file
            = document("e.pdf", titled("Secret plan", encryption, "user").bytes());
        ToolRun result;
        const QByteArray text = dumpWithPassword(file, "user", &result);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(text.contains("InfoKey: Title\nInfoValue: Secret plan\n"))
            << text.toStdString();
        // The password "owner" opens the document as well.
        EXPECT_TRUE(dumpWithPassword(file, "owner", &result).contains("InfoValue: Secret plan\n"));

        // A wrong password writes nothing and exits with 3.
        EXPECT_TRUE(dumpWithPassword(file, "wrong", &result).isEmpty());
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_TRUE(result.err.contains("password is wrong")) << result.err.toStdString();

        // No password at all also exits with 3, with its own message.
        EXPECT_TRUE(dump(file, &result).isEmpty());
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_TRUE(result.err.contains("needs a password"));
        EXPECT_TRUE(onlyResultLeft());
    }
}

// With no user password, any password or none opens the document, and a wrong one is no error.
TEST_F(DumpProgram, OpensOwnerOnlyDocumentsWithAnyPassword)
{
    for (Encryption encryption :
        { Encryption::Rc4Bits40, Encryption::Rc4, Encryption::Aes128, Encryption::Aes256 }) {
        const std::string file = document("o.pdf", titled("Open", encryption).bytes());
        ToolRun result;
        EXPECT_TRUE(dump(file, &result).contains("InfoValue: Open\n"));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(dumpWithPassword(file, "wrong", &result).contains("InfoValue: Open\n"));
        EXPECT_EQ(result.exitCode, 0);
    }
}

TEST_F(DumpProgram, ReadsAPromptedPasswordFromStandardInput)
{
    const std::string file
        = document("p.pdf", titled("Prompted", Encryption::Aes256, "user").bytes());
    const std::string out = path("result.txt");
    const std::vector<std::string> withHandle
        = { "A=" + file, "input_pw", "A=PROMPT", "dumpdata", "output", out };
    const std::vector<std::string> oneFile
        = { file, "input_pw", "PROMPT", "dumpdata", "output", out };
    struct Case
    {
        const std::vector<std::string>* arguments;
        QByteArray input;
        int exitCode;
        const char* message;
    };
    // Only the first input line counts, with its LF or CRLF ending removed or with no ending; an
    // empty line or no input at all counts as no password.
    const std::vector<Case> cases = {
        { &withHandle, "user\n", 0, "" },
        { &oneFile, "user\r\n", 0, "" },
        { &oneFile, "user", 0, "" },
        { &withHandle, "user\nsecond line\n", 0, "" },
        { &withHandle, "wrong\n", 3, "the password is wrong" },
        { &withHandle, "\n", 3, "the document needs a password" },
        { &oneFile, "", 3, "the document needs a password" },
    };
    for (const Case& c : cases) {
        // The output is removed first, so an earlier case's result cannot pass this one.
        QFile::remove(QString::fromStdString(out));
        const ToolRun result = run(*c.arguments, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.input.toStdString();
        // An empty expected message matches any standard error text.
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        EXPECT_EQ(readResult().contains("InfoValue: Prompted\n"), c.exitCode == 0)
            << c.input.toStdString();
    }
    // A document that needs no password is read whatever the line says.
    const std::string open = document("q.pdf", titled("Open").bytes());
    // Output "-" sends the dump to standard output.
    const ToolRun result = run({ open, "input_pw", "PROMPT", "dumpdata", "output", "-" }, "any\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains("InfoValue: Open\n"));
}

TEST_F(DumpProgram, RefusesWhatIsNotARecoverablePdf)
{
    const std::string pdf = titled("Whole").bytes();
    // The header is looked for in the first MiB only, so a large file that is no PDF is not
    // scanned to its end.
    const std::string tooLate = std::string(1 << 20, ' ') + pdf;
    const std::vector<std::tuple<const char*, std::string, const char*>> bad = {
        { "text.pdf", "Just some text, no document here.\n", "not a PDF file" },
        { "late.pdf", tooLate, "not a PDF file" },
        { "empty.pdf", "", "the file is empty" },
        { "cut.pdf", pdf.substr(0, 200), "cannot read the document: " },
    };
    // Each bad file must write nothing, exit with 1 and give exactly one line on standard error.
    for (const auto& [name, bytes, message] : bad) {
        ToolRun result;
        const auto file = document(name, bytes);
        EXPECT_TRUE(dump(file, &result).isEmpty()) << name;
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_TRUE(result.err.contains(message)) << result.err.toStdString();
        // The file is named once, also where qpdf's own words would name it again.
        EXPECT_EQ(result.err.count(QByteArray::fromStdString(file)), 1) << result.err.toStdString();
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(onlyResultLeft());
    }
    ToolRun result;
    // A missing file also exits with 1, and the message names it.
    EXPECT_TRUE(dump(path("missing.pdf"), &result).isEmpty());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("missing.pdf"));
}

TEST_F(DumpProgram, DumpsWhatADamagedDocumentStillHolds)
{
    TestDocument document = titled("Damaged");
    document.pages = 4;
    std::string bytes = document.bytes();
    // Lose the cross-reference table's offsets: the objects are found by scanning.
    const size_t table = bytes.rfind("\nxref\n");
    const size_t trailer = bytes.find("trailer", table);
    ASSERT_NE(trailer, std::string::npos);
    // Starting at table + 6 skips the "\nxref\n" itself.
    for (size_t i = table + 6; i < trailer; ++i) {
        if (bytes[i] >= '1' && bytes[i] <= '9')
            bytes[i] = '7';
    }
    ToolRun result;
    const QByteArray text = dump(this->document("d.pdf", bytes), &result);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The recovery is silent: exit 0 and nothing on standard error.
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    EXPECT_TRUE(text.contains("InfoValue: Damaged\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("NumberOfPages: 4\n"));
}

TEST_F(DumpProgram, CountsPagesWhenTheDeclaredCountIsWrong)
{
    TestDocument document;
    document.pages = 3;
    std::string bytes = document.bytes();
    // Each replacement is 8 characters like "/Count 3", so no byte offset in the file moves.
    const size_t count = bytes.find("/Count 3");
    ASSERT_NE(count, std::string::npos);
    bytes.replace(count, 8, "/Count 9");
    // The kids are counted whether the declared count is higher, lower or not a number.
    EXPECT_TRUE(dump(this->document("c9.pdf", bytes)).endsWith("NumberOfPages: 3\n"));
    bytes.replace(count, 8, "/Count 1");
    EXPECT_TRUE(dump(this->document("c1.pdf", bytes)).endsWith("NumberOfPages: 3\n"));
    bytes.replace(count, 8, "/Count()");
    EXPECT_TRUE(dump(this->document("cs.pdf", bytes)).endsWith("NumberOfPages: 3\n"));
}

TEST_F(DumpProgram, WritesToStandardOutputAndNeverReadsInput)
{
    const std::string file = document("s.pdf", titled("Out").bytes());
    // The input is given on purpose, and the dump must still come out unchanged.
    const ToolRun result = run({ file, "dump_data_utf8", "output", "-" }, "ignored input\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains("InfoValue: Out\nPdfID0: "));
    EXPECT_TRUE(result.err.isEmpty());
}

TEST_F(DumpProgram, ReplacesAnOldDumpOnlyWhenDone)
{
    const std::string out = path("result.txt");
    // A stale result is put in place first, and the run must replace it.
    writeBytes(out, "stale\n");
    const std::string file = document("r.pdf", titled("New").bytes());
    EXPECT_EQ(run({ file, "dumpdata", "output", out }).exitCode, 0);
    QFile dumpFile(QString::fromStdString(out));
    ASSERT_TRUE(dumpFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dumpFile.readAll().contains("InfoValue: New\n"));
    EXPECT_TRUE(onlyResultLeft());

    // An output folder that does not exist fails with exit 1, and the message names the path.
    const ToolRun failed = run({ file, "dumpdata", "output", path("no/such/folder/result.txt") });
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains("no/such/folder")) << failed.err.toStdString();
}

TEST_F(DumpProgram, AnswersAWrongCommandLineWithUsage)
{
    const std::string file = document("w.pdf", titled("Any").bytes());
    const std::string out = path("result.txt");
    // Each case exits with 2, writes one usage line and makes no output file; the last case gives
    // a bare input and a bare password.
    for (const std::vector<std::string>& arguments : { std::vector<std::string> {}, { file },
             { file, "cat", "output", out }, { file, "dumpdata", "output", out, "extra" },
             { file, "input_pw", "x", "dumpdata", "output", out } }) {
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.startsWith("usage: pdftk"));
        EXPECT_EQ(result.err.count('\n'), 1);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
}

TEST_F(DumpProgram, NamesItselfAsFolioscopesOwnOnVersion)
{
    const ToolRun version = run({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "pdftk: Folioscope's metadata dump program\n");
    EXPECT_TRUE(version.err.isEmpty());
    // Only alone: with more, it is no command the program understands.
    const ToolRun twice = run({ "--version", "--version" });
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_TRUE(twice.out.isEmpty());
}

} // namespace
