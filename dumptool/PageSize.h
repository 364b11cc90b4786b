#pragma once

#include <cstddef>
#include <optional>
#include <vector>

class QPDF;
class SingleObjects;

// The size of a page as it is shown: its crop box, else its media box (either inherited from the
// page tree), turned by its /Rotate, in points.
struct PageExtent
{
    double width = 0;
    double height = 0;
};

// The first page's size: the page reached through the first kid of each node of the page tree
// (an empty branch passed over), with the boxes and rotation it inherits, as readers name a
// document's page size. Nothing when the tree has no page, or the first page no usable box; only
// the nodes on the way to that page are read.
std::optional<PageExtent> readFirstPageSize(QPDF& pdf, SingleObjects& objects);

// Whether two pages' sizes are one size: within a millimetre of each other, both ways.
bool sameSize(const PageExtent& a, const PageExtent& b);

// The distinct sizes of the document's pages in the order they first occur, at most `limit` of
// them, with the number of pages of each, and how many pages had sizes beyond the limit. Walks
// the page tree as countPages does (without recursion, entering no node twice, no deeper than
// maxPageTreeDepth); a page without a usable box is left out.
struct PageSizeCount
{
    PageExtent size;
    long long pages = 0;
};
struct DistinctPageSizes
{
    std::vector<PageSizeCount> sizes;
    long long pagesOfOtherSizes = 0;
};
DistinctPageSizes readDistinctPageSizes(QPDF& pdf, SingleObjects& objects, size_t limit);
