#include "core/NativePath.h"

#include <gtest/gtest.h>

namespace
{
struct NamedBytes
{
    const char* bytes;
    const char16_t* shown;
    bool raw;
};

// Every name comes back as the same bytes; it is shown with the bytes that are not UTF-8, the
// backslash and the characters that act on a terminal or on the text's direction escaped, so
// that no two names are shown alike.
TEST(NativePath, CarriesEveryNameAsItsBytesAndShowsEachUnambiguously)
{
    const NamedBytes names[] = {
        { "/docs/report.pdf", u"/docs/report.pdf", false },
        { "/docs/caf\xC3\xA9 \xF0\x9F\x93\x84.pdf", u"/docs/caf\u00E9 \U0001F4C4.pdf", false },
        { "/old/\xE9\xFF.pdf", u"/old/\\xE9\\xFF.pdf", true },
        // A cut character, an overlong slash, an encoded surrogate and a code point past U+10FFFF.
        { "a\xC3", u"a\\xC3", true },
        { "\xC0\xAF", u"\\xC0\\xAF", true },
        { "\xED\xB2\x80", u"\\xED\\xB2\\x80", true },
        { "\xF4\x90\x80\x80z", u"\\xF4\\x90\\x80\\x80z", true },
        { "caf\xC3\xA9\xE9", u"caf\u00E9\\xE9", true },
        { "/old/\\xE9\\.pdf", u"/old/\\\\xE9\\\\.pdf", false },
        { "line\nfeed\t\x7F.pdf", u"line\\x0Afeed\\x09\\x7F.pdf", false },
        { "csi\xC2\x9B"
          "31m\xC2\x85",
            u"csi\\u009B31m\\u0085", false },
        { "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9\xC2\xA0",
            u"\\u2028\\u2029\\u202E\\u2066\\u2069\u00A0", false },
    };
    for (const NamedBytes& name : names) {
        const QByteArray bytes(name.bytes);
        const QString path = pathFromNative(bytes);
        EXPECT_EQ(nativePath(path), bytes) << name.bytes;
        EXPECT_EQ(holdsRawBytes(path), name.raw) << name.bytes;
        EXPECT_EQ(shownPath(path), QString::fromUtf16(name.shown)) << name.bytes;
    }
}
} // namespace
