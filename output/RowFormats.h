#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Row-by-row renderings of the results for scripts and other tools. Each function renders one
// complete line, UTF-8 without a byte-order mark, so a caller can write every row as soon as its
// file is done and keep nothing of it afterwards. A row may hold fewer cells than there are
// headers: the missing cells are empty.
//
// Tab-separated (tsv): one line per row, fields joined by one Tab, no padding; control
// characters written as "&#9;", "&#10;", "&#13;"... as the text layouts do, so every row is one
// line; lines end in LF, which line-oriented tools (cut, awk, sort) take without a stray CR.
//
// Comma-separated (csv, RFC 4180): a field is quoted when it holds a comma, a double quote, CR
// or LF, and its double quotes are doubled; the values are otherwise written exactly as read;
// lines end in CR LF.
//
// JSON Lines (jsonl): one object per row, its keys the column headers ("Filename" for the path),
// every value a string, and "error" when the file could not be read. Everything a JSON parser
// must not see raw is escaped; an unpaired UTF-16 surrogate becomes U+FFFD, so every line is
// valid JSON in valid UTF-8. Lines end in LF.
enum class RowFormat
{
    Tsv,
    Csv,
    Jsonl,
};

// The line before the first row: the headers for tsv and csv, nothing for jsonl.
QByteArray renderHeaderLine(RowFormat format, const QStringList& headers);

// One row's line. `error` (empty for none) is written by jsonl only.
QByteArray renderRowLine(RowFormat format, const QStringList& headers, const QStringList& cells,
    const QString& error = QString());
