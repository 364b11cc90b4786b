#pragma once

#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

// The document's number of pages. The page tree root's /Count is taken when nothing contradicts
// it; otherwise the tree is walked without recursion, entering no node twice and no deeper than
// maxPageTreeDepth, so a cyclic or absurdly deep tree costs no more than its objects. A catalog
// without a usable tree (no /Pages dictionary with /Kids) counts the page objects in the file.
long long countPages(QPDF& pdf);

const int maxPageTreeDepth = 1 << 16;

// The root of the page tree: the catalog's /Pages, or where a file names its first page there,
// the node its /Parent chain leads to. Null when the catalog has none.
QPDFObjectHandle pageTreeRoot(QPDF& pdf);
