/*
 * Decodes Flate-only streams in one call to libdeflate, and reads an object stream's header and
 * data, and the last "startxref" offset, straight from the file's bytes. decode checks the stream
 * dictionary, then decodeFlate decompresses into one buffer that grows and is reused, so each
 * result stays valid only until the next call. plainObjectStream and lastSection share the small
 * Tokens reader. Its keyword and reference steps put the position back when they fail, so a caller
 * can try another token at the same place.
 */
#include "dumptool/WholeStreams.h"

#include <libdeflate.h>
#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

// libdeflate_alloc_decompressor gives null when it cannot allocate; decodeFlate then returns
// nothing for every stream.
WholeStreams::WholeStreams()
    : m_decompressor(libdeflate_alloc_decompressor())
{ }

WholeStreams::~WholeStreams()
{
    libdeflate_free_decompressor(m_decompressor);
}

std::optional<std::string_view> WholeStreams::decode(QPDFObjectHandle stream)
{
    QPDFObjectHandle dictionary = stream.getDict();
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    // A one-item array such as "[/FlateDecode]" counts as the name alone; a longer array fails the
    // name check below.
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    // Any /DecodeParms entry at all sends the stream back to qpdf; an absent key reads as null.
    if (!filter.isNameAndEquals("/FlateDecode") || !dictionary.getKey("/DecodeParms").isNull())
        return std::nullopt;
    const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
    return decodeFlate({ reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize() });
}

std::optional<std::string_view> WholeStreams::decodeFlate(std::string_view raw)
{
    if (!m_decompressor)
        return std::nullopt;
    // Object streams shrink to a fifth or so of their text; the buffer grows to the largest
    // stream decoded and serves the next ones.
    size_t wanted = std::min(kLimit, std::max<size_t>(8 * raw.size(), 1 << 16));
    for (;;) {
        if (m_size < wanted) {
            // Freeing the old buffer before allocating the larger one avoids holding both at once.
            m_buffer.reset();
            m_buffer.reset(new char[wanted]);
            m_size = wanted;
        }
        size_t length = 0;
        // Example: 100,000 raw bytes start at 800,000; each shortfall multiplies by four
        // (3,200,000, 12,800,000, 51,200,000) up to kLimit, 67,108,864, where a further shortfall
        // gives nothing.
        const libdeflate_result result = libdeflate_zlib_decompress(
            m_decompressor, raw.data(), raw.size(), m_buffer.get(), m_size, &length);
        if (result == LIBDEFLATE_SUCCESS)
            return std::string_view(m_buffer.get(), length);
        // Damaged or truncated data is not retried; only a full buffer below kLimit is.
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || m_size >= kLimit)
            return std::nullopt;
        wanted = std::min(kLimit, 4 * m_size);
    }
}

namespace
{
bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    // The NUL check is needed because strchr also matches the string's own terminator.
    return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr;
}

// The few tokens an object stream's dictionary is written with; anything else fails a read.
class Tokens
{
public:
    Tokens(std::string_view text, size_t at)
        : m_text(text)
        , m_at(at)
    { }

    size_t at() const { return m_at; }
    void skipWhiteSpace()
    {
        while (m_at < m_text.size() && isWhiteSpace(m_text[m_at]))
            ++m_at;
    }
    // A symbol such as "<<" or "[".
    bool symbol(std::string_view symbol)
    {
        skipWhiteSpace();
        // substr stops at the text's end, so a symbol cut short there simply fails.
        if (m_text.substr(m_at, symbol.size()) != symbol)
            return false;
        m_at += symbol.size();
        return true;
    }
    // A keyword such as "obj", ended by white-space or a delimiter.
    bool keyword(std::string_view keyword)
    {
        const size_t before = m_at;
        // A keyword at the very end of the text counts as ended.
        if (!symbol(keyword) || (m_at < m_text.size() && !ends(m_text[m_at]))) {
            m_at = before;
            return false;
        }
        return true;
    }
    // A non-negative integer written in digits.
    std::optional<long long> number()
    {
        skipWhiteSpace();
        const size_t begin = m_at;
        long long value = 0;
        // Digits stop being taken once the value reaches 2^40, which keeps it from overflowing.
        // The next character is then still a digit, so the check below rejects the number.
        for (; m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at]))
             && value < (1LL << 40);
             ++m_at)
            value = value * 10 + (m_text[m_at] - '0');
        // "12a" fails, but "12/" or "12" at the text's end passes. The position is not restored on
        // failure.
        if (m_at == begin || (m_at < m_text.size() && !ends(m_text[m_at])))
            return std::nullopt;
        return value;
    }
    // A name without #xx escapes, without its slash.
    std::optional<std::string_view> name()
    {
        skipWhiteSpace();
        if (m_at >= m_text.size() || m_text[m_at] != '/')
            return std::nullopt;
        const size_t begin = ++m_at;
        while (m_at < m_text.size() && !ends(m_text[m_at]) && m_text[m_at] != '#')
            ++m_at;
        // A name with "#" escapes is not read here, which fails the whole read.
        if (m_at < m_text.size() && m_text[m_at] == '#')
            return std::nullopt;
        return m_text.substr(begin, m_at - begin);
    }
    // A reference "number generation R".
    bool reference()
    {
        const size_t before = m_at;
        // A failed number() leaves the position moved, so it is restored here.
        if (number() && number() && keyword("R"))
            return true;
        m_at = before;
        return false;
    }

