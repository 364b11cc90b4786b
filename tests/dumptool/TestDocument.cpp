#include "tests/dumptool/TestDocument.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <stdexcept>

namespace
{

QPDFObjectHandle makePage(QPDF& pdf, int number)
{
    const std::string content
        = "BT /F1 18 Tf 72 720 Td (Test page " + std::to_string(number) + ") Tj ET\n";
    QPDFObjectHandle font
        = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>");
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    return pdf.makeIndirectObject(page);
}

QPDFObjectHandle makeInfo(const std::vector<std::pair<std::string, std::string>>& info)
{
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : info)
        dictionary.replaceKey("/" + key, QPDFObjectHandle::newString(value));
    return dictionary;
}

void encrypt(QPDFWriter& writer, const TestDocument& document)
{
    const char* user = document.userPassword.c_str();
    const char* owner = document.ownerPassword.c_str();
    switch (document.encryption) {
    case TestDocument::Encryption::None:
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
    for (int i = 1; i <= pages; ++i)
        pageTree.addPage(QPDFPageObjectHelper(makePage(pdf, i)), false);
    if (withInfo)
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(makeInfo(info)));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setStaticID(true);
    encrypt(writer, *this);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    std::string bytes(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    if (!withId) {
        // Blank the ID out of the trailer, keeping every offset where it was.
        const size_t at = bytes.rfind("/ID [");
        bytes.replace(at, 4, "/XX ");
    }
    return bytes;
}

std::string withInfoUpdate(
    const std::string& pdf, const std::vector<std::pair<std::string, std::string>>& info)
{
    QPDF original;
    original.processMemoryFile("original", pdf.data(), pdf.size());
    const int size = original.getTrailer().getKey("/Size").getIntValue();
    const std::string root = original.getTrailer().getKey("/Root").unparse();
    const std::string id = original.getTrailer().getKey("/ID").unparse();
    const size_t startxref = pdf.rfind("startxref");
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

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}
