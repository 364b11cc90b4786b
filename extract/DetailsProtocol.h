#pragma once

#include "extract/PdfDocumentInfo.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The file details helper's protocol: one request a line on its standard input, one answer a
// line on its standard output, in order. Every text travels percent-encoded, so a line holds
// no blank, line break or other byte that could split it, and any byte of a file name survives.
//
//     request:  ID FIELD,FIELD,... PATH LIMIT [PASSWORD]
//     answer:   ID ok FIELD=VALUE FIELD=VALUE ...
//               ID failed MESSAGE
//               ID memory MESSAGE      (the helper ran into its memory limit)
//               ID time MESSAGE        (the helper ran into the request's time limit, and ended)
//
// ID is a decimal number that the answer repeats. LIMIT is the request's time limit in
// milliseconds, 0 for none: the helper holds the request to it itself. PASSWORD, when given, opens
// a protected document for every field of the request (its summary and its details alike); it
// travels only on this pipe. A request names the fields it wants; the helper answers those it has
// a value for and leaves out the rest (a field it does not know, a document without that entry),
// so one reading of a file serves whatever a caller asks: the file details, and the values our
// dump program would dump (producer, creator, title, author, page count) as typed fields.
//
// A time a document states (the document fields of the properties of ValueKind::DocumentTime)
// travels as a number: the instant in seconds since 1970-01-01T00:00:00Z, "@" and the document's
// offset from UTC in minutes ("1710491400@60", "1712074365@0"), or, where the document gives no
// offset, the seconds alone, counting its date and time of day as if they were UTC.
namespace DetailsProtocol
{
// The document fields are named by the headers of the properties they are for (see
// documentFields()); these four are the document information (from the information dictionary,
// else from XMP).
inline const QString Title = QStringLiteral("Title");
inline const QString Author = QStringLiteral("Author");
inline const QString Subject = QStringLiteral("Subject");
inline const QString Keywords = QStringLiteral("Keywords");

// Asked for in place of a dump: the document read as our own dump program reads it. The answer
// then holds Summary (empty text) and the dump's values asked for (infoField, PageCount), each
// typed, or, when the document could not be read so, the program's exit code and its line on
// standard error (DumpExit, DumpMessage).
inline const QString Summary = QStringLiteral("Summary");
inline const QString DumpExit = QStringLiteral("DumpExit");
inline const QString DumpMessage = QStringLiteral("DumpMessage");
// The page count, in decimal digits; absent when the document has neither a page tree nor pages.
inline const QString PageCount = QStringLiteral("Pages");
// The information dictionary's entry for the key (the key exactly, letter case counting) where it
// is non-empty text: the text exactly as the document holds it, control characters included.
QString infoField(const QString& key);

// Asked with the summary: the header's version text (see pdfVersionText), read from the bytes the
// document was read from, or why the header holds none. Neither when the file could not be read
// at all: the program then reads the header itself.
inline const QString Version = QStringLiteral("PDF Version");
inline const QString VersionFailure = QStringLiteral("PDF Version Failure");

// What one file may bring: a value is cut at kMaxValueChars characters, a dump program's dump
// longer than kMaxDumpBytes is not read, and an answer line longer than kMaxAnswerBytes (room for
// every value cut, however they are encoded) is not taken.
inline constexpr qsizetype kMaxValueChars = qsizetype(1) << 20;
inline constexpr qsizetype kMaxDumpBytes = qsizetype(16) << 20;
inline constexpr qsizetype kMaxAnswerBytes = qsizetype(128) << 20;

// In an answer: the fields whose values were cut at kMaxValueChars, joined by ",".
inline const QString Cut = QStringLiteral("Cut");

// In an answer: the document fields left without a value because what they are read from could
// not be read, one a line: the field, ": " and why.
inline const QString Unread = QStringLiteral("Unread");

// The failure of a file whose value was cut, wherever it was read.
QString valueCutMessage();
// The text cut at kMaxValueChars, never inside a pair of surrogates; false when it was shorter.
bool cutValue(QString& text);

struct Request
{
    quint64 id = 0;
    QStringList fields;
    QString path;
    QString password {}; // empty for none
    qint64 timeoutMs = 0; // 0 for no limit
};

struct Answer
{
    quint64 id = 0;
    bool ok = false;
    QHash<QString, QString> values; // when ok
    QString message; // when not
    // When not ok: the request ran into the helper's memory limit, whatever the reader said.
    bool outOfMemory = false;
    // When not ok: the request ran into its time limit, and the helper ended without finishing
    // it.
    bool outOfTime = false;
};

QByteArray requestLine(const Request& request);
std::optional<Request> parseRequest(const QByteArray& line);

// The dump's values in a summary answer (see Summary), typed; nothing when the answer holds no
// summary.
struct SummaryValues
{
    // By information dictionary key, as the document holds them.
    QHash<QString, QString> info;
    std::optional<qint64> pages;
    // The keys whose values were cut at kMaxValueChars.
    QStringList cut;
};
std::optional<SummaryValues> summaryOf(const QHash<QString, QString>& values);
// The values of the answer that are no part of its summary or version: the document fields, with
// Cut naming only those among them, and each time as the time itself; a time that cannot be read
// is left out, and Unread says why.
DocumentInfo detailsOf(QHash<QString, QString> values);
// The document details as an answer's values: the texts as they are, the times as numbers.
QHash<QString, QString> detailsValues(const DocumentInfo& details);

QByteArray answerLine(const Answer& answer);
std::optional<Answer> parseAnswer(const QByteArray& line);
} // namespace DetailsProtocol
