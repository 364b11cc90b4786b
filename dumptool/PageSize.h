#pragma once

#include <optional>

class QPDF;

// The size of a page as it is shown: its crop box, else its media box (either inherited from the
// page tree), turned by its /Rotate, in points.
struct PageExtent
{
    double width = 0;
    double height = 0;
};

// The pages' sizes: the first page's, and whether any other page's differs from it by a whole
// millimetre or more once rounded.
struct PageSizes
{
    PageExtent first;
    bool vary = false;
};

// Walks the page tree as countPages does (without recursion, entering no node twice, no deeper
// than maxPageTreeDepth), carrying the inherited boxes and rotation down. Nothing when the
// document has no page with a usable box.
std::optional<PageSizes> readPageSizes(QPDF& pdf);
