// Writes the example documents of Samples/ into the folder given on the command line. The
// documents are committed beside this file, so a build never needs to run it.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Info = std::vector<std::pair<std::string, std::string>>;

// One document to write. samples() fills the fields by aggregate initialization in declaration
// order, so reordering them changes what every entry there means.
struct Sample
{
    std::string fileName;
    std::string version;
    std::vector<std::string> lines; // drawn on every page
    Info info; // UTF-8 values; empty for no Info dictionary
    // Number of pages. Each page gets the same lines plus its own footer, for example Page 3 of
    // 12.
    int pages = 1;
    // Empty means the file is written unencrypted; otherwise write() encrypts it with this as the
    // user password.
    std::string userPassword;
};

// Makes text fit inside a PDF literal string by putting a backslash before each parenthesis and
// backslash, so a(b)\c becomes a\(b\)\\c. Every other byte passes through unchanged.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string pageContent(const Sample& sample, int page)
{
    // The first line is the heading, set 20 points high in the bold font at 72,720 points from the
    // bottom-left corner, so lines must hold at least one entry.
    std::string content = "BT /F1 20 Tf 72 720 Td (" + escaped(sample.lines.front()) + ") Tj ET\n";
    int y = 690;
    // Each further line goes 18 points lower in 12-point regular text. With three lines the
    // heading sits at 720, the second line at 690 and the third at 672.
    for (size_t i = 1; i < sample.lines.size(); ++i, y -= 18)
        content += "BT /F2 12 Tf 72 " + std::to_string(y) + " Td (" + escaped(sample.lines[i])
            + ") Tj ET\n";
    // The footer sits at a fixed 60 points up. Page 3 of the twelve-page handbook reads Page 3 of
    // 12.
    content += "BT /F2 10 Tf 72 60 Td (Page " + std::to_string(page) + " of "
        + std::to_string(sample.pages) + ") Tj ET\n";
    return content;
}

QPDFObjectHandle font(const char* baseFont)
{
    // A standard Type 1 font needs no embedded font data, and WinAnsiEncoding maps the single
    // bytes of the content strings to glyphs.
    return QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /")
        + baseFont + " /Encoding /WinAnsiEncoding >>");
}

void addPages(QPDF& pdf, const Sample& sample)
{
    QPDFPageDocumentHelper pages(pdf);
    // One font dictionary, holding each font as a single indirect object, is shared by the
    // resources of every page rather than built once per page.
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", pdf.makeIndirectObject(font("Helvetica-Bold")));
    fonts.replaceKey("/F2", pdf.makeIndirectObject(font("Helvetica")));
    for (int i = 1; i <= sample.pages; ++i) {
        QPDFObjectHandle page
            = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>");
        page.getKey("/Resources").replaceKey("/Font", fonts);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, pageContent(sample, i)));
        // The page is made indirect before the helper takes it. Passing false appends it after the
        // pages already added, which keeps the order 1 to pages.
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
}

// Values go in as PDFDocEncoding where they can, else as UTF-16 with its byte-order mark.
void addInfo(QPDF& pdf, const Info& info)
{
    // Without entries the trailer gets no /Info key at all. The untitled sample relies on this.
    if (info.empty())
        return;
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    // Each key gains a leading slash to become a PDF name, so Title is stored as /Title.
    for (const auto& [key, value] : info)
        dictionary.replaceKey("/" + key, QPDFObjectHandle::newUnicodeString(value));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(dictionary));
}

void write(const Sample& sample, const std::string& folder)
{
    QPDF pdf;
    // emptyPDF gives the bare catalog and page tree that addPages then fills.
    pdf.emptyPDF();
    addPages(pdf, sample);
    addInfo(pdf, sample.info);
    QPDFWriter writer(pdf, (folder + "/" + sample.fileName).c_str());
    writer.forcePDFVersion(sample.version);
    // Plain string comparison is enough for these one-digit versions: 1.4 stays below 1.5, while
    // 1.5, 1.6, 1.7 and 2.0 get object streams, which PDF 1.5 introduced.
    if (sample.version >= "1.5")
        writer.setObjectStreamMode(qpdf_o_generate);
    if (sample.userPassword.empty()) {
        // Unencrypted samples get a file ID computed from their content, so rerunning the
        // generator reproduces the same ID.
        writer.setDeterministicID(true);
    } else {
        // R4 encryption with every permission granted, full printing, encrypted metadata and AES.
        // Opening the file needs only the user password.
        writer.setR4EncryptionParametersInsecure(sample.userPassword.c_str(), "folioscope-owner",
            true, true, true, true, true, true, qpdf_r3p_full, true, true);
    }
    writer.write();
}

std::vector<Sample> samples()
{
    const std::string producer = "Folioscope sample generator";
    // Six documents, each entry in Sample's field order. The untitled one has no information
    // entries, and the memo is the only one with a password.
    return {
        { "Annual Report 2023.pdf", "1.7",
            { "Annual Report 2023", "Quorvane Holdings - results, outlook and governance.",
                "This document carries every standard document information entry." },
            { { "Title", "Annual Report 2023" }, { "Author", "Margaret Ellison" },
                { "Subject", "Financial results and outlook for the year 2023" },
                { "Keywords", "annual report; finance; governance; 2023" },
                { "Creator", "Quorvane Office Writer 7.2" }, { "Producer", producer },
                { "CreationDate", "D:20240315093000+01'00'" },
                { "ModDate", "D:20240402161245+02'00'" } },
            1, {} },
        { "Untitled Scan.pdf", "1.4",
            { "Scanned page", "This document has no document information at all." }, {}, 1, {} },
        { "International Title.pdf", "1.7",
            { "International Title", "Its title and author are stored as UTF-16 text strings." },
            { { "Title",
                  "\xC3\x9C"
                  "berblick: Z\xC3\xBCrich \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC 2024" },
                { "Author", "Zo\xC3\xAB S\xC3\xB8rensen, \xC5\x81ukasz Wi\xC5\x9Bniewski" },
                { "Creator", "Quorvane Office Writer 7.2" }, { "Producer", producer } },
            1, {} },
        { "Field Handbook.pdf", "1.5", { "Field Handbook", "A longer document of twelve pages." },
            { { "Title", "Field Handbook" }, { "Author", "Survey Team North" },
                { "Creator", "Quorvane Publisher 3.0" }, { "Producer", producer } },
            12, {} },
        { "Modern Format 2.0.pdf", "2.0",
            { "Modern Format", "This document declares PDF version 2.0 in its header." },
            { { "Title", "Modern Format Example" }, { "Author", "Standards Desk" },
                { "Producer", producer } },
            1, {} },
        { "Protected Memo.pdf", "1.6",
            { "Confidential Memo", "Opening this document takes the password folio." },
            { { "Title", "Confidential Memo" }, { "Author", "Office of the Director" },
                { "Subject", "Budget review for the coming quarter" },
                { "Keywords", "memo; confidential; budget" },
                { "Creator", "Quorvane Office Writer 7.2" }, { "Producer", producer } },
            2, "folio" },
    };
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted; anything else exits with status 2.
    if (argc != 2) {
        std::cerr << "usage: folioscope_make_samples FOLDER\n";
        return 2;
    }
    // The first failure stops the loop and exits with status 1. Samples written before it stay in
    // the folder.
    try {
        for (const Sample& sample : samples())
            write(sample, argv[1]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
