#pragma once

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
// a protected document for every field of the request (its dump and its details alike); it travels
// only on this pipe. A request names the fields it wants; the helper answers those it has a value
// for and leaves out the rest (a field it does not know, a document without that entry), so one
// reading of a file can serve whatever a caller asks: the file details today, the dump's values
// (producer, creator, page count) as further fields when the batch mode reads them here too.
namespace DetailsProtocol
{
// The document fields are named by the headers of the properties they are for (see
// documentFields()); these four are the document information (from the information dictionary,
// else from XMP).
inline const QString Title = QStringLiteral("Title");
inline const QString Author = QStringLiteral("Author");
inline const QString Subject = QStringLiteral("Subject");
inline const QString Keywords = QStringLiteral("Keywords");

// The dump of our own dump program (formatDump's text, carried byte for byte as Latin-1), or,
// when the document could not be dumped, the program's exit code and its line on standard error.
inline const QString Dump = QStringLiteral("Dump");
inline const QString DumpExit = QStringLiteral("DumpExit");
inline const QString DumpMessage = QStringLiteral("DumpMessage");

// Asked with the dump: the header's version text (see pdfVersionText), read from the bytes the
// dump was read from, or why the header holds none. Neither when the document could not be
// opened for the dump: the program then reads the header itself.
inline const QString Version = QStringLiteral("PDF Version");
inline const QString VersionFailure = QStringLiteral("PDF Version Failure");

// What one file may bring: a value is cut at kMaxValueChars characters, a dump longer than
// kMaxDumpBytes is not given, and an answer line longer than kMaxAnswerBytes (room for a whole
// dump and cut values, however they are encoded) is not taken.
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

QByteArray answerLine(const Answer& answer);
std::optional<Answer> parseAnswer(const QByteArray& line);
} // namespace DetailsProtocol
