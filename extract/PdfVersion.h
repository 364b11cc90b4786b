#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The "PDF Version" text of a file from its first bytes: everything from the second byte up to,
// not including, the byte before the next "%", and never past the end of the header line (a CR
// or LF after the second byte). So "%PDF-1.4", LF, "%" gives PDF-1.4, and so does a CR LF header.
//
// nullopt when these bytes hold neither end yet: read more, and at the end of the file the header
// has no version. Throws Failure when a "%" follows the first byte at once (no room for a text).
std::optional<QString> pdfVersionText(const QByteArray& head);

// Reads the version from the file, only as many bytes as it takes. Throws StepFailure naming the
// step that failed: 320 open, 324 read, 328 no version text.
QString readPdfVersion(const QString& path);
