#include "extract/DumpParser.h"
#include "extract/PropertyCatalogue.h"

#include <gtest/gtest.h>

namespace
{
std::vector<DumpValue> parse(const char* dump)
{
    return parseDump(dumpLines(QByteArray(dump)));
}
} // namespace

TEST(DumpLines, SplitAtLfDroppingACrBeforeIt)
{
    EXPECT_EQ(dumpLines("a\r\nb\nc"), (QStringList { "a", "b", "c" }));
    // A lone CR is part of the line.
    EXPECT_EQ(dumpLines("a\rb\r\n"), (QStringList { "a\rb", "" }));
    EXPECT_EQ(dumpLines("Titel \xc3\xa4\xe2\x82\xac"),
        QStringList { QString::fromUtf8("Titel \xc3\xa4\xe2\x82\xac") });
}

TEST(DumpParser, ValuesComeFromTheNextLineWithoutMarkerAndBlanks)
{
    const auto values = parse("InfoBegin\r\nInfoKey: Title\r\nInfoValue:   Annual report  \r\n"
                              "InfoKey: Creator\r\nInfoValue: Writer\r\n"
                              "InfoKey: Producer\r\nInfoValue: qpdf\r\n"
                              "InfoKey: Author\r\nInfoValue: \tAnn\t\r\n"
                              "NumberOfPages: 12\r\n");
    const std::vector<DumpValue> expected {
        { Header::Title, QStringLiteral("Annual report"), 294 },
        { Header::Creator, QStringLiteral("Writer"), 278 },
        { Header::Producer, QStringLiteral("qpdf"), 286 },
        // Only spaces are trimmed.
        { Header::Author, QStringLiteral("\tAnn\t"), 302 },
        { Header::NumberOfPages, QStringLiteral("12"), 310 },
    };
    EXPECT_EQ(values, expected);
}

TEST(DumpParser, EveryOccurrenceIsGivenInOrderSoTheLastWins)
{
    const auto values
        = parse("InfoKey: Title\nInfoValue: first\nInfoKey: Title\nInfoValue: second\n");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.back().value, QStringLiteral("second"));
}

TEST(DumpParser, KeysAreFoundAnywhereInTheLineWithLetterCaseCounting)
{
    const auto values
        = parse("InfoKey: Titles\nInfoValue: x InfoValue: y\ninfokey: title\nInfoValue: z\n"
                "pages NumberOfPages: 3 NumberOfPages:\n");
    const std::vector<DumpValue> expected {
        { Header::Title, QStringLiteral("x  y"), 294 },
        { Header::NumberOfPages, QStringLiteral("pages  3"), 310 },
    };
    EXPECT_EQ(values, expected);
}

TEST(DumpParser, ALineHoldingTwoKeysFeedsBoth)
{
    const auto values = parse("InfoKey: Author InfoKey: Creator\nInfoValue: both\n");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at(0).header, Header::Creator);
    EXPECT_EQ(values.at(1).header, Header::Author);
}

TEST(DumpParser, AValueLineThatIsNoValueLineIsTakenTrimmed)
{
    const auto values = parse("InfoKey: Producer\n  InfoKey: Other  \n");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.front().value, QStringLiteral("InfoKey: Other"));
}

TEST(DumpParser, AKeyOnTheLastLineHasNoValue)
{
    const auto values = parse("InfoKey: Creator");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FALSE(values.front().value.has_value());
    EXPECT_EQ(values.front().step, 278);
    // A dump ending in a line break has an empty last line, so the key gets an empty value.
    EXPECT_EQ(parse("InfoKey: Creator\n").front().value, QString());
}
