#pragma once

#include <string>
#include <utility>
#include <vector>

// PDF documents made for the tests with qpdf, as bytes.
struct TestDocument
{
    enum class Encryption
    {
        None,
        Rc4Bits40,
        Rc4, // 128-bit keys
        Aes128,
        Aes256
    };

    // A page's media box (from 0 0), its crop box when given ([x0 y0 x1 y1]) and its /Rotate.
    struct Page
    {
        double width = 612;
        double height = 792;
        std::vector<double> cropBox = {};
        int rotate = 0;
    };

    // Information entries: name without the slash, raw string bytes.
    std::vector<std::pair<std::string, std::string>> info;
    bool withInfo = true;
    bool withId = true;
    int pages = 1;
    // When given, these pages instead of `pages` Letter pages.
    std::vector<Page> pageShapes;
    // When not empty, the catalog's /Metadata stream.
    std::string xmp;
    // Further catalog entries, in PDF syntax ("/MarkInfo << /Marked true >>").
    std::string catalogEntries;
    bool linearized = false;
    Encryption encryption = Encryption::None;
    std::string userPassword;
    std::string ownerPassword = "owner";

    std::string bytes() const;
};

// The document with an incremental update appended that gives the trailer a new Info dictionary.
std::string withInfoUpdate(
    const std::string& pdf, const std::vector<std::pair<std::string, std::string>>& info);

void writeBytes(const std::string& path, const std::string& bytes);

// A document written byte by byte, for shapes qpdf would not write: the objects (number and
// body) in order, a cross-reference table, and a trailer with /Size, /Root 1 0 R and the extra
// entries given.
std::string rawPdf(
    const std::vector<std::pair<int, std::string>>& objects, const std::string& trailerExtra = {});

// The document rewritten by qpdf with object streams: its objects other than streams lie in
// compressed object streams, and its trailer is a cross-reference stream's dictionary.
std::string withObjectStreams(const std::string& pdf);

// A raw document whose page tree is a chain of depth /Pages nodes above one page. The root
// declares rootCount pages, every other node one.
std::string deepPageTree(int depth, int rootCount);

// The document with an update appended that leaves the Info dictionary out of its trailer.
std::string withTrailerUpdateWithoutInfo(const std::string& pdf);

// A document whose Info dictionary lies in an object stream that inflates, twice over, to
// inflatedBytes of padding.
std::string objectStreamBomb(size_t inflatedBytes);
