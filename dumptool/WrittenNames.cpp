#include "dumptool/WrittenNames.h"

#include "dumptool/SingleObjects.h"
#include "dumptool/WholeStreams.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace
{
// The characters that end a name: white-space and the delimiters.
struct NameEnds
{
    bool ends[256] = {};
    constexpr NameEnds()
    {
        for (unsigned char c : std::string_view(" \t\r\n\f()<>[]{}/%\0", 17))
            ends[c] = true;
    }
};
constexpr NameEnds kNameEnds;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The name as readers read it: "#" and two hexadecimal digits are the byte they give.
std::string decoded(std::string_view written)
{
    std::string name;
    for (size_t i = 0; i < written.size(); ++i) {
        const int high
            = written[i] == '#' && i + 2 < written.size() ? hexValue(written[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(written[i + 2]) : -1;
        if (low >= 0) {
            name += char(high * 16 + low);
            i += 2;
        } else {
            name += written[i];
        }
    }
    return name;
}

// Hands a decoded stream's bytes to the search as they come, and ends the decoding early once
// every name is found.
class SearchPipeline : public Pipeline
{
public:
    explicit SearchPipeline(NameSearch& search)
        : Pipeline("name search", nullptr)
        , m_search(search)
    { }

    void write(unsigned char const* data, size_t length) override
    {
        if (!m_search.foundAll())
            m_search.search({ reinterpret_cast<const char*>(data), length });
    }
    void finish() override { m_search.finish(); }

private:
    NameSearch& m_search;
};

// Searches the decoded object stream; false when it cannot be decoded.
bool searchObjectStream(QPDF& pdf, WholeStreams& streams, int number, NameSearch& search)
{
    try {
        QPDFObjectHandle stream = pdf.getObject(number, 0);
        if (!stream.isStream())
            return false;
        if (const auto decoded = streams.decode(stream)) {
            search.search(*decoded);
            search.finish();
            return true;
        }
        SearchPipeline pipeline(search);
        bool filtered = false;
        return stream.pipeStreamData(&pipeline, &filtered, 0, qpdf_dl_specialized, true)
            && filtered;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

NameSearch::NameSearch(std::vector<std::string> names)
{
    m_starts['#'] = true;
    for (size_t i = 0; i < names.size() && i < 32; ++i) {
        m_names.push_back(names[i].substr(names[i].rfind('/') == 0 ? 1 : 0));
        m_longest = std::max(m_longest, m_names.back().size());
        if (!m_names.back().empty())
            m_starts[static_cast<unsigned char>(m_names.back().front())] = true;
        m_all |= 1u << i;
    }
}

void NameSearch::search(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        if (!m_inToken) {
            const size_t slash = text.find('/', at);
            if (slash == std::string_view::npos)
                return;
            at = slash + 1;
            // Most names end where they start, in this piece: they are matched in place.
            if (at < text.size() && !m_starts[static_cast<unsigned char>(text[at])])
                continue;
            const size_t limit = std::min(text.size(), at + 3 * m_longest + 1);
            size_t end = at;
            while (end < limit && !kNameEnds.ends[static_cast<unsigned char>(text[end])])
                ++end;
            if (end < text.size()) {
                if (end - at <= 3 * m_longest)
                    match(text.substr(at, end - at));
                at = end;
                continue;
            }
            m_inToken = true;
            m_token.clear();
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (kNameEnds.ends[c]) {
            endToken(); // the delimiter is looked at again: it may start the next name
            continue;
        }
        // A name that starts otherwise, or grows longer than any sought name however it is
        // escaped, is passed over: its rest holds no "/".
        if ((m_token.empty() && !m_starts[c]) || m_token.size() == 3 * m_longest) {
            m_inToken = false;
            continue;
        }
        m_token += char(c);
        ++at;
    }
}

void NameSearch::finish()
{
    if (m_inToken)
        endToken();
}

void NameSearch::endToken()
{
    m_inToken = false;
    match(m_token);
}

void NameSearch::match(std::string_view written)
{
    const bool escaped = written.find('#') != std::string_view::npos;
    const std::string name = escaped ? decoded(written) : std::string();
    const std::string_view read = escaped ? std::string_view(name) : written;
    for (size_t i = 0; i < m_names.size(); ++i)
        if (read == m_names[i])
            m_found |= 1u << i;
}

WrittenNames namesWritten(QPDF& pdf, SingleObjects& objects, std::string_view bytes,
    const std::vector<std::string>& names)
{
    NameSearch search(names);
    search.search(bytes);
    search.finish();
    WrittenNames written { search.found(), std::vector<int>(names.size(), -1) };
    if (search.foundAll())
        return written;
    // Writers fill one object stream with a run of objects: a stream is listed once a run.
    std::vector<int> objectStreams;
    for (const auto& [object, entry] : objects.xref())
        if (entry.getType() == 2
            && (objectStreams.empty() || objectStreams.back() != entry.getObjStreamNumber()))
            objectStreams.push_back(entry.getObjStreamNumber());
    std::sort(objectStreams.begin(), objectStreams.end());
    objectStreams.erase(
        std::unique(objectStreams.begin(), objectStreams.end()), objectStreams.end());
    WholeStreams& streams = objects.wholeStreams();
    for (int number : objectStreams) {
        const std::optional<std::string_view> decoded = objects.decodedStream(number);
        if (decoded) {
            search.search(*decoded);
            search.finish();
        }
        if (decoded || searchObjectStream(pdf, streams, number, search)) {
            for (size_t i = 0; i < names.size(); ++i)
                if ((search.found() & ~written.found) & (1u << i))
                    written.firstObjectStream[i] = number;
        } else {
            search.assumeAll();
        }
        written.found = search.found();
        if (search.foundAll())
            break;
    }
    return written;
}
