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

std::optional<long long> pagesOfKids(QPDFObjectHandle kids)
{
    long long total = 0;
    for (int i = 0; i < itemCount(kids); ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        QPDFObjectHandle type = entryOf(kid, "/Type");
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
    QPDFObjectHandle pages = entryOf(entryOf(pdf.getTrailer(), "/Root"), "/Pages");
    QPDFObjectHandle count = entryOf(pages, "/Count");
    QPDFObjectHandle kids = entryOf(pages, "/Kids");
    QPDFObjectHandle size = entryOf(pdf.getTrailer(), "/Size");
    if (!count.isInteger() || !kids.isArray() || !size.isInteger())
        return std::nullopt;
    const long long n = count.getIntValue();
    if (n < kids.getArrayNItems() || n > size.getIntValue())
        return std::nullopt;
    if (kids.getArrayNItems() <= kidsChecked && pagesOfKids(kids) != n)
        return std::nullopt;
    return n;
}

bool hasKids(QPDFObjectHandle node)
{
    return node.isDictionary() && node.hasKey("/Kids");
}

long long walkPageTree(QPDFObjectHandle root)
{
    struct Nothing
    {
    };
    long long pages = 0;
    walkPages(
        root, Nothing {}, [](Nothing, QPDFObjectHandle) { return Nothing {}; },
        [&](QPDFObjectHandle, Nothing) {
            ++pages;
            return true;
        });
    return pages;
}

long long countPageObjects(QPDF& pdf)
{
    long long pages = 0;
    for (const auto& entry : pdf.getXRefTable()) {
        if (pdf.getObject(entry.first).isDictionaryOfType("/Page"))
            ++pages;
    }
    return pages;
}

} // namespace

// Some files name the first page as the catalog's /Pages; its /Parent chain leads to the real root.
QPDFObjectHandle pageTreeRoot(QPDF& pdf)
{
    QPDFObjectHandle node = entryOf(entryOf(pdf.getTrailer(), "/Root"), "/Pages");
    std::set<QPDFObjGen> seen;
    while (node.isDictionary() && node.hasKey("/Parent") && node.isIndirect()
        && seen.insert(node.getObjGen()).second)
        node = node.getKey("/Parent");
    return node;
}

long long countPages(QPDF& pdf)
{
    // A repaired file's page tree is walked: its /Count was written for another layout.
    if (!pdf.anyWarnings()) {
        if (auto declared = declaredPageCount(pdf))
            return *declared;
    }
    QPDFObjectHandle root = pageTreeRoot(pdf);
    if (!hasKids(root) || !entryOf(root, "/Kids").isArray())
        return countPageObjects(pdf);
    return walkPageTree(root);
}
