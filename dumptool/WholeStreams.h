#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

// An object stream as the file writes it, read from the bytes qpdf was given, without asking
// qpdf for the stream object: parsing its dictionary costs qpdf about half as much as decoding
// the data.
struct PlainObjectStream
{
    std::string_view raw; // the data as written, /FlateDecode
    long long count = 0; // /N
    long long first = 0; // /First
};

// The object stream object `number` that lies at `offset` in `given`, when the file writes it as
// writers do: "number 0 obj", a dictionary of /Type /ObjStm, /N, /First, a direct /Length,
// /Filter /FlateDecode (alone or in an array) and at most /Extends, then "stream", a line end,
// /Length bytes and "endstream". Nothing for anything else: qpdf is then to read the stream, as
// it would have read this one (the same bytes, /Length checked by the same "endstream"). The
// bytes are as written: an encrypted document's are for qpdf to read.
std::optional<PlainObjectStream> plainObjectStream(
    std::string_view given, long long offset, int number);

// Where the file's last cross-reference section starts by its "startxref" (looked for in the
// last 1,024 bytes, as qpdf looks), and the number and generation of the object written there
// when it is one (a cross-reference stream; a table starts with "xref").
struct LastSection
{
    long long offset = 0;
    std::optional<std::pair<long long, long long>> object;
};
std::optional<LastSection> lastSection(std::string_view given);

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
    // The same of data written with /FlateDecode alone.
    std::optional<std::string_view> decodeFlate(std::string_view raw);

private:
    libdeflate_decompressor* m_decompressor;
    std::unique_ptr<char[]> m_buffer;
    size_t m_size = 0;
};
