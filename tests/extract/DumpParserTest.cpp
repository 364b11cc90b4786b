#include "extract/DumpParser.h"
#include "extract/PropertyCatalogue.h"

#include <gtest/gtest.h>

#include <QFile>

// Shows a value in a failure message.
void PrintTo(const DumpValue& value, std::ostream* out)
{
    *out << qPrintable(value.header) << " (" << value.step << ") = "
         << (value.value ? '"' + value.value->toStdString() + '"' : std::string("no value"));
}

namespace
{
DumpValue creator(const char* value)
{
    return { QStringLiteral("Creator"), QString::fromUtf8(value), 278 };
}
DumpValue producer(const char* value)
{
    return { QStringLiteral("Producer"), QString::fromUtf8(value), 286 };
}
DumpValue title(std::optional<QString> value)
{
    return { QStringLiteral("Title"), value, 294 };
}
DumpValue title(const char* value)
{
    return title(QString::fromUtf8(value));
}
DumpValue author(const char* value)
{
    return { QStringLiteral("Author"), QString::fromUtf8(value), 302 };
}
DumpValue pages(const char* value)
{
    return { QStringLiteral("Number Of Pages"), value, 310 };
}

struct DumpCase
{
    const char* file; // in tests/data/dumps/
    std::vector<DumpValue> expected;
};
} // namespace

TEST(DumpLines, SplitAtLfDroppingACrBeforeIt)
{
    EXPECT_EQ(dumpLines("a\r\nb\nc"), (QStringList { "a", "b", "c" }));
    // A lone CR is part of the line.
    EXPECT_EQ(dumpLines("a\rb\r\n"), (QStringList { "a\rb", "" }));
    EXPECT_EQ(dumpLines("Titel \xc3\xa4\xe2\x82\xac"),
        QStringList { QString::fromUtf8("Titel \xc3\xa4\xe2\x82\xac") });
}

// Captured dumps: own/ from the project's dump program, pdftk-java/ from another compatible
// program (dump_data, and dump_data_utf8 for the -utf8 file), both over the sample documents and
// the documents of make_sources.py; hand/ written by hand. The values come in dump order.
TEST(DumpParser, CapturedDumpsGiveTheirValuesInOrder)
{
    const char* const sampleCreator = "Quorvane Office Writer 7.2";
    const char* const sampleProducer = "Folioscope sample generator";
    const char* const zoe = "Zo\xc3\xab S\xc3\xb8rensen, \xc5\x81ukasz Wi\xc5\x9bniewski";
    const char* const ueberblick
        = "\xc3\x9c"
          "berblick: Z\xc3\xbcrich \xe2\x80\x93 \xe6\x9d\xb1\xe4\xba\xac 2024";
    const DumpCase cases[] = {
        { "own/annual-report.txt",
            { author("Margaret Ellison"), creator(sampleCreator), producer(sampleProducer),
                title("Annual Report 2023"), pages("1") } },
        { "pdftk-java/annual-report.txt",
            { creator(sampleCreator), producer(sampleProducer), author("Margaret Ellison"),
                title("Annual Report 2023"), pages("1") } },
        { "own/field-handbook.txt",
            { author("Survey Team North"), creator("Quorvane Publisher 3.0"),
                producer(sampleProducer), title("Field Handbook"), pages("12") } },
        { "pdftk-java/field-handbook.txt",
            { creator("Quorvane Publisher 3.0"), producer(sampleProducer),
                author("Survey Team North"), title("Field Handbook"), pages("12") } },
        { "own/international-title.txt",
            { author(zoe), creator(sampleCreator), producer(sampleProducer), title(ueberblick),
                pages("1") } },
        // Character references are the program's text and are kept.
        { "pdftk-java/international-title.txt",
            { creator(sampleCreator), producer(sampleProducer),
                author("Zo&#235; S&#248;rensen, &#321;ukasz Wi&#347;niewski"),
                title("&#220;berblick: Z&#252;rich &#8211; &#26481;&#20140; 2024"), pages("1") } },
        { "pdftk-java/international-title-utf8.txt",
            { creator(sampleCreator), producer(sampleProducer), author(zoe), title(ueberblick),
                pages("1") } },
        { "own/modern-format.txt",
            { author("Standards Desk"), producer(sampleProducer), title("Modern Format Example"),
                pages("1") } },
        { "pdftk-java/modern-format.txt",
            { producer(sampleProducer), author("Standards Desk"), title("Modern Format Example"),
                pages("1") } },
        { "own/protected-memo.txt",
            { author("Office of the Director"), creator(sampleCreator), producer(sampleProducer),
                title("Confidential Memo"), pages("2") } },
        { "pdftk-java/protected-memo.txt",
            { creator(sampleCreator), producer(sampleProducer), author("Office of the Director"),
                title("Confidential Memo"), pages("2") } },
        { "own/untitled-scan.txt", { pages("1") } },
        { "pdftk-java/untitled-scan.txt", { pages("1") } },
        // "InfoKey: CreatorVersion" is no Creator line.
        { "own/creator-version.txt",
            { creator("Adobe Illustrator CC 2017 (Windows)"), producer("Adobe PDF library 15.00"),
                title("Poster"), pages("1") } },
        { "pdftk-java/creator-version.txt",
            { creator("Adobe Illustrator CC 2017 (Windows)"), producer("Adobe PDF library 15.00"),
                title("Poster"), pages("1") } },
        // Nor are the custom keys Titles and AuthorEmail.
        { "own/custom-keys.txt", { author("Ann Smith"), title("Minutes"), pages("1") } },
        { "pdftk-java/custom-keys.txt", { author("Ann Smith"), title("Minutes"), pages("1") } },
        // Tags inside values are text: no key, no page count, only the leading tag removed.
        { "own/values-with-tags.txt",
            { author("InfoValue: Ann"), producer("InfoKey: Creator"), title("Tags InfoValue: kept"),
                pages("1") } },
        { "pdftk-java/values-with-tags.txt",
            { producer("InfoKey: Creator"), author("InfoValue: Ann"), title("Tags InfoValue: kept"),
                pages("1") } },
        // Only spaces are trimmed.
        { "hand/crlf.txt", { title("Annual report"), author("\tAnn\t"), pages("12") } },
        { "hand/key-on-last-line.txt", { creator("Writer"), title(std::nullopt) } },
        // A next line that is no value line is taken trimmed, an empty one as it is.
        { "hand/value-line-missing.txt", { producer("InfoKey: Other"), title(""), pages("1") } },
        { "hand/repeated-keys.txt", { title("first"), pages("3"), title("second"), pages("4") } },
        // Key lines with a blank before or after, another letter case, two keys or a longer
        // key; page lines that do not start with the tag.
        { "hand/near-misses.txt", {} },
        { "hand/value-tags.txt",
            { title("InfoValue: twice"), author("no space"), creator(""),
                producer("some InfoValue: inside"), pages("2 NumberOfPages: 3") } },
        { "hand/lone-cr.txt", { title("line\rbreak"), pages("") } },
    };
    for (const DumpCase& dumpCase : cases) {
        QFile file(QStringLiteral(FOLIOSCOPE_TEST_DATA "/dumps/") + dumpCase.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << dumpCase.file;
        EXPECT_EQ(parseDump(dumpLines(file.readAll())), dumpCase.expected) << dumpCase.file;
    }
}
