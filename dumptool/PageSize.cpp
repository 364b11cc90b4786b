#include "dumptool/PageSize.h"

#include "dumptool/PageCount.h"
#include "dumptool/PdfObjects.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cmath>

namespace
{
// What a page takes from the nodes above it when it does not say itself.
struct Inherited
{
    QPDFObjectHandle mediaBox;
    QPDFObjectHandle cropBox;
    QPDFObjectHandle rotate;

    Inherited under(QPDFObjectHandle node) const
    {
        Inherited own = *this;
        for (auto [key, value] : { std::pair { "/MediaBox", &own.mediaBox },
                 std::pair { "/CropBox", &own.cropBox }, std::pair { "/Rotate", &own.rotate } }) {
            QPDFObjectHandle entry = entryOf(node, key);
            if (!entry.isNull())
                *value = entry;
        }
        return own;
    }
};

// A rectangle's width and height; nothing when it is no array of four numbers or is empty.
std::optional<PageExtent> extentOf(QPDFObjectHandle box)
{
    if (itemCount(box) != 4)
        return std::nullopt;
    double corners[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = box.getArrayItem(i);
        if (!item.isNumber())
            return std::nullopt;
        corners[i] = item.getNumericValue();
    }
    const PageExtent extent { std::fabs(corners[2] - corners[0]),
        std::fabs(corners[3] - corners[1]) };
    if (!(extent.width > 0 && extent.height > 0) || !std::isfinite(extent.width)
        || !std::isfinite(extent.height))
        return std::nullopt;
    return extent;
}

std::optional<PageExtent> shownExtent(Inherited page)
{
    std::optional<PageExtent> extent = extentOf(page.cropBox);
    if (!extent)
        extent = extentOf(page.mediaBox);
    if (!extent)
        return std::nullopt;
    const long long quarterTurns = page.rotate.isInteger() ? page.rotate.getIntValue() / 90 : 0;
    if (quarterTurns % 2 != 0)
        return PageExtent { extent->height, extent->width };
    return extent;
}

long long wholeMillimetres(double points)
{
    return std::llround(points * 25.4 / 72);
}

bool sameSize(const PageExtent& a, const PageExtent& b)
{
    return wholeMillimetres(a.width) == wholeMillimetres(b.width)
        && wholeMillimetres(a.height) == wholeMillimetres(b.height);
}
} // namespace

std::optional<PageSizes> readPageSizes(QPDF& pdf)
{
    QPDFObjectHandle root = pageTreeRoot(pdf);
    if (!root.isDictionary() || !entryOf(root, "/Kids").isArray())
        return std::nullopt;
    std::optional<PageSizes> sizes;
    walkPages(
        root, Inherited {},
        [](const Inherited& above, QPDFObjectHandle node) { return above.under(node); },
        [&](QPDFObjectHandle page, const Inherited& inherited) {
            const std::optional<PageExtent> extent = shownExtent(inherited.under(page));
            if (!extent)
                return true;
            if (!sizes)
                sizes = PageSizes { *extent, false };
            else if (!sameSize(sizes->first, *extent))
                sizes->vary = true; // nothing further changes the answer
            return !sizes->vary;
        });
    return sizes;
}
