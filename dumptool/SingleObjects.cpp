#include "dumptool/SingleObjects.h"

#include "dumptool/WholeStreams.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cctype>
#include <new>

namespace
{
// Decoded streams kept at once: a page tree's path from its root to the first page crosses few.
// Their bytes are bounded too, so that a document of huge object streams holds one at a time.
constexpr size_t kStreamsKept = 8;
constexpr size_t kBytesKept = 16 << 20;
// Objects kept as read: more than a walk of the first pages asks for, few enough to stay small.
constexpr size_t kObjectsKept = 256;

// The object stream's header: /N pairs of an object number and the offset of its object after
// /First. Empty when the header is not plain numbers.
std::vector<std::pair<long long, long long>> headerPairs(
    const unsigned char* data, size_t size, long long count)
{
    std::vector<std::pair<long long, long long>> pairs;
    std::vector<long long> numbers;
    size_t at = 0;
    while (numbers.size() < size_t(2 * count)) {
        while (at < size && std::isspace(data[at]))
            ++at;
        if (at == size || !std::isdigit(data[at]))
            return {};
        long long value = 0;
        for (; at < size && std::isdigit(data[at]) && value < (1LL << 40); ++at)
            value = value * 10 + (data[at] - '0');
        numbers.push_back(value);
    }
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        pairs.emplace_back(numbers[i], numbers[i + 1]);
    return pairs;
}
} // namespace

SingleObjects::SingleObjects(QPDF& pdf, std::string_view given)
    : m_pdf(pdf)
    , m_given(given)
    , m_whole(std::make_unique<WholeStreams>())
{ }

SingleObjects::~SingleObjects() = default;

const SingleObjects::Stream& SingleObjects::stream(int number)
{
    auto known = m_streams.find(number);
    if (known != m_streams.end())
        return known->second;
    if (m_streams.size() >= kStreamsKept || m_bytesKept > kBytesKept) {
        m_streams.clear();
        m_bytesKept = 0;
    }
    Stream& stream = m_streams[number];
    try {
        std::string data;
        long long count = 0;
        long long start = 0;
        const std::optional<PlainObjectStream> plain = plainStream(number);
        if (const auto decoded = plain ? m_whole->decodeFlate(plain->raw) : std::nullopt) {
            data = *decoded;
            count = plain->count;
            start = plain->first;
        } else {
            QPDFObjectHandle object = m_pdf.getObject(number, 0);
            if (!object.isStream())
                return stream;
            QPDFObjectHandle dictionary = object.getDict();
            QPDFObjectHandle n = dictionary.getKey("/N");
            QPDFObjectHandle first = dictionary.getKey("/First");
            if (!dictionary.getKey("/Type").isNameAndEquals("/ObjStm") || !n.isInteger()
                || !first.isInteger() || n.getIntValue() < 0 || first.getIntValue() < 0)
                return stream;
            if (const auto whole = m_whole->decode(object)) {
                data = *whole;
            } else {
                const std::shared_ptr<Buffer> buffer = object.getStreamData(qpdf_dl_generalized);
                data.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
            }
            count = n.getIntValue();
            start = first.getIntValue();
        }
        const size_t size = data.size();
        if (size_t(start) > size || count > (long long)(size))
            return stream;
        const auto pairs = headerPairs(
            reinterpret_cast<const unsigned char*>(data.data()), size_t(start), count);
        if (pairs.empty() && count > 0)
            return stream;
        // An object ends where the next one in the data begins.
        std::vector<size_t> begins;
        for (const auto& pair : pairs) {
            if (pair.second > (long long)(size)-start)
                return stream;
            begins.push_back(size_t(start + pair.second));
        }
        std::sort(begins.begin(), begins.end());
        for (const auto& [object_number, offset] : pairs) {
            const size_t begin = size_t(start + offset);
            const auto next = std::upper_bound(begins.begin(), begins.end(), begin);
            if (object_number <= 0 || object_number > (1LL << 31) - 1)
                return stream;
            // The first of the object's numbers counts, as for qpdf.
            stream.objects.emplace(
                int(object_number), std::pair { begin, next == begins.end() ? size : *next });
        }
        m_bytesKept += data.size();
        stream.data = std::move(data);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        stream.objects.clear();
    }
    return stream;
}

