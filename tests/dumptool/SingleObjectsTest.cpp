#include "dumptool/SingleObjects.h"
#include "tests/dumptool/TestDocument.h"

#include <gtest/gtest.h>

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

// The document with bytes in the middle of each object stream's data turned over.
std::string withDamagedObjectStreams(std::string pdf)
{
    for (size_t at = pdf.find("/ObjStm"); at != std::string::npos;
         at = pdf.find("/ObjStm", at + 1)) {
        const size_t data = pdf.find("stream\n", at) + 7;
        for (size_t i = data + 8; i < data + 16; ++i)
            pdf[i] = char(~pdf[i]);
    }
    return pdf;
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
        { "damaged object streams", withDamagedObjectStreams(withObjectStreams(plain.bytes())),
            false },
        { "no object streams", plain.bytes(), false },
    };
    for (const auto& c : cases) {
        QPDF alone;
        QPDF whole;
        for (QPDF* pdf : { &alone, &whole }) {
            pdf->setSuppressWarnings(true);
            pdf->processMemoryFile(c.name, c.pdf.data(), c.pdf.size());
        }
        SingleObjects objects(alone);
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
