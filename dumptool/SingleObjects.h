#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPDF;
class WholeStreams;
struct PlainObjectStream;

// Reads an object of an object stream by itself. qpdf, asked for one object of an object stream,
// parses every object the stream holds: for the page count or the first page's size that is most
// of the time a document costs, since writers pack a hundred objects or more into a stream. Here
// the stream is decoded as qpdf decodes it and only the one object is parsed, as a direct copy
// whose references still lead into the document. Wherever the stream is not as it should be, the
// object is left to qpdf, which repairs what it can.
class SingleObjects
{
public:
    // `given`: the bytes qpdf was given, which its offsets count in; without them every object
    // stream is asked of qpdf.
    explicit SingleObjects(QPDF& pdf, std::string_view given = {});
    ~SingleObjects();
    SingleObjects(const SingleObjects&) = delete;
    SingleObjects& operator=(const SingleObjects&) = delete;

    // The object `object` refers to, read alone when it lies in an object stream; `object` itself
    // when it is direct, not in an object stream, or its stream cannot be read this way.
    QPDFObjectHandle read(QPDFObjectHandle object);

    // The document's decoder of whole streams, for every reader of its object streams.
    WholeStreams& wholeStreams() { return *m_whole; }
    // The object stream's data decoded without qpdf: as kept for the objects read alone, else
    // read from the file where it is written plainly (see plainObjectStream). Valid until the
    // next call of this or of read(); nothing where qpdf is to decode the stream.
    std::optional<std::string_view> decodedStream(int number);

    // qpdf's cross-reference table of the document, taken again after qpdf has met damage.
    // Valid until the next call.
    const std::map<QPDFObjGen, QPDFXRefEntry>& xref();

private:
    struct Stream
    {
        std::optional<std::string> data; // nothing: left to qpdf
        std::map<int, std::pair<size_t, size_t>> objects; // number -> [begin, end) in data
    };
    const Stream& stream(int number);
    // The object stream `number` read straight from the file where it is written plainly;
    // nothing where qpdf is to read it.
    std::optional<PlainObjectStream> plainStream(int number);
    // Whether the document's one cross-reference stream is listed by qpdf's table where it lies.
    bool xrefStreamListed();

    QPDF& m_pdf;
    std::string_view m_given;
    std::optional<bool> m_xrefStreamListed;
    std::optional<std::map<QPDFObjGen, QPDFXRefEntry>> m_xref;
    size_t m_warnings = 0; // qpdf's warnings when the table was taken
    std::map<int, Stream> m_streams;
    size_t m_bytesKept = 0; // the decoded bytes of m_streams
    // Objects read alone, by number: the catalog and the page tree's first nodes are asked for by
    // several values, and parsing is most of what reading an object costs.
    std::map<int, QPDFObjectHandle> m_read;
    std::unique_ptr<WholeStreams> m_whole;
};
