#pragma once

#include "dumptool/PdfObjects.h"
#include "dumptool/SingleObjects.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <set>
#include <vector>

class QPDF;

// The document's number of pages. The page tree root's /Count is taken when nothing contradicts
// it; otherwise the tree is walked without recursion, entering no node twice and no deeper than
// maxPageTreeDepth, so a cyclic or absurdly deep tree costs no more than its objects. A catalog
// without a usable tree (no /Pages dictionary with /Kids) counts the page objects in the file.
long long countPages(QPDF& pdf, SingleObjects& objects);

const int maxPageTreeDepth = 1 << 16;

// The root of the page tree: the catalog's /Pages, or where a file names its first page there,
// the node its /Parent chain leads to. Null when the catalog has none. The nodes on the way are
// read through `objects`; the root is returned as the document refers to it.
QPDFObjectHandle pageTreeRoot(QPDF& pdf, SingleObjects& objects);

// Walks the page tree below `root` without recursion, entering no branch twice (a loop, or a
// subtree listed twice) and none deeper than maxPageTreeDepth: every node with /Kids is a branch,
// everything else in a /Kids array a page, and a page listed twice is met twice. Each branch hands
// its pages what it holds for them: `inherit(above, branch)` gives that from what the branch's own
// parent held. `visit(page, inherited)` returns false to end the walk. The nodes and pages are
// read through `objects`: a page is handed over as read, a direct copy where it lies in an object
// stream.
template <typename Inherited, typename Inherit, typename Visit>
void walkPages(SingleObjects& objects, QPDFObjectHandle root, const Inherited& top, Inherit inherit,
    Visit visit)
{
    struct Branch
    {
        QPDFObjectHandle kids;
        Inherited inherited;
        int next;
    };
    std::set<QPDFObjGen> entered;
    std::vector<Branch> path;
    // `node` as the tree refers to it, `read` what it holds.
    auto enter = [&](QPDFObjectHandle node, QPDFObjectHandle read, const Inherited& above) {
        if (node.isIndirect() && !entered.insert(node.getObjGen()).second)
            return;
        if (path.size() < size_t(maxPageTreeDepth))
            path.push_back({ objects.read(read.getKey("/Kids")), inherit(above, read), 0 });
    };
    QPDFObjectHandle rootRead = objects.read(root);
    if (!rootRead.isDictionary())
        return;
    enter(root, rootRead, top);
    while (!path.empty()) {
        Branch& branch = path.back();
        if (branch.next >= itemCount(branch.kids)) {
            path.pop_back();
            continue;
        }
        QPDFObjectHandle kid = branch.kids.getArrayItem(branch.next++);
        QPDFObjectHandle read = objects.read(kid);
        if (read.isDictionary() && read.hasKey("/Kids")) {
            const Inherited above = branch.inherited;
            enter(kid, read, above); // may reallocate path: branch is not used after this
        } else if (!visit(read, branch.inherited)) {
            return;
        }
    }
}
