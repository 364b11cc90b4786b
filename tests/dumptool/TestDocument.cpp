/*
 * Builds PDF bytes for the dump tests. TestDocument::bytes assembles a document through qpdf from
 * its fields and writes it with a static ID. rawPdf and the other free builders write PDF text by
 * hand, so that page trees, cross-reference streams and incremental updates can take shapes qpdf
 * would not write. The hand-written builders record each object's byte offset as they append it,
 * then build the cross-reference data from those offsets. The with... helpers take existing bytes
 * and either append an update section or rewrite them through qpdf.
 */
#include "tests/dumptool/TestDocument.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

namespace
{

// Builds one page whose content stream draws its number in Helvetica, then makes the page indirect
// so that the page tree can take it.
QPDFObjectHandle makePage(QPDF& pdf, int number, const TestDocument::Page& shape = {})
{
    const std::string content
        = "BT /F1 18 Tf 72 720 Td (Test page " + std::to_string(number) + ") Tj ET\n";
    QPDFObjectHandle font
        = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>");
    // Width and height are written as reals with two decimal places, so a width of 612 appears as
    // 612.00.
    page.replaceKey("/MediaBox",
        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle> { QPDFObjectHandle::newInteger(0),
            QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newReal(shape.width, 2),
            QPDFObjectHandle::newReal(shape.height, 2) }));
    // A CropBox is written only when shape lists corners, and each listed corner is written as
    // given.
    if (!shape.cropBox.empty()) {
        std::vector<QPDFObjectHandle> box;
        for (double corner : shape.cropBox)
            box.push_back(QPDFObjectHandle::newReal(corner, 2));
        page.replaceKey("/CropBox", QPDFObjectHandle::newArray(box));
    }
    // A rotation of 0 is left out of the page rather than written.
    if (shape.rotate != 0)
        page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(shape.rotate));
    // The font goes into the Font dictionary reached through the page, which the parse above
    // created empty.
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    return pdf.makeIndirectObject(page);
}

// Every key gets a slash prefix and every value becomes a PDF string; for a repeated key the last
// value wins, because replaceKey overwrites. The dictionary is direct, and the caller makes it
// indirect.
QPDFObjectHandle makeInfo(const std::vector<std::pair<std::string, std::string>>& info)
{
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : info)
        dictionary.replaceKey("/" + key, QPDFObjectHandle::newString(value));
    return dictionary;
}

// Applies document's encryption choice to writer, so it must be called before write. None leaves
// the writer untouched.
void encrypt(QPDFWriter& writer, const TestDocument& document)
{
    const char* user = document.userPassword.c_str();
    const char* owner = document.ownerPassword.c_str();
    switch (document.encryption) {
    case TestDocument::Encryption::None:
        break;
    case TestDocument::Encryption::Rc4Bits40:
        writer.setR2EncryptionParametersInsecure(user, owner, true, true, true, true);
        break;
    case TestDocument::Encryption::Rc4:
        writer.setR3EncryptionParametersInsecure(
            user, owner, true, true, true, true, true, true, qpdf_r3p_full);
        break;
    case TestDocument::Encryption::Aes128:
        writer.setR4EncryptionParametersInsecure(
            user, owner, true, true, true, true, true, true, qpdf_r3p_full, true, true);
        break;
    case TestDocument::Encryption::Aes256:
        writer.setR6EncryptionParameters(
            user, owner, true, true, true, true, true, true, qpdf_r3p_full, true);
        break;
    }
}

} // namespace

