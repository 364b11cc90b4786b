/*
 * Works out page sizes from the page tree: walkPages carries an Inherited value down each branch,
 * where `under` lets a node's own /MediaBox, /CropBox and /Rotate replace what its parent gave. At
 * each page, shownExtent turns those three values into a width and height. readFirstPageSize stops
 * at the first page it meets, while readDistinctPageSizes visits every page and groups their sizes
 * with sameSize.
 */
#include "dumptool/PageSize.h"

#include "dumptool/PageCount.h"
#include "dumptool/PdfObjects.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>

namespace
{
// What a page takes from the nodes above it when it does not say itself.
struct Inherited
{
    QPDFObjectHandle mediaBox;
    QPDFObjectHandle cropBox;
    QPDFObjectHandle rotate;

    // Copies this value and replaces each of the three entries the node gives with a non-null
    // value, so a nearer node wins over any ancestor. A node that is no dictionary changes
    // nothing, since entryOf then returns null.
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

struct Rectangle
{
    double left, bottom, right, top;

    PageExtent extent() const { return { right - left, top - bottom }; }
    bool empty() const { return !(right > left && top > bottom); }
};

// A box's rectangle, its corners in order; nothing when it is no array of four finite numbers or
// is empty.
std::optional<Rectangle> rectangleOf(QPDFObjectHandle box)
{
    if (itemCount(box) != 4)
        return std::nullopt;
    double corners[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = box.getArrayItem(i);
        if (!item.isNumber() || !std::isfinite(item.getNumericValue()))
            return std::nullopt;
        corners[i] = item.getNumericValue();
    }
    // Corners may come in either order, so they are sorted: [612 792 0 0] gives left 0, bottom 0,
    // right 612, top 792.
    const Rectangle rectangle { std::min(corners[0], corners[2]), std::min(corners[1], corners[3]),
        std::max(corners[0], corners[2]), std::max(corners[1], corners[3]) };
    if (rectangle.empty())
        return std::nullopt;
    return rectangle;
}

std::optional<PageExtent> shownExtent(Inherited page)
{
    // What is shown of a page is its crop box within its media box.
    const std::optional<Rectangle> media = rectangleOf(page.mediaBox);
    std::optional<Rectangle> shown = rectangleOf(page.cropBox);
    if (shown && media) {
        const Rectangle clipped { std::max(shown->left, media->left),
            std::max(shown->bottom, media->bottom), std::min(shown->right, media->right),
            std::min(shown->top, media->top) };
        // A crop box that lies wholly outside the media box leaves nothing after clipping, so the
        // whole media box is shown instead.
        shown = clipped.empty() ? media : std::optional<Rectangle>(clipped);
    }
    if (!shown)
        shown = media;
    if (!shown)
        return std::nullopt;
    const std::optional<PageExtent> extent = shown->extent();
    // Only an integer /Rotate counts, in whole quarter turns rounded toward zero: 90, 270 and -90
    // give odd counts and swap width and height, 180 and 45 do not, and a real 90.0 counts as no
    // turn.
    const long long quarterTurns = page.rotate.isInteger() ? page.rotate.getIntValue() / 90 : 0;
    if (quarterTurns % 2 != 0)
        return PageExtent { extent->height, extent->width };
    return extent;
}

} // namespace

bool sameSize(const PageExtent& a, const PageExtent& b)
{
    // About 2.83 points, so 595.28 by 841.89 and 595 by 842 count as one size.
    constexpr double kMillimetre = 72 / 25.4; // in points
    return std::fabs(a.width - b.width) <= kMillimetre
        && std::fabs(a.height - b.height) <= kMillimetre;
}

std::optional<PageExtent> readFirstPageSize(QPDF& pdf, SingleObjects& objects)
{
    QPDFObjectHandle root = pageTreeRoot(pdf, objects);
    // Without a /Kids array at the root there is no tree to walk, and walkPages is not called.
    if (!objects.read(entryOf(objects.read(root), "/Kids")).isArray())
        return std::nullopt;
    std::optional<PageExtent> first;
    walkPages(
        objects, root, Inherited {},
        [](const Inherited& above, QPDFObjectHandle node) { return above.under(node); },
        [&](QPDFObjectHandle page, const Inherited& inherited) {
            first = shownExtent(inherited.under(page));
            // Returning false ends the walk at the first page even when that page has no usable
            // box, so a later page is never taken in its place.
            return false;
        });
    return first;
}

DistinctPageSizes readDistinctPageSizes(QPDF& pdf, SingleObjects& objects, size_t limit)
{
    DistinctPageSizes distinct;
    QPDFObjectHandle root = pageTreeRoot(pdf, objects);
    if (!objects.read(entryOf(objects.read(root), "/Kids")).isArray())
        return distinct;
    walkPages(
        objects, root, Inherited {},
        [](const Inherited& above, QPDFObjectHandle node) { return above.under(node); },
        [&](QPDFObjectHandle page, const Inherited& inherited) {
            const std::optional<PageExtent> extent = shownExtent(inherited.under(page));
            if (!extent)
                return true;
            // Each new page is compared with the first page seen of each group, in the order the
            // groups were found. Once `limit` groups exist, a page of any other size is only
            // counted; with a limit of 0 every usable page lands in pagesOfOtherSizes.
            const auto known = std::find_if(distinct.sizes.begin(), distinct.sizes.end(),
                [&](const PageSizeCount& size) { return sameSize(size.size, *extent); });
            if (known != distinct.sizes.end())
                ++known->pages;
            else if (distinct.sizes.size() < limit)
                distinct.sizes.push_back({ *extent, 1 });
            else
                ++distinct.pagesOfOtherSizes;
            return true;
        });
    return distinct;
}
