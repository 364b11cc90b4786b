/*
 * Tests the dump program's text helpers. pdfTextToUtf8 chooses a decoding from a leading
 * byte-order mark (UTF-16 big-endian, UTF-16 little-endian or UTF-8) and otherwise reads the bytes
 * as PDFDocEncoding. pdfNameToUtf8 reads name bytes as Latin-1. escapeControls turns control
 * characters into decimal character references and can take an output budget. hexLower writes
 * bytes as lower-case hex.
 */
#include "dumptool/DumpText.h"

#include <gtest/gtest.h>

TEST(DumpText, DecodesPdfDocEncoding)
{
    EXPECT_EQ(pdfTextToUtf8("Plain"), "Plain");
    EXPECT_EQ(pdfTextToUtf8("\x80\x84\x8D\x92\xA0\xE9"), "\u2022\u2014\u201C\u2122\u20AC\u00E9");
    EXPECT_EQ(pdfTextToUtf8("\x18\x1F"), "\u02D8\u02DC");
    EXPECT_EQ(pdfTextToUtf8("\x9F"), "\uFFFD");
    // An embedded zero byte passes through unchanged, so the input and the expected value are both
    // built with an explicit length.
    EXPECT_EQ(pdfTextToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(DumpText, DecodesUtf16WithItsMark)
{
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFE\xFF\x00\x48\x00\xE9", 6)), "H\u00E9");
    // The two code units form a surrogate pair, which combines into one code point beyond the
    // Basic Multilingual Plane.
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)), "\U0001F600");
    // A mark with nothing after it decodes to an empty string; the mark itself is never output.
    EXPECT_EQ(pdfTextToUtf8("\xFE\xFF"), "");
    // A lone trailing byte is dropped, a surrogate without its partner becomes "?".
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFE\xFF\x00\x41\x42", 5)), "A");
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFE\xFF\xD8\x00\x00\x41", 6)), "?A");
    // A low surrogate with no high surrogate before it is also replaced by a question mark.
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFE\xFF\xDC\x00", 4)), "?");
    // Without a mark the same bytes are PDFDocEncoding.
    EXPECT_EQ(pdfTextToUtf8(std::string("\x00\x48\x00\xE9", 4)), std::string("\0H\0\u00E9", 5));
}

TEST(DumpText, DecodesUtf16LittleEndianWithItsMark)
{
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFF\xFE\x48\x00\xE9\x00\x41\x04", 8)), "H\u00E9\u0441");
    // This is the same surrogate pair as in the big-endian test, with the two bytes of each unit
    // swapped.
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\U0001F600");
    EXPECT_EQ(pdfTextToUtf8("\xFF\xFE"), "");
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFF\xFE\x41\x00\x42", 5)), "A");
    EXPECT_EQ(pdfTextToUtf8(std::string("\xFF\xFE\x00\xD8\x41\x00", 6)), "?A");
}

TEST(DumpText, DecodesUtf8WithItsMark)
{
    EXPECT_EQ(pdfTextToUtf8("\xEF\xBB\xBF"
                            "A\xC3\xA9"),
        "A\u00E9");
    // A UTF-8 sequence cut off at the end becomes U+FFFD, unlike broken UTF-16, which gives a
    // question mark.
    EXPECT_EQ(pdfTextToUtf8("\xEF\xBB\xBF"
                            "A\xC3"),
        "A\uFFFD");
}

TEST(DumpText, ShowsNameBytesAsLatin1)
{
    EXPECT_EQ(pdfNameToUtf8("Title"), "Title");
    EXPECT_EQ(pdfNameToUtf8("\xE9x"), "\u00E9x");
}

TEST(DumpText, EscapesControlCharactersOnly)
{
    EXPECT_EQ(escapeControls("line1\nline2\r\tend"), "line1&#10;line2&#13;&#9;end");
    EXPECT_EQ(escapeControls(std::string("\0\x7F", 2)), "&#0;&#127;");
    // Escaping works on code points, not bytes: each multi-byte character here becomes one
    // reference for its whole code point.
    EXPECT_EQ(escapeControls("a\u0085b\u2028c\u2029"), "a&#133;b&#8232;c&#8233;");
    // Markup characters and existing references are left as they are, so the output is not
    // XML-escaped.
    EXPECT_EQ(
        escapeControls("A & B <c> \u00E9\U0001F600 &#10;"), "A & B <c> \u00E9\U0001F600 &#10;");
    // A reader that takes no more than some bytes gets little more than those.
    EXPECT_EQ(escapeControls(std::string(1000, '\n'), 12), "&#10;&#10;&#10;");
}

TEST(DumpText, WritesLowerCaseHex)
{
    EXPECT_EQ(hexLower(std::string("\x01\xAB\x00\xFF", 4)), "01ab00ff");
    EXPECT_EQ(hexLower(""), "");
}
