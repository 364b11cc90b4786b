#pragma once

#include "extract/FileRecord.h"
#include "extract/PropertyCatalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Row-by-row renderings of the results for scripts and other tools, from the values a run read
// (FileRecord::values), not from the texts the window shows. Each function renders one complete
// line, UTF-8 without a byte-order mark, so a caller can write every row as soon as its file is
// done and keep nothing of it afterwards. Text that is not valid Unicode (an unpaired UTF-16
// surrogate) is written as U+FFFD.
//
// Every format has the path first (its bytes that are not text as \xNN), then the chosen
// properties, then the error (what failed; none when the file was read). Each value is typed by its
// property (see ValueKind):
//   text       exactly as read, control characters included;
//   version    the version number of the "%PDF-x.y" header ("1.4"); none without one;
//   count      a number ("12"); none when the dump gave no whole number;
//   time       ISO 8601 with seconds and the offset from UTC, "2026-12-08T12:47:24+05:30" in
//              local time, or "2026-12-08T07:17:24Z" in UTC; the same in every locale.
//   document time  ISO 8601 with seconds and the document's own offset ("…+01:00", "…Z"), in
//              UTC for TimeStyle::Utc; without an offset where the document gives none.
// A value no source gave is none.
//
//   yes/no     "yes" or "no" (Tagged, Linearized...): a boolean in jsonl and the workbook.
//
// Tab-separated (tsv): the display headers and "Error", then one line per file, fields joined by
// one Tab; Tab, LF, CR, NUL and backslash inside a field written as "\t", "\n", "\r", "\0" and
// "\\", so a field never holds a Tab, a line break or a NUL; none is an empty field; lines end in
// LF.
//
// Comma-separated (csv, RFC 4180): the display headers and "Error", then one line per file; a field
// that holds a comma, a double quote or a control character (Tab, CR, LF...) is quoted, its double
// quotes doubled; none is an empty field; lines end in CR LF. A NUL, which csv cannot escape and
// many readers refuse, is written as U+FFFD. With the formula guard a field that begins with "=",
// "+", "-", "@", Tab or CR gets a leading "'", so that a spreadsheet takes it for no formula.
//
// JSON Lines (jsonl): one object per file, no header line, its keys the catalogue's jsonKey
// ("path" for the path, "error" for the error; "path_bytes" after "path", the bytes of the path in
// base64, where the path is shown otherwise than as its text: see shownPath): text as a string
// (every character JSON forbids raw escaped, U+0000 as "\u0000"), a count as a number, none as
// null, yes/no as true or false; "page_size" is followed by "page_width_mm" and "page_height_mm"
// (numbers) and "page_size_name" ("A4", null for a size without a name); "error" is on every line.
// Lines end in LF.
enum class RowFormat
{
    Tsv,
    Csv,
    Jsonl,
};

// How the machine formats write a time.
enum class TimeStyle
{
    Local, // local time with its offset from UTC, "+05:30"
    Utc, // UTC, with "Z"
};

// One field of a row as the machine formats see it.
struct Field
{
    enum class Kind
    {
        None,
        Number, // `text` holds its decimal digits
        Text,
        Time, // `text` holds the time in ISO 8601: a date in the workbook
        YesNo, // `text` is "yes" or "no": a boolean where a format has them
    };
    Kind kind = Kind::None;
    QString text;

    bool operator==(const Field& other) const { return kind == other.kind && text == other.text; }
};

// The rows of one run in the machine formats.
class MachineRows
{
public:
    // `headers`: the run's column headers, "Filename" first.
    MachineRows(const QStringList& headers, TimeStyle times, bool formulaGuard = false);

    // The display headers, "Error" last: the header line of tsv and csv, and of a workbook.
    QStringList headers() const;
    // The fields of a file's row: path, chosen properties, error (`error` empty: none).
    std::vector<Field> fields(const FileRecord& record, const QString& error) const;
    // The same of the values a run read (FileRecord::values).
    std::vector<Field> fields(const QVariantList& values, const QString& error) const;

    // The line before the first row: the headers for tsv and csv, nothing for jsonl.
    QByteArray headerLine(RowFormat format) const;
    QByteArray rowLine(RowFormat format, const FileRecord& record, const QString& error) const;

private:
    struct Column
    {
        QString header;
        QString key;
        ValueKind kind;
        bool yesNo = false;
    };
    std::vector<Column> m_columns; // the path first, then the properties
    TimeStyle m_times;
    bool m_formulaGuard = false;
};

// What went wrong with one file, as the "Error" of every format that has one (the jsonl "error"):
// why the dump program could not read it first, then every other failed step, each as "what
// failed: why"; empty when the file was read.
QString fileErrors(const FileRecord& record);
// The same parts, unjoined; without the run's own reason unless `withTheRuns`.
QStringList fileErrorParts(const FileRecord& record, bool withTheRuns);

// What the machine formats make of a property's value: "text", "version", "count", "time",
// "document time", "yes/no", "page size".
QString valueKindName(const Property& property);

// A time as the machine formats write it.
QString machineTime(const QDateTime& time, TimeStyle style);
// A time the document states, as the machine formats write it: its own offset kept.
QString documentTime(const QDateTime& time, TimeStyle style);
