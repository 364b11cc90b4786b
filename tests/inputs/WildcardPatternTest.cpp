#include "inputs/WildcardPattern.h"
#include "inputs/FolderListing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct PatternCase
{
    const char* pattern;
    const char* name;
    bool matches;
};

namespace
{
// A case's text as a test name, which may hold only letters, digits and '_': wildcards and dots
// spelled out, any other character as its code point.
std::string caseName(const char* text)
{
    std::string name;
    for (const char32_t c : QString::fromUtf8(text).toUcs4()) {
        if (c == U'*')
            name += "Star";
        else if (c == U'?')
            name += "Any";
        else if (c == U'.')
            name += "Dot";
        else if (c < 0x80 && std::isalnum(int(c)))
            name += char(c);
        else
            name += "U"
                + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0').toStdString();
    }
    return name;
}
} // namespace

class WildcardPatternMatching : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(WildcardPatternMatching, MatchesAsWindowsDoes)
{
    const PatternCase& c = GetParam();
    const QString pattern = QString::fromUtf8(c.pattern);
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(WildcardPattern(pattern).matches(name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, WildcardPatternMatching,
    ::testing::Values(
        // The extension, whatever its case.
        PatternCase { "*.pdf", "report.pdf", true }, PatternCase { "*.pdf", "REPORT.PDF", true },
        PatternCase { "*.PDF", "report.Pdf", true }, PatternCase { "*.pdf", "report.pdfx", false },
        PatternCase { "*.pdf", "pdf", false }, PatternCase { "*.pdf", "a.pdf.bak", false },
        PatternCase { "*.pdf", ".pdf", true },
        // Every name, with or without a dot.
        PatternCase { "*.*", "README", true }, PatternCase { "*.*", "a.b.c", true },
        PatternCase { "*", ".hidden", true },
        // A typed dot is kept: "*." then ".pdf" asks for a double dot.
        PatternCase { "*..pdf", "a..pdf", true }, PatternCase { "*..pdf", "a.pdf", false },
        // Wildcards typed by the user stay wildcards; nothing else is special.
        PatternCase { "*.p?f", "a.PDF", true }, PatternCase { "*.p?f", "a.pf", false },
        PatternCase { "*.pdf*", "a.pdf.bak", true }, PatternCase { "a*b*c", "aXbYc", true },
        PatternCase { "a*b*c", "aXbY", false },
        PatternCase { "report[1].pdf", "report[1].pdf", true },
        PatternCase { "report[1].pdf", "report1.pdf", false },
        PatternCase { "*.(x)+", "a.(X)+", true },
        // Trailing ".*" and "." also take names without a dot.
        PatternCase { "a*.*", "abc", true }, PatternCase { "*.", "README", true },
        PatternCase { "*.", "a.pdf", false },
        // Letters beyond ASCII fold too.
        PatternCase { "*.pdf", "Été.pdf", true }, PatternCase { "é*", "ÉTÉ.PDF", true },
        PatternCase { "*.ß", "x.ß", true }),
    [](const ::testing::TestParamInfo<PatternCase>& row) {
        return caseName(row.param.pattern) + (row.param.matches ? "_matches_" : "_misses_")
            + caseName(row.param.name);
    });

TEST(WildcardPattern, ManyStarsDoNotBlowUp)
{
    const QString name(5000, QLatin1Char('a'));
    EXPECT_FALSE(WildcardPattern(QStringLiteral("*a*a*a*a*a*a*a*a*b")).matches(name));
    EXPECT_TRUE(WildcardPattern(QStringLiteral("*a*a*a*a*a*a*a*a*")).matches(name));
}

TEST(ListingOrder, UpperCaseComparisonThenExactNames)
{
    QStringList names { "b", "_x", "B", "a10", "a9", "A", "a", "abc", "ABD", "Z" };
    sortAsListed(names);
    // "_" sorts after the letters, as it does against upper-case letters; ties put the exact
    // upper-case name first.
    EXPECT_EQ(names, (QStringList { "A", "a", "a10", "a9", "abc", "ABD", "B", "b", "Z", "_x" }));
}
