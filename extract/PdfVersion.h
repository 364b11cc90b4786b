#pragma once

#include <QByteArray>
#include <QString>

// The PDF header lies within a file's first 1,024 bytes.
constexpr qsizetype kPdfHeaderWindow = 1024;

// The "PDF Version" text of a file from its first bytes: the first "%PDF-" within the first
// 1,024 bytes is the header, and the text runs from its "P" up to, not including, the byte before
// the next "%", and never past the end of the header line (a CR or LF). So "%PDF-1.4", LF, "%"
// gives PDF-1.4, and so do a CR LF header and one behind a byte-order mark or a mail header.
//
// Only the first 1,024 bytes are looked at, once. Throws Failure when they hold no "%PDF-" or
// the header's text does not end within them.
QString pdfVersionText(const QByteArray& head);

// Reads the version from the file's first 1,024 bytes; only a regular file (or a link to one) is
// read. Throws StepFailure naming the step that failed: 320 open, 324 read, 328 no version text.
QString readPdfVersion(const QString& path);
