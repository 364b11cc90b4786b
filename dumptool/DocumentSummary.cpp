#include "DocumentSummary.h"

#include "DumpError.h"
#include "DumpText.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const size_t headerWindow = 1024;

using FileHandle = std::unique_ptr<FILE, int (*)(FILE*)>;

// Opens the file and makes sure a PDF header lies near its start; qpdf's recovery would
// otherwise scan a large non-PDF file to its end before giving up.
FileHandle openPdf(const std::string& path)
{
    FileHandle file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        throw DumpError(DumpFailed, path + ": cannot open: " + std::strerror(errno));
    std::string head(headerWindow, '\0');
    head.resize(std::fread(&head[0], 1, head.size(), file.get()));
    if (std::ferror(file.get()))
        throw DumpError(DumpFailed, path + ": cannot read: " + std::strerror(errno));
    if (head.find("%PDF-") == std::string::npos)
        throw DumpError(DumpFailed, path + ": not a PDF file");
    std::rewind(file.get());
    return file;
}

std::unique_ptr<QPDF> openDocument(const std::string& path, const char* password)
{
    FileHandle file = openPdf(path);
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processFile(path.c_str(), file.release(), true, password);
    return pdf;
}

bool isPasswordFailure(const QPDFExc& error)
{
    return error.getErrorCode() == qpdf_e_password;
}

// A wrong password does not stop a document that opens without one.
std::unique_ptr<QPDF> openWithPassword(const std::string& path,
                                       const std::optional<std::string>& password)
{
    try {
        return openDocument(path, password ? password->c_str() : nullptr);
    } catch (const QPDFExc& error) {
        if (!isPasswordFailure(error))
            throw;
        if (!password || password->empty())
            throw DumpError(DumpPasswordRequired, path + ": the document needs a password");
    }
    try {
        return openDocument(path, nullptr);
    } catch (const QPDFExc& error) {
        if (!isPasswordFailure(error))
            throw;
        throw DumpError(DumpPasswordRequired, path + ": the password is wrong");
    }
}

std::vector<std::pair<std::string, std::string>> readInfo(QPDFObjectHandle info)
{
    std::vector<std::pair<std::string, std::string>> entries;
    if (!info.isDictionary())
        return entries;
    for (auto& item : info.ditems()) {
        if (!item.second.isString())
            continue;
        std::string value = pdfTextToUtf8(item.second.getStringValue());
        if (!value.empty())
            entries.emplace_back(pdfNameToUtf8(item.first.substr(1)), std::move(value));
    }
    return entries;
}

std::array<std::optional<std::string>, 2> readIds(QPDFObjectHandle id)
{
    std::array<std::optional<std::string>, 2> ids;
    for (int i = 0; i < 2 && id.isArray() && i < id.getArrayNItems(); ++i) {
        QPDFObjectHandle item = id.getArrayItem(i);
        if (item.isString())
            ids[i] = item.getStringValue();
    }
    return ids;
}

// A small root's kids are looked at too: their pages must add up to the root's count.
const int kidsChecked = 64;

std::optional<long long> pagesOfKids(QPDFObjectHandle kids)
{
    long long total = 0;
    for (int i = 0; i < kids.getArrayNItems(); ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        QPDFObjectHandle type = kid.getKey("/Type");
        if (type.isNameAndEquals("/Page"))
            total += 1;
        else if (type.isNameAndEquals("/Pages") && kid.getKey("/Count").isInteger())
            total += kid.getKey("/Count").getIntValue();
        else
            return std::nullopt;
    }
    return total;
}

// The root's /Count, when nothing contradicts it: at least one page per kid of the root, no
// more pages than the file has objects, and for a small root the sum of its kids' pages.
std::optional<long long> declaredPageCount(QPDF& pdf)
{
    QPDFObjectHandle pages = pdf.getTrailer().getKey("/Root").getKey("/Pages");
    QPDFObjectHandle count = pages.getKey("/Count");
    QPDFObjectHandle kids = pages.getKey("/Kids");
    QPDFObjectHandle size = pdf.getTrailer().getKey("/Size");
    if (!count.isInteger() || !kids.isArray() || !size.isInteger())
        return std::nullopt;
    const long long n = count.getIntValue();
    if (n < kids.getArrayNItems() || n > size.getIntValue())
        return std::nullopt;
    if (kids.getArrayNItems() <= kidsChecked && pagesOfKids(kids) != n)
        return std::nullopt;
    return n;
}

long long countPages(QPDF& pdf)
{
    // A repaired file's page tree is walked: its /Count was written for another layout.
    if (!pdf.anyWarnings()) {
        if (auto declared = declaredPageCount(pdf))
            return *declared;
    }
    return static_cast<long long>(pdf.getAllPages().size());
}

DocumentSummary summarize(QPDF& pdf)
{
    DocumentSummary summary;
    QPDFObjectHandle trailer = pdf.getTrailer();
    summary.info = readInfo(trailer.getKey("/Info"));
    summary.ids = readIds(trailer.getKey("/ID"));
    summary.pageCount = countPages(pdf);
    return summary;
}

} // namespace

DocumentSummary readDocumentSummary(const std::string& path,
                                    const std::optional<std::string>& password)
{
    try {
        std::unique_ptr<QPDF> pdf = openWithPassword(path, password);
        return summarize(*pdf);
    } catch (const DumpError&) {
        throw;
    } catch (const std::exception& error) {
        throw DumpError(DumpFailed, path + ": cannot read the document: " + error.what());
    }
}

std::string formatDump(const DocumentSummary& summary)
{
    std::string text;
    for (const auto& [key, value] : summary.info) {
        text += "InfoBegin\nInfoKey: " + escapeControls(key) + "\nInfoValue: "
                + escapeControls(value) + '\n';
    }
    for (size_t i = 0; i < summary.ids.size(); ++i)
        if (summary.ids[i])
            text += "PdfID" + std::to_string(i) + ": " + hexLower(*summary.ids[i]) + '\n';
    text += "NumberOfPages: " + std::to_string(summary.pageCount) + '\n';
    return text;
}
