/*
 * Turns the raw bytes of PDF strings and names into UTF-8 and makes text fit on one line.
 * pdfTextToUtf8 picks a decoding from the leading mark: UTF-16 in either byte order, checked
 * UTF-8, or PDFDocEncoding byte by byte through the two tables, and every path ends in appendUtf8.
 * utf8SequenceLength is the one test of well-formed UTF-8, shared by sanitizedUtf8 and shownName.
 * escapeControls prepares dump values, and withShownName applies shownName to messages.
 */
#include "dumptool/DumpText.h"

#include <algorithm>
#include <cstdint>

namespace
{

// PDFDocEncoding's characters for the bytes 0x18 to 0x1F and 0x80 to 0xA0; every other byte
// stands for the Unicode character of the same number. 0x9F has no character.
const char32_t lowCharacters[8]
    = { 0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC };
// Indexed by byte - 0x80, so the 33 entries cover 0x80 to 0xA0 inclusive.
const char32_t highCharacters[33]
    = { 0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
          0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
          0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC };

// Encodes one code point in one to four bytes; for example U+00E9 gives 0xC0 | 3 = C3 and 0x80 |
// 0x29 = A9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t pdfDocCharacter(unsigned char byte)
{
    if (byte >= 0x18 && byte <= 0x1F)
        return lowCharacters[byte - 0x18];
    if (byte >= 0x80 && byte <= 0xA0)
        return highCharacters[byte - 0x80];
    // Bytes outside the two table ranges, 0x7F and 0xA1 to 0xFF among them, keep their own number.
    return byte;
}

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The bytes after a two-byte mark as UTF-16, big- or little-endian.
std::string utf16ToUtf8(const std::string& bytes, bool littleEndian)
{
    std::string out;
    // Callers pass at least the two mark bytes; an odd trailing byte falls out of the division, so
    // 5 bytes give one unit.
    const size_t units = (bytes.size() - 2) / 2;
    // The offset of the high-order byte within each pair: 0 for big-endian, 1 for little-endian,
    // where the low-order byte then comes first.
    const size_t high = littleEndian ? 1 : 0;
    auto unitAt = [&](size_t i) {
        return static_cast<char32_t>((static_cast<unsigned char>(bytes[2 + 2 * i + high]) << 8)
            | static_cast<unsigned char>(bytes[3 + 2 * i - high]));
    };
    for (size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (isHighSurrogate(unit) && i + 1 < units && isLowSurrogate(unitAt(i + 1))) {
            // A valid pair such as D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
            // both units are consumed.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            out += '?';
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Length of the well-formed UTF-8 sequence at the start of text, or 0.
size_t utf8SequenceLength(const unsigned char* text, size_t available)
{
    const unsigned char lead = text[0];
    size_t length = lead < 0x80        ? 1
        : lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                       : 0;
    // A lead byte that cannot start a sequence (a continuation byte, C0, C1, F5 to FF) or a
    // sequence cut off by the end of the text is rejected.
    if (length == 0 || length > available)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
    }
    const unsigned second = text[1];
    // Rejects overlong three- and four-byte forms, encoded UTF-16 surrogates (ED A0 and up), and
    // code points above U+10FFFF (F4 90 and up).
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)
        || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// Well-formed UTF-8 is kept; every byte of a malformed sequence becomes U+FFFD.
std::string sanitizedUtf8(const std::string& bytes, size_t from)
{
    std::string out;
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = from; i < bytes.size();) {
        const size_t length = utf8SequenceLength(text + i, bytes.size() - i);
        // One U+FFFD per bad byte and the scan resumes at the next byte, so a truncated E2 82 at
        // the end gives two of them.
        if (length == 0) {
            appendUtf8(out, 0xFFFD);
            ++i;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

std::string pdfTextToUtf8(const std::string& bytes)
{
    if (startsWith(bytes, "\xFE\xFF"))
        return utf16ToUtf8(bytes, false);
    if (startsWith(bytes, "\xFF\xFE"))
        return utf16ToUtf8(bytes, true);
    // A string holding only a mark decodes to empty text.
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return sanitizedUtf8(bytes, 3);
    std::string out;
    for (unsigned char byte : bytes)
        appendUtf8(out, pdfDocCharacter(byte));
    return out;
}

std::string pdfNameToUtf8(const std::string& bytes)
{
    std::string out;
    // Each byte becomes the code point of its own value, so a name holding the UTF-8 bytes C3 A9
    // comes out as four bytes.
    for (unsigned char byte : bytes)
        appendUtf8(out, byte);
    return out;
}

std::string escapeControls(const std::string& utf8, size_t limit)
{
    std::string out;
    out.reserve(std::min(utf8.size(), limit));
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    // The limit is checked before each byte, so the result may pass it by up to one character
    // reference before the loop stops.
    for (size_t i = 0; i < utf8.size() && out.size() <= limit; ++i) {
        const unsigned char byte = text[i];
        // 0xFFFFFFFF marks "no control" because 0, NUL, is itself a control to escape.
        char32_t control = 0xFFFFFFFF;
        size_t width = 1;
        if (byte < 0x20 || byte == 0x7F) {
            control = byte;
        } else if (byte == 0xC2 && i + 1 < utf8.size() && text[i + 1] >= 0x80
            && text[i + 1] <= 0x9F) {
            // A C1 control is C2 followed by 80 to 9F, and its code point equals that second byte.
            control = text[i + 1];
            width = 2;
        } else if (byte == 0xE2 && i + 2 < utf8.size() && text[i + 1] == 0x80
            && (text[i + 2] == 0xA8 || text[i + 2] == 0xA9)) {
            // E2 80 A8 and E2 80 A9 give 0x2000 + 0x28 = 0x2028 and 0x2029, written as "&#8232;"
            // and "&#8233;".
            control = 0x2000 + (text[i + 2] - 0x80);
            width = 3;
        }
        if (control == 0xFFFFFFFF) {
            out += static_cast<char>(byte);
        } else {
            out += "&#" + std::to_string(static_cast<uint32_t>(control)) + ';';
            // Skips the remaining bytes of the sequence just escaped.
            i += width - 1;
        }
    }
    return out;
}

std::string hexLower(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

std::string shownName(const std::string& name)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const auto* text = reinterpret_cast<const unsigned char*>(name.data());
    for (size_t i = 0; i < name.size();) {
        const size_t length = utf8SequenceLength(text + i, name.size() - i);
        unsigned code = text[i];
        for (size_t k = 1; k < length; ++k)
            code = (k == 1 ? code & (0xFF >> (length + 1)) : code) << 6 | (text[i + k] & 0x3F);
        // Only the single offending byte is shown as \xNN, and the scan goes on at the next byte.
        if (length == 0 || code < 0x20 || code == 0x7F) {
            out += "\\x";
            out += digits[text[i] >> 4];
            out += digits[text[i] & 0xF];
            ++i;
            continue;
        }
        if (code == '\\') {
            out += "\\\\";
        } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029
            || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) {
            out += "\\u";
            // Four hex digits suffice, as every character listed here is below U+10000.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += digits[(code >> shift) & 0xF];
        } else {
            out.append(name, i, length);
        }
        i += length;
    }
    return out;
}

std::string withShownName(std::string message, const std::string& name)
{
    // An empty name would match at every position, so the message is returned as it is.
    if (name.empty())
        return message;
    const std::string shown = shownName(name);
    if (shown == name)
        return message;
    // The search resumes after the inserted text, so a shown name that contains the name, as when
    // a backslash is doubled, is not replaced again.
    for (size_t at = 0; (at = message.find(name, at)) != std::string::npos; at += shown.size())
        message.replace(at, name.size(), shown);
    return message;
}
