#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

struct libdeflate_decompressor;

// Decodes streams written with /FlateDecode alone in one piece, with libdeflate, several times
// faster than qpdf's decoding through zlib piece by piece. Object streams are decoded this way:
// the name search and single objects read most of what a document holds from them.
class WholeStreams
{
public:
    WholeStreams();
    ~WholeStreams();
    WholeStreams(const WholeStreams&) = delete;
    WholeStreams& operator=(const WholeStreams&) = delete;

    // Decoded data larger than this is left to qpdf.
    static constexpr size_t kLimit = 64 << 20;

    // The stream's data decoded, valid until the next call; nothing for a stream with other
    // filters or parameters, and wherever libdeflate does not take the data as it is (damage that
    // qpdf may read past, or more than kLimit bytes): qpdf is then to decode it.
    std::optional<std::string_view> decode(QPDFObjectHandle stream);

private:
    libdeflate_decompressor* m_decompressor;
    std::unique_ptr<char[]> m_buffer;
    size_t m_size = 0;
};