bool SingleObjects::xrefStreamListed()
{
    // qpdf keeps the cross-reference streams it read as the objects their headers name, whatever
    // its table says of those numbers: a stream read from the file by the table could then be
    // another than qpdf's. So a document is read so only where it has one section, a stream the
    // table lists where it lies.
    if (!m_xrefStreamListed) {
        QPDFObjectHandle trailer = m_pdf.getTrailer();
        const std::optional<LastSection> last = lastSection(m_given);
        bool listed = !trailer.hasKey("/Prev") && !trailer.hasKey("/XRefStm") && last
            && last->object && last->object->first <= (1LL << 31) - 1
            && last->object->second <= (1LL << 31) - 1;
        if (listed) {
            const auto entry
                = xref().find(QPDFObjGen(int(last->object->first), int(last->object->second)));
            listed = entry != xref().end() && entry->second.getType() == 1
                && entry->second.getOffset() == last->offset;
        }
        m_xrefStreamListed = listed;
    }
    return *m_xrefStreamListed;
}

std::optional<PlainObjectStream> SingleObjects::plainStream(int number)
{
    // An encrypted document's streams are decrypted by qpdf, and a mended one is read as qpdf
    // reads it.
    if (m_given.empty() || m_pdf.isEncrypted() || m_pdf.anyWarnings() || !xrefStreamListed())
        return std::nullopt;
    const auto entry = xref().find(QPDFObjGen(number, 0));
    if (entry == xref().end() || entry->second.getType() != 1)
        return std::nullopt;
    return plainObjectStream(m_given, entry->second.getOffset(), number);
}

std::optional<std::string_view> SingleObjects::decodedStream(int number)
{
    const auto kept = m_streams.find(number);
    if (kept != m_streams.end() && kept->second.data)
        return std::string_view(*kept->second.data);
    const std::optional<PlainObjectStream> plain = plainStream(number);
    return plain ? m_whole->decodeFlate(plain->raw) : std::nullopt;
}

const std::map<QPDFObjGen, QPDFXRefEntry>& SingleObjects::xref()
{
    // qpdf rebuilds the table of a damaged file when it meets the damage, and says so.
    if (!m_xref || m_pdf.numWarnings() != m_warnings) {
        m_xref = m_pdf.getXRefTable();
        m_warnings = m_pdf.numWarnings();
    }
    return *m_xref;
}

QPDFObjectHandle SingleObjects::read(QPDFObjectHandle object)
{
    // A document qpdf has had to mend is read as qpdf reads it, so that what one value reads
    // does not hang on which others were read before it.
    if (!object.isIndirect() || object.getGeneration() != 0 || m_pdf.anyWarnings())
        return object;
    const auto known = m_read.find(object.getObjectID());
    if (known != m_read.end())
        return known->second;
    const auto entry = xref().find(object.getObjGen());
    if (entry == xref().end() || entry->second.getType() != 2)
        return object;
    const Stream& holder = stream(entry->second.getObjStreamNumber());
    const auto place = holder.objects.find(object.getObjectID());
    if (!holder.data || place == holder.objects.end())
        return object;
    const auto [begin, end] = place->second;
    const std::string text = holder.data->substr(begin, end - begin);
    try {
        const size_t warnings = m_pdf.numWarnings();
        QPDFObjectHandle alone
            = QPDFObjectHandle::parse(&m_pdf, text, "an object of an object stream");
        // An object qpdf had to mend is left to qpdf, which mends it reading on past its end.
        // A stream cannot lie in an object stream; a bare reference is no object of its own.
        if (m_pdf.numWarnings() != warnings || alone.isStream() || alone.isIndirect())
            return object;
        if (m_read.size() >= kObjectsKept)
            m_read.clear();
        m_read.emplace(object.getObjectID(), alone);
        return alone;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return object;
    }
}
