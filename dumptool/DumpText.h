#pragma once

#include <string>

// Turning the raw bytes of PDF strings and names into the text lines of a dump.

// A text string's bytes as UTF-8: UTF-16BE after a FE FF mark, UTF-16LE after a FF FE mark
// (which the format does not allow but some producers write), UTF-8 after an EF BB BF mark,
// PDFDocEncoding otherwise. A UTF-16 surrogate without its partner becomes "?" and a lone
// trailing byte is dropped, as the established dump readers expect.
std::string pdfTextToUtf8(const std::string& bytes);

// A name's bytes (after #xx decoding, without the slash) as UTF-8, each byte one Latin-1
// character, which is how dump readers have always shown them.
std::string pdfNameToUtf8(const std::string& bytes);

// The text with every control character (C0, DEL, C1, and the Unicode line and paragraph
// separators) written as a numeric character reference such as "&#10;", so it fits on one line.
// Stops once the text is longer than `limit` bytes.
std::string escapeControls(const std::string& utf8, size_t limit = std::string::npos);

// The bytes as lower-case hexadecimal digits.
std::string hexLower(const std::string& bytes);

// A file name as messages show it, as Folioscope shows names: a backslash doubled, a byte that is
// not UTF-8 and a control character as \xNN, the characters that act on a terminal or on the
// direction of the text (U+0080 to U+009F, U+2028, U+2029, U+202A to U+202E, U+2066 to U+2069)
// as \uNNNN; so a message stays one line and names no file ambiguously.
std::string shownName(const std::string& name);
// The message with every mention of the name shown so.
std::string withShownName(std::string message, const std::string& name);
