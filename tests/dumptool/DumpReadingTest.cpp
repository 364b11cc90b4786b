// Documents that other readers read although they bend the format: the dump program reads them
// too.
#include "tests/dumptool/DumpProgramFixture.h"
#include "tests/dumptool/TestDocument.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace
{

using Objects = std::vector<std::pair<int, std::string>>;

// Catalog, page tree, one page and an Info dictionary numbered 4; the cases change bodies by
// index, which is the object number minus 1.
const Objects onePage = {
    { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
    { 2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>" },
    { 3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>" },
    { 4, "<< /Title (Found) /Producer (Maker) >>" },
};

// Replaces the first occurrence only, and returns the text unchanged when from is absent.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Each expected line must appear followed by a newline.
struct Reading
{
    const char* name;
    std::string bytes;
    std::vector<const char*> expected; // lines the dump must hold
};

TEST_F(DumpProgram, ReadsTheInfoOtherReadersFind)
{
    const std::string plain = rawPdf(onePage, "/Info 4 0 R");
    // A hex Title with the little-endian byte order mark FFFE; the case below gives the text it
    // must read as.
    const std::string utf16le
        = std::string("<< /Title <FFFE") + "4C006900E900" + "3DD800DE" + "> >>";
    const std::vector<Reading> cases = {
        { "plain", plain, { "InfoValue: Found", "InfoValue: Maker" } },
        // Some producers give the Info reference a generation the object does not have.
        { "wrong generation", rawPdf(onePage, "/Info 4 3 R"),
            { "InfoKey: Title", "InfoValue: Found" } },
        // An update whose trailer left /Info out: the earlier trailer still names it.
        { "info in an earlier trailer", withTrailerUpdateWithoutInfo(plain),
            { "InfoValue: Found", "InfoValue: Maker" } },
        { "info in an earlier cross-reference stream",
            withTrailerUpdateWithoutInfo(withObjectStreams(plain)), { "InfoValue: Found" } },
        { "wrong generation in an earlier trailer",
            withTrailerUpdateWithoutInfo(rawPdf(onePage, "/Info 4 7 R")), { "InfoValue: Found" } },
        { "utf-16le title",
            rawPdf({ onePage[0], onePage[1], onePage[2], { 4, utf16le } }, "/Info 4 0 R"),
            { "InfoValue: Li\u00E9\U0001F600" } },
    };
    for (const Reading& reading : cases) {
        ToolRun result;
        const QByteArray text = dump(document("r.pdf", reading.bytes), &result);
        EXPECT_EQ(result.exitCode, 0) << reading.name << ": " << result.err.toStdString();
        for (const char* line : reading.expected) {
            EXPECT_TRUE(text.contains(QByteArray(line) + '\n'))
                << reading.name << ": no " << line << " in\n"
                << text.toStdString();
        }
        // Every case still ends with the page count of the one page.
        EXPECT_TRUE(text.endsWith("NumberOfPages: 1\n")) << reading.name;
    }

    // A dangling reference with no object of its number stays without Info.
    const QByteArray none = dump(document("n.pdf", rawPdf(onePage, "/Info 9 0 R")));
    // The dump is the page count alone.
    EXPECT_EQ(none, "NumberOfPages: 1\n");
}

// A damaged object fails only the values read from it.
TEST_F(DumpProgram, ReadsWhatADamagedDocumentHolds)
{
    // The Info lines a readable Info dictionary gives, with Producer before Title in name order.
    const std::string info = "InfoBegin\nInfoKey: Producer\nInfoValue: Maker\n"
                             "InfoBegin\nInfoKey: Title\nInfoValue: Found\n";
    // Replaces the body of one object, relying on onePage holding objects 1 to 4 in order.
    const auto withObject = [](int number, const std::string& body) {
        Objects objects = onePage;
        objects[size_t(number - 1)].second = body;
        return objects;
    };
    struct Damage
    {
        const char* name;
        std::string bytes;
        std::string expected; // empty: the document fails
    };
    const Damage cases[] = {
        // An earlier section that is not there: the document has no Info.
        { "/Prev beyond the end", rawPdf(onePage, "/Prev 99999"), "NumberOfPages: 1\n" },
        { "damaged Info", rawPdf(withObject(4, "<< /Title (Found) /Producer"), "/Info 4 0 R"),
            "NumberOfPages: 1\n" },
        // Without a page tree the page objects are counted.
        { "/Root null", replaced(rawPdf(onePage, "/Info 4 0 R"), "/Root 1 0 R", "/Root null"),
            info + "NumberOfPages: 1\n" },
        { "/Pages null", rawPdf(withObject(1, "<< /Type /Catalog /Pages null >>"), "/Info 4 0 R"),
            info + "NumberOfPages: 1\n" },
        // Neither a catalog nor page objects: what is known, and no number of pages.
        { "no catalog, no pages",
            replaced(rawPdf({ { 1, "<< /Other 1 >>" }, { 2, onePage[3].second } }, "/Info 2 0 R"),
                "/Root 1 0 R", "/Root null"),
            info },
        { "null kid",
            rawPdf(withObject(2, "<< /Type /Pages /Kids [3 0 R null] /Count 2 >>"), "/Info 4 0 R"),
            info + "NumberOfPages: 2\n" },
        // Nothing at all can be read: it fails rather than passing for an empty document.
        { "nothing", replaced(rawPdf({ { 1, "<< /Other 1 >>" } }), "/Root 1 0 R", "/Root null"),
            "" },
    };
    for (const Damage& damage : cases) {
        ToolRun result;
        const QByteArray text = dump(document("d.pdf", damage.bytes), &result);
        // Exit 1 is expected only where no dump is expected at all.
        EXPECT_EQ(result.exitCode, damage.expected.empty() ? 1 : 0)
            << damage.name << ": " << result.err.toStdString();
        EXPECT_EQ(text.toStdString(), damage.expected) << damage.name;
        // qpdf's missing-root message appears exactly when the document fails, so the cases with a
        // null /Root are read without it.
        EXPECT_EQ(result.err.contains("unable to find /Root dictionary"), damage.expected.empty())
            << damage.name << ": " << result.err.toStdString();
    }
}

TEST_F(DumpProgram, OpensHeadersOtherReadersAccept)
{
    TestDocument titled;
    titled.info = { { "Title", "Header" } };
    const std::string pdf = titled.bytes();
    const std::string junk(3000, 'j');
    // The header must be found when its case differs, when it follows 3000 bytes or a mail header,
    // and in the last case when junk shares its line with no newline between.
    const std::vector<Reading> cases = {
        { "lower-case header", replaced(pdf, "%PDF-", "%pdf-"), {} },
        { "header after 3000 bytes", junk + "\n" + pdf, {} },
        { "lower-case header after 3000 bytes", junk + replaced(pdf, "%PDF-", "%pdf-"), {} },
        { "header after a mail header",
            "Content-Type: application/pdf\r\nContent-Length: 12345\r\n\r\n" + pdf, {} },
        { "header after junk on its line", junk + rawPdf(onePage, "/Info 4 0 R"), {} },
    };
    for (const Reading& reading : cases) {
        ToolRun result;
        const QByteArray text = dump(document("h.pdf", reading.bytes), &result);
        EXPECT_EQ(result.exitCode, 0) << reading.name << ": " << result.err.toStdString();
        EXPECT_TRUE(text.contains("InfoKey: Title\n")) << reading.name << "\n"
                                                       << text.toStdString();
        EXPECT_TRUE(text.endsWith("NumberOfPages: 1\n")) << reading.name;
    }
}

// Three page objects and a font; the font must not be counted as a page.
TEST_F(DumpProgram, CountsPageObjectsWithoutAPageTree)
{
    const Objects pages = {
        { 3, "<< /Type /Page /MediaBox [0 0 612 792] >>" },
        { 4, "<< /Type /Page /MediaBox [0 0 612 792] >>" },
        { 5, "<< /Type /Page /MediaBox [0 0 612 792] >>" },
        { 6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" },
    };
    // In each catalog, /Pages is absent or cannot serve as a page tree.
    const std::vector<std::pair<const char*, std::string>> catalogs = {
        { "no /Pages", "<< /Type /Catalog >>" },
        { "/Pages a number", "<< /Type /Catalog /Pages 7 >>" },
        { "/Pages a dangling reference", "<< /Type /Catalog /Pages 9 0 R >>" },
        { "/Pages without /Kids", "<< /Type /Catalog /Pages << /Type /Pages /Count 3 >> >>" },
    };
    for (const auto& [name, catalog] : catalogs) {
        // Object 1 is the catalog, and there is no object 2 and no Info, so the dump is the page
        // count alone.
        Objects objects { { 1, catalog } };
        objects.insert(objects.end(), pages.begin(), pages.end());
        ToolRun result;
        const QByteArray text = dump(document("c.pdf", rawPdf(objects)), &result);
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err.toStdString();
        EXPECT_EQ(text, "NumberOfPages: 3\n") << name;
    }
}

} // namespace