private:
    static bool ends(char c) { return isWhiteSpace(c) || isDelimiter(c); }

    std::string_view m_text;
    size_t m_at;
};
} // namespace

std::optional<PlainObjectStream> plainObjectStream(
    std::string_view given, long long offset, int number)
{
    if (offset < 0 || size_t(offset) >= given.size())
        return std::nullopt;
    Tokens tokens(given, size_t(offset));
    // A missing number compares unequal, so bad or absent tokens fail here too. The generation
    // must be 0.
    if (tokens.number() != number || tokens.number() != 0 || !tokens.keyword("obj")
        || !tokens.symbol("<<"))
        return std::nullopt;
    PlainObjectStream plain;
    std::optional<long long> count;
    std::optional<long long> first;
    std::optional<long long> length;
    bool objectStream = false;
    bool flate = false;
    std::vector<std::string_view> seen;
    while (!tokens.symbol(">>")) {
        const std::optional<std::string_view> key = tokens.name();
        // A repeated key fails the read, as does the text running out before ">>".
        if (!key || std::find(seen.begin(), seen.end(), *key) != seen.end())
            return std::nullopt;
        seen.push_back(*key);
        if (*key == "Type") {
            objectStream = tokens.name() == std::string_view("ObjStm");
        } else if (*key == "N") {
            count = tokens.number();
        } else if (*key == "First") {
            first = tokens.number();
        } else if (*key == "Length") {
            // A length given by reference ("12 0 R") leaves "0 R" where a key should be.
            length = tokens.number();
        } else if (*key == "Filter") {
            const bool array = tokens.symbol("[");
            flate = tokens.name() == std::string_view("FlateDecode")
                && (!array || tokens.symbol("]"));
        } else if (*key != "Extends" || !tokens.reference()) {
            return std::nullopt;
        }
    }
    if (!objectStream || !flate || !count || !first || !length || !tokens.keyword("stream"))
        return std::nullopt;
    plain.count = *count;
    plain.first = *first;
    // The keyword's line ends in LF or CR LF; the data takes /Length bytes from there, and
    // "endstream" follows after white-space only.
    size_t start = tokens.at();
    // A lone CR after "stream" is not accepted.
    if (given.substr(start, 2) == "\r\n")
        start += 2;
    else if (given.substr(start, 1) == "\n")
        start += 1;
    else
        return std::nullopt;
    if (*length > (long long)(given.size() - start))
        return std::nullopt;
    // "endstream" must follow the /Length bytes after white space only, which confirms the length.
    Tokens after(given, start + size_t(*length));
    if (!after.keyword("endstream"))
        return std::nullopt;
    plain.raw = given.substr(start, size_t(*length));
    return plain;
}

std::optional<LastSection> lastSection(std::string_view given)
{
    const size_t tail = given.size() > 1024 ? given.size() - 1024 : 0;
    // Only the last "startxref" is taken, and it must start within the final 1,024 bytes.
    const size_t keyword = given.rfind("startxref");
    if (keyword == std::string_view::npos || keyword < tail)
        return std::nullopt;
    // 9 is the length of "startxref".
    Tokens after(given, keyword + 9);
    const std::optional<long long> offset = after.number();
    if (!offset || *offset >= (long long)(given.size()))
        return std::nullopt;
    LastSection section { *offset, std::nullopt };
    Tokens header(given, size_t(*offset));
    const std::optional<long long> number = header.number();
    // A table starting with "xref" fails the number, so the section keeps no object.
    const std::optional<long long> generation = number ? header.number() : std::nullopt;
    if (generation && header.keyword("obj"))
        section.object = std::pair { *number, *generation };
    return section;
}
