#include "dumptool/PageCount.h"

#include "dumptool/PdfObjects.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <set>
#include <vector>

namespace
{

// A small root's kids are looked at too: their pages must add up to the root's count.
const int kidsChecked = 64;

std::optional<long long> pagesOfKids(SingleObjects& objects, QPDFObjectHandle kids)
{
    long long total = 0;
    for (int i = 0; i < itemCount(kids); ++i) {
        QPDFObjectHandle kid = objects.read(kids.getArrayItem(i));
        QPDFObjectHandle type = entryOf(kid, "/Type");
        if (type.isNameAndEquals("/Page"))
            total += 1;
        else if (type.isNameAndEquals("/Pages") && objects.read(kid.getKey("/Count")).isInteger())
            total += objects.read(kid.getKey("/Count")).getIntValue();
        else
            return std::nullopt;
    }
    return total;
}

// The root's /Count, when nothing contradicts it: at least one page per kid of the root, no
// more pages than the file has objects, and for a small root the sum of its kids' pages.
std::optional<long long> declaredPageCount(QPDF& pdf, SingleObjects& objects)
{
    QPDFObjectHandle pages
        = objects.read(entryOf(objects.read(entryOf(pdf.getTrailer(), "/Root")), "/Pages"));
    QPDFObjectHandle count = objects.read(entryOf(pages, "/Count"));
    QPDFObjectHandle kids = objects.read(entryOf(pages, "/Kids"));
    QPDFObjectHandle size = entryOf(pdf.getTrailer(), "/Size");
    if (!count.isInteger() || !kids.isArray() || !size.isInteger())
        return std::nullopt;
    const long long n = count.getIntValue();
    if (n < kids.getArrayNItems() || n > size.getIntValue())
        return std::nullopt;
    if (kids.getArrayNItems() <= kidsChecked && pagesOfKids(objects, kids) != n)
        return std::nullopt;
    return n;
}

long long walkPageTree(SingleObjects& objects, QPDFObjectHandle root)
{
    struct Nothing
    {
    };
    long long pages = 0;
    walkPages(
        objects, root, Nothing {}, [](Nothing, QPDFObjectHandle) { return Nothing {}; },
        [&](QPDFObjectHandle, Nothing) {
            ++pages;
            return true;
        });
    return pages;
}

long long countPageObjects(QPDF& pdf, SingleObjects& objects)
{
    long long pages = 0;
    for (const auto& entry : objects.xref()) {
        if (pdf.getObject(entry.first).isDictionaryOfType("/Page"))
            ++pages;
    }
    return pages;
}

} // namespace

// Some files name the first page as the catalog's /Pages; its /Parent chain leads to the real root.
QPDFObjectHandle pageTreeRoot(QPDF& pdf, SingleObjects& objects)
{
    QPDFObjectHandle node = entryOf(objects.read(entryOf(pdf.getTrailer(), "/Root")), "/Pages");
    std::set<QPDFObjGen> seen;
    for (QPDFObjectHandle read = objects.read(node); read.isDictionary() && read.hasKey("/Parent")
         && node.isIndirect() && seen.insert(node.getObjGen()).second;
         read = objects.read(node))
        node = read.getKey("/Parent");
    return node;
}

long long countPages(QPDF& pdf, SingleObjects& objects)
{
    // A repaired file's page tree is walked: its /Count was written for another layout.
    if (!pdf.anyWarnings()) {
        if (auto declared = declaredPageCount(pdf, objects))
            return *declared;
    }
    QPDFObjectHandle root = pageTreeRoot(pdf, objects);
    QPDFObjectHandle read = objects.read(root);
    if (!read.isDictionary() || !objects.read(read.getKey("/Kids")).isArray())
        return countPageObjects(pdf, objects);
    return walkPageTree(objects, root);
}
