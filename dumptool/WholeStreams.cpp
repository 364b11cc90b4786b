#include "dumptool/WholeStreams.h"

#include <libdeflate.h>
#include <qpdf/Buffer.hh>

#include <algorithm>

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
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    if (!m_decompressor || !filter.isNameAndEquals("/FlateDecode")
        || !dictionary.getKey("/DecodeParms").isNull())
        return std::nullopt;
    const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
    // Object streams shrink to a fifth or so of their text; the buffer grows to the largest
    // stream decoded and serves the next ones.
    size_t wanted = std::min(kLimit, std::max<size_t>(8 * raw->getSize(), 1 << 16));
    for (;;) {
        if (m_size < wanted) {
            m_buffer.reset();
            m_buffer.reset(new char[wanted]);
            m_size = wanted;
        }
        size_t length = 0;
        const libdeflate_result result = libdeflate_zlib_decompress(
            m_decompressor, raw->getBuffer(), raw->getSize(), m_buffer.get(), m_size, &length);
        if (result == LIBDEFLATE_SUCCESS)
            return std::string_view(m_buffer.get(), length);
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || m_size >= kLimit)
            return std::nullopt;
        wanted = std::min(kLimit, 4 * m_size);
    }
}
