#include "dumptool/SingleObjects.h"
#include "dumptool/WholeStreams.h"
#include "tests/dumptool/TestDocument.h"

#include <gtest/gtest.h>

#include <cctype>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace
{
std::string rewritten(const std::string& pdf, bool compress)
{
    QPDF document;
    document.processMemoryFile("in", pdf.data(), pdf.size());
    QPDFWriter writer(document);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(compress);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// The document with each object stream's bytes changed in place (their offsets kept) by `change`,
// given the document and where the stream's dictionary ends (its ">>").
template <typename Change> std::string withObjectStreamsChanged(std::string pdf, Change change)
{
    for (size_t at = pdf.find("/ObjStm"); at != std::string::npos; at = pdf.find("/ObjStm", at + 1))
        change(pdf, pdf.find(">>", at));
    return pdf;
}

// Bytes in the middle of the data turned over.
void damageData(std::string& pdf, size_t end)
{
    const size_t data = pdf.find("stream\n", end) + 7;
    for (size_t i = data + 8; i < data + 16; ++i)
        pdf[i] = char(~pdf[i]);
}

// ">>\nstream\n" written as ">>stream\r\n".
void crLfLineEnd(std::string& pdf, size_t end)
{
    pdf.replace(end, 10, ">>stream\r\n");
}

// A /Length one short of the data, so that "endstream" does not follow it.
void lengthOneShort(std::string& pdf, size_t end)
{
    const size_t length = pdf.rfind("/Length ", end) + 8;
    size_t last = length;
    while (std::isdigit(static_cast<unsigned char>(pdf[last + 1])))
        ++last;
    pdf[last] = char(pdf[last] == '0' ? '1' : pdf[last] - 1);
}
} // namespace

// An object read alone is the object qpdf resolves, whatever shape its object stream has; where
// the stream cannot be read alone, qpdf's own resolution is given.
TEST(SingleObjects, ReadsWhatQpdfResolves)
{
    TestDocument plain;
    plain.pages = 3;
    plain.info = { { "Title", "Alone" }, { "Author", "A (parenthesised) name" } };
    plain.catalogEntries = "/Lang (en-GB) /MarkInfo << /Marked true >>";
    TestDocument encrypted = plain;
    encrypted.encryption = TestDocument::Encryption::Aes128;
    const struct
    {
        const char* name;
        std::string pdf;
        bool readAlone; // some objects come back read alone
    } cases[] = {
        { "object streams", withObjectStreams(plain.bytes()), true },
        { "object streams left uncompressed", rewritten(plain.bytes(), false), true },
        { "encrypted object streams", withObjectStreams(encrypted.bytes()), true },
        { "damaged object streams",
            withObjectStreamsChanged(withObjectStreams(plain.bytes()), damageData), false },
        { "object streams after CR LF",
            withObjectStreamsChanged(withObjectStreams(plain.bytes()), crLfLineEnd), true },
        { "object streams with a length one short",
            withObjectStreamsChanged(withObjectStreams(plain.bytes()), lengthOneShort), true },
        { "no object streams", plain.bytes(), false },
    };
    for (const auto& c : cases) {
        QPDF alone;
        QPDF whole;
        for (QPDF* pdf : { &alone, &whole }) {
            pdf->setSuppressWarnings(true);
            pdf->processMemoryFile(c.name, c.pdf.data(), c.pdf.size());
        }
        SingleObjects objects(alone, c.pdf);
        bool readAlone = false;
        int compared = 0;
        for (const auto& [object, entry] : whole.getXRefTable()) {
            QPDFObjectHandle read = objects.read(alone.getObject(object));
            QPDFObjectHandle resolved = whole.getObject(object);
            readAlone = readAlone || !read.isIndirect();
            if (!resolved.isStream()) {
                EXPECT_EQ(read.unparseResolved(), resolved.unparseResolved())
                    << c.name << ", object " << object.unparse(' ');
                ++compared;
            }
        }
        EXPECT_GT(compared, 5) << c.name;
        EXPECT_EQ(readAlone, c.readAlone) << c.name;
    }
}

// An object stream written plainly is read from the file as the very bytes qpdf reads for it;
// one written otherwise is left to qpdf.
TEST(SingleObjects, ReadsPlainObjectStreamsAsQpdfDoes)
{
    TestDocument plain;
    plain.pages = 2;
    plain.info = { { "Title", "Plain" } };
    const std::string streams = withObjectStreams(plain.bytes());
    const struct
    {
        const char* name;
        std::string pdf;
        bool plain; // every object stream is read from the file
    } cases[] = {
        { "as qpdf writes them", streams, true },
        { "after CR LF", withObjectStreamsChanged(streams, crLfLineEnd), true },
        { "with a length one short", withObjectStreamsChanged(streams, lengthOneShort), false },
        { "with a name escaped",
            withObjectStreamsChanged(streams,
                [](std::string& pdf, size_t end) {
                    pdf.replace(pdf.rfind("/ObjStm", end), 7, "/Obj#53");
                }),
            false },
    };
    for (const auto& c : cases) {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(c.name, c.pdf.data(), c.pdf.size());
        int streamsSeen = 0;
        for (const auto& [object, entry] : pdf.getXRefTable()) {
            if (entry.getType() != 1 || !pdf.getObject(object).isStream()
                || !pdf.getObject(object).getDict().getKey("/N").isInteger())
                continue;
            ++streamsSeen;
            const auto read = plainObjectStream(c.pdf, entry.getOffset(), object.getObj());
            ASSERT_EQ(read.has_value(), c.plain) << c.name;
            if (!read)
                continue;
            const auto raw = pdf.getObject(object).getRawStreamData();
            EXPECT_EQ(read->raw,
                std::string_view(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()))
                << c.name;
            EXPECT_EQ(read->count, pdf.getObject(object).getDict().getKey("/N").getIntValue());
            EXPECT_EQ(read->first, pdf.getObject(object).getDict().getKey("/First").getIntValue());
        }
        EXPECT_GT(streamsSeen, 0) << c.name;
    }
}
