#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QPDF;
class SingleObjects;

// Looks for a few names among the name tokens of PDF text given piece by piece: a token is "/"
// and the characters up to the next white-space or delimiter, its #xx escapes decoded, and matches
// a sought name only whole ("/JavaScriptX" is not "/JavaScript"). A token may be split between
// pieces. Text in strings and comments is searched too, so a name may be found that no object
// uses, never the other way round.
class NameSearch
{
public:
    // The sought names, each with its slash ("/JavaScript"); at most 32.
    explicit NameSearch(std::vector<std::string> names);

    void search(std::string_view text);
    // The end of the text: ends a token it ends in.
    void finish();

    // Bit i stands for names[i].
    unsigned found() const { return m_found; }
    bool foundAll() const { return m_found == m_all; }
    // Counts every name as found: where a part of the document could not be searched.
    void assumeAll() { m_found = m_all; }

private:
    void endToken();
    // Finds the name as written (its #xx escapes not yet decoded) among the sought ones.
    void match(std::string_view written);

    std::vector<std::string> m_names; // without their slashes
    size_t m_longest = 0;
    bool m_starts[256] = {}; // the first characters of the names, and "#"

    unsigned m_all = 0;
    unsigned m_found = 0;
    bool m_inToken = false;
    std::string m_token; // as written, up to three times the longest name
};

// Which of some names a document writes, and where.
struct WrittenNames
{
    // Bit i stands for names[i].
    unsigned found = 0;
    // For each name, the object stream it was first found in; -1 where it was found in the file's
    // own bytes first, or not at all.
    std::vector<int> firstObjectStream;
};

// The names among `names` (each with its slash) that the document may use: written as a name in
// its bytes (its uncompressed objects, the dictionaries of every stream) or in one of its object
// streams, decoded. A name not found is used by no object of the document, so a search of its
// objects for that name can be skipped, and a large document's objects need not all be read: the
// object streams are decoded, their objects not parsed. An object stream that cannot be decoded
// counts as holding every name.
WrittenNames namesWritten(QPDF& pdf, SingleObjects& objects, std::string_view bytes,
    const std::vector<std::string>& names);