std::string TestDocument::bytes() const
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper pageTree(pdf);
    // Plain numbered pages are added only while pageShapes is empty, so any shapes replace the
    // pages count entirely.
    for (int i = 1; i <= pages && pageShapes.empty(); ++i)
        pageTree.addPage(QPDFPageObjectHelper(makePage(pdf, i)), false);
    for (size_t i = 0; i < pageShapes.size(); ++i)
        pageTree.addPage(QPDFPageObjectHelper(makePage(pdf, int(i) + 1, pageShapes[i])), false);
    // XMP is attached to the catalog as a stream typed /Metadata with subtype /XML.
    if (!xmp.empty()) {
        QPDFObjectHandle metadata = QPDFObjectHandle::newStream(&pdf, xmp);
        metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        pdf.getRoot().replaceKey("/Metadata", metadata);
    }
    if (!catalogEntries.empty()) {
        // catalogEntries is parsed as the body of a dictionary, and each of its keys is copied
        // into the catalog, replacing any key already there.
        QPDFObjectHandle entries = QPDFObjectHandle::parse("<< " + catalogEntries + " >>");
        for (const std::string& key : entries.getKeys())
            pdf.getRoot().replaceKey(key, entries.getKey(key));
    }
    // With withInfo set and info empty, an empty Info dictionary is still written and referenced
    // from the trailer.
    if (withInfo)
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(makeInfo(info)));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Object streams are disabled so that each object has its own offset in the file;
    // withObjectStreams rewrites the result when they are wanted.
    writer.setObjectStreamMode(qpdf_o_disable);
    // A static ID makes the same fields give the same bytes on every run.
    writer.setStaticID(true);
    writer.setLinearization(linearized);
    encrypt(writer, *this);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    std::string bytes(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    if (!withId) {
        // Blank the ID out of the trailer, keeping every offset where it was.
        const size_t at = bytes.rfind("/ID [");
        // Swapping four characters for four keeps the length. rfind changes only the last "/ID ["
        // in the output, and the renamed key leaves that trailer without /ID.
        bytes.replace(at, 4, "/XX ");
    }
    return bytes;
}

