#include "dumptool/WrittenNames.h"

#include <gtest/gtest.h>

// A name counts only as a whole token, however it is escaped and wherever the text is split.
TEST(NameSearch, FindsWholeNamesOnly)
{
    const struct
    {
        const char* text;
        unsigned expected; // bit 0: /JavaScript, bit 1: /FileAttachment
    } cases[] = {
        { "<< /S /JavaScript /JS (x) >>", 1 }, { "<</S/JavaScript>>", 1 },
        { "/Subtype /FileAttachment", 2 }, { "/Java#53cript /File#41ttachm#65nt", 3 },
        { "/#4a#61#76#61#53#63#72#69#70#74", 1 }, { "/JavaScripts /JavaScrip /FileAttachment#", 0 },
        { "/Java#5", 0 }, { "JavaScript FileAttachment", 0 },
        { "/JavaScript", 1 }, // ends with the text
    };
    for (const auto& c : cases) {
        const std::string_view text(c.text);
        NameSearch whole({ "/JavaScript", "/FileAttachment" });
        whole.search(text);
        whole.finish();
        EXPECT_EQ(whole.found(), c.expected) << c.text;
        NameSearch bytes({ "/JavaScript", "/FileAttachment" });
        for (char byte : text)
            bytes.search(std::string_view(&byte, 1));
        bytes.finish();
        EXPECT_EQ(bytes.found(), c.expected) << c.text << ", byte by byte";
    }
}
