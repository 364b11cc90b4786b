#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

// Reads the named fields of one file, opened with the password when one is given (empty for
// none): the values it has, by field name. Throws Failure (or any std::exception) when the file
// cannot be read; the message goes back as the answer.
using FieldReader = std::function<QHash<QString, QString>(
    const QString& path, const QStringList& fields, const QString& password)>;

// The file details helper's loop: answers each request line of `in` on `out` (see
// DetailsProtocol), flushing each answer, until `in` ends. A line that is no request is answered
// as failed with the number 0. A request during which an allocation was refused fails as out of
// memory under the helper's limit, whatever the reader made of it; the values of an answer are
// cut at DetailsProtocol::kMaxValueChars, and the field DetailsProtocol::Cut names those cut.
// Each request is held to its own time limit, in wall-clock time and in CPU time: a request that
// runs over it is answered "time", and the helper ends at once (exit status 1), since the reader
// was stopped in the middle. Returns the program's exit status.
int serveDetails(std::FILE* in, std::FILE* out, const FieldReader& read);

// The fields the helper knows, read in one request: the document fields (the headers of the
// properties read from the document, see readDocumentInfo), and what our dump program would read
// of the file (see DetailsProtocol::Summary): its values asked for, typed, or DumpExit and
// DumpMessage; with the summary, the header's version (Version or VersionFailure) from the same
// bytes, whether the document opens or not. A protected document is opened with the password for
// all of them; one the summary could not open for want of a password still gives what its
// trailer tells (its encryption).
QHash<QString, QString> readDocumentFields(
    const QString& path, const QStringList& fields, const QString& password = {});
