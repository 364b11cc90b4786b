#include "dumptool/DocumentInfo.h"

#include "dumptool/PdfObjects.h"
#include "dumptool/SingleObjects.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <memory>
#include <optional>
#include <set>

namespace
{

// Trailers further back than this are not looked at.
const int trailersChecked = 64;

bool isPdfSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The dictionary the value stands for. A reference to an object number whose generation does
// not exist (some producers write "3 3 R" for an object stored as "3 0 obj") is taken to mean
// the object of that number qpdf does have.
QPDFObjectHandle asDictionary(QPDF& pdf, SingleObjects& objects, QPDFObjectHandle value)
{
    QPDFObjectHandle read = objects.read(value);
    if (read.isDictionary())
        return read;
    if (!value.isIndirect() || !value.isNull())
        return QPDFObjectHandle::newNull();
    const int number = value.getObjectID();
    const auto& table = objects.xref();
    const auto entry = table.lower_bound(QPDFObjGen(number, 0));
    if (entry != table.end() && entry->first.getObj() == number) {
        QPDFObjectHandle object = objects.read(pdf.getObject(entry->first));
        if (object.isDictionary())
            return object;
    }
    return QPDFObjectHandle::newNull();
}

// Reads the trailer dictionaries of the cross-reference sections, following /Prev offsets.
class TrailerReader
{
public:
    TrailerReader(QPDF& pdf, std::string_view bytes)
        : m_pdf(pdf)
        , m_bytes(bytes)
        , m_buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size())
        , m_input(std::make_shared<BufferInputSource>("trailer", &m_buffer))
    { }

    // The trailer of the section at the offset: after the "trailer" keyword of a table, or the
    // dictionary of a cross-reference stream. Null where neither is found.
    QPDFObjectHandle trailerAt(long long offset)
    {
        if (offset < 0 || size_t(offset) >= m_bytes.size())
            return QPDFObjectHandle::newNull();
        try {
            size_t at = size_t(offset);
            while (at < m_bytes.size() && isPdfSpace(m_bytes[at]))
                ++at;
            if (m_bytes.compare(at, 4, "xref") == 0) {
                const size_t keyword = m_bytes.find("trailer", at);
                if (keyword == std::string_view::npos)
                    return QPDFObjectHandle::newNull();
                m_input->seek(qpdf_offset_t(keyword + 7), SEEK_SET);
                return parseObject();
            }
            m_input->seek(qpdf_offset_t(at), SEEK_SET);
            QPDFTokenizer tokenizer;
            if (tokenizer.readToken(m_input, "trailer").getType() != QPDFTokenizer::tt_integer
                || tokenizer.readToken(m_input, "trailer").getType() != QPDFTokenizer::tt_integer
                || tokenizer.readToken(m_input, "trailer").getValue() != "obj")
                return QPDFObjectHandle::newNull();
            return parseObject();
        } catch (const std::exception&) {
            return QPDFObjectHandle::newNull();
        }
    }

private:
    QPDFObjectHandle parseObject()
    {
        QPDFTokenizer tokenizer;
        bool empty = false;
        QPDFObjectHandle object
            = QPDFObjectHandle::parse(m_input, "trailer", tokenizer, empty, nullptr, &m_pdf);
        return object.isDictionary() ? object : QPDFObjectHandle::newNull();
    }

    QPDF& m_pdf;
    std::string_view m_bytes;
    Buffer m_buffer;
    std::shared_ptr<BufferInputSource> m_input;
};

std::optional<long long> previousOffset(QPDFObjectHandle trailer)
{
    QPDFObjectHandle prev = entryOf(trailer, "/Prev");
    if (!prev.isInteger())
        return std::nullopt;
    return prev.getIntValue();
}

} // namespace

QPDFObjectHandle findDocumentInfo(QPDF& pdf, SingleObjects& objects, std::string_view bytes)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = asDictionary(pdf, objects, entryOf(trailer, "/Info"));
    if (info.isDictionary())
        return info;
    TrailerReader reader(pdf, bytes);
    std::set<long long> visited;
    for (int i = 0; i < trailersChecked; ++i) {
        const auto offset = previousOffset(trailer);
        if (!offset || !visited.insert(*offset).second)
            break;
        trailer = reader.trailerAt(*offset);
        info = asDictionary(pdf, objects, entryOf(trailer, "/Info"));
        if (info.isDictionary())
            return info;
    }
    return QPDFObjectHandle::newNull();
}