namespace
{

// Formats one in-use cross-reference line: a ten-digit offset, generation 00000 and n, with a
// space before the newline so the line is 20 bytes. An offset of 123 gives "0000000123 00000 n
// \n".
std::string xrefEntry(size_t offset)
{
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    return entry;
}

// Reads the number after the last startxref keyword; the 9 skips the keyword, and stol skips the
// newline before the digits.
size_t lastStartxref(const std::string& pdf)
{
    return size_t(std::stol(pdf.substr(pdf.rfind("startxref") + 9)));
}

// Compresses the bytes with qpdf's Flate pipeline into a buffer; objectStreamBomb applies this
// twice.
std::string deflated(const std::string& bytes)
{
    Pl_Buffer out("deflated");
    Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    flate.finish();
    auto buffer = out.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

} // namespace

// Objects are written in the order given, all with generation 0, and each offset is recorded; if a
// number repeats, the later offset is kept. The table runs from 0 to the highest number, and
// unlisted numbers become free entries, so objects 1, 2 and 5 give /Size 6 with entries 3 and 4
// free. The trailer names object 1 as Root, with trailerExtra placed inside it.
std::string rawPdf(
    const std::vector<std::pair<int, std::string>>& objects, const std::string& trailerExtra)
{
    std::string out = "%PDF-1.4\n";
    std::map<int, size_t> offsets;
    for (const auto& [number, body] : objects) {
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    // With no objects, the table holds only the free entry 0.
    const int size = offsets.empty() ? 1 : offsets.rbegin()->first + 1;
    const size_t table = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    for (int i = 1; i < size; ++i)
        out += offsets.count(i) ? xrefEntry(offsets[i]) : "0000000000 65535 f \n";
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R " + trailerExtra
        + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return out;
}

// Chains depth Pages nodes, numbered 2 to depth+1, each with a single kid, and ends in one Page
// numbered depth+2. Only the root's /Count is rootCount; every other node says 1. With depth 2 and
// rootCount 1: node 2 has kid 3, node 3 has parent 2 and kid 4, and page 4 has parent 3.
std::string deepPageTree(int depth, int rootCount)
{
    std::vector<std::pair<int, std::string>> objects { { 1, "<< /Type /Catalog /Pages 2 0 R >>" } };
    for (int level = 0; level < depth; ++level) {
        const int number = 2 + level;
        const std::string parent
            = level == 0 ? "" : "/Parent " + std::to_string(number - 1) + " 0 R ";
        objects.emplace_back(number,
            "<< /Type /Pages " + parent + "/Kids [" + std::to_string(number + 1) + " 0 R] /Count "
                + std::to_string(level == 0 ? rootCount : 1) + " >>");
    }
    objects.emplace_back(
        2 + depth, "<< /Type /Page /Parent " + std::to_string(1 + depth) + " 0 R >>");
    return rawPdf(objects);
}

// Appends an update whose cross-reference section lists only free entry 0. Its trailer repeats
// /Size and /Root and reaches the previous section through /Prev, but carries no /Info.
std::string withTrailerUpdateWithoutInfo(const std::string& pdf)
{
    QPDF original;
    original.processMemoryFile("original", pdf.data(), pdf.size());
    const std::string size = original.getTrailer().getKey("/Size").unparse();
    const std::string root = original.getTrailer().getKey("/Root").unparse();
    std::string out = pdf;
    const size_t table = out.size();
    out += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size " + size + " /Root " + root
        + " /Prev " + std::to_string(lastStartxref(pdf)) + " >>\nstartxref\n"
        + std::to_string(table) + "\n%%EOF\n";
    return out;
}

// Builds a PDF 1.5 file whose Info dictionary, object 4, exists only inside object stream 5. That
// stream's data is compressed twice and inflates to the dictionary followed by inflatedBytes
// spaces. The header "4 0 " places object 4 at offset 0, and /First is the header's length, 4. The
// cross-references are a stream, object 6, with seven rows.
std::string objectStreamBomb(size_t inflatedBytes)
{
    const std::string first = "4 0 ";
    const std::string stream
        = deflated(deflated(first + "<< /Title (Bomb) >> " + std::string(inflatedBytes, ' ')));
    std::string out = "%PDF-1.5\n";
    std::map<int, size_t> offsets;
    auto add = [&](int number, const std::string& body) {
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    add(3, "<< /Type /Page /Parent 2 0 R >>");
    add(5,
        "<< /Type /ObjStm /N 1 /First " + std::to_string(first.size()) + " /Length "
            + std::to_string(stream.size()) + " /Filter [/FlateDecode /FlateDecode] >>\nstream\n"
            + stream + "\nendstream");
    // A cross-reference stream: type, offset (4 bytes), generation or index (2 bytes).
    std::string rows;
    // Each row is 7 bytes, matching /W [1 4 2]: the type, the field as 4 big-endian bytes and the
    // index as 2, so row(1, 300, 0) gives 01 00 00 01 2C 00 00.
    auto row = [&](int type, size_t field, int index) {
        rows += char(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += char((field >> shift) & 0xFF);
        rows += char((index >> 8) & 0xFF);
        rows += char(index & 0xFF);
    };
    // Row 0 is the head of the free list, with generation 65535.
    row(0, 0, 0xFFFF);
    for (int number = 1; number <= 3; ++number)
        row(1, offsets[number], 0);
    row(2, 5, 0); // object 4 is the first in object stream 5
    row(1, offsets[5], 0);
    // Row 6 describes the cross-reference stream itself, so its offset is taken before object 6 is
    // appended.
    const size_t xref = out.size();
    row(1, xref, 0);
    out += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Info 4 0 R /Length "
        + std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n"
        + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Appends an incremental update that adds a new Info dictionary, numbered with the old /Size and
// listed in a one-entry subsection. The new trailer has /Size one higher, the old /Root and /ID,
// the new /Info, and /Prev pointing at the previous section. An input with /Size 8 gains object 8
// and /Size 9.
std::string withInfoUpdate(
    const std::string& pdf, const std::vector<std::pair<std::string, std::string>>& info)
{
    QPDF original;
    original.processMemoryFile("original", pdf.data(), pdf.size());
    const int size = original.getTrailer().getKey("/Size").getIntValue();
    const std::string root = original.getTrailer().getKey("/Root").unparse();
    const std::string id = original.getTrailer().getKey("/ID").unparse();
    const size_t startxref = pdf.rfind("startxref");
    // The previous startxref value is reparsed through stol, so it is copied without the
    // whitespace around it.
    const std::string previous = std::to_string(std::stol(pdf.substr(startxref + 9)));

    std::string out = pdf;
    const size_t objectOffset = out.size();
    out += std::to_string(size) + " 0 obj\n" + makeInfo(info).unparse() + "\nendobj\n";
    const size_t xrefOffset = out.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", objectOffset);
    out += "xref\n" + std::to_string(size) + " 1\n" + entry;
    out += "trailer\n<< /Size " + std::to_string(size + 1) + " /Root " + root + " /Info "
        + std::to_string(size) + " 0 R /ID " + id + " /Prev " + previous + " >>\nstartxref\n"
        + std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
}

// Throws when the file cannot be opened or fully written, since either failure leaves the stream
// failed by the time of the check.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// Rewrites pdf through qpdf with object streams generated, leaving stream compression at the
// writer's default.
std::string withObjectStreams(const std::string& pdf)
{
    QPDF document;
    document.processMemoryFile("in", pdf.data(), pdf.size());
    QPDFWriter writer(document);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}
