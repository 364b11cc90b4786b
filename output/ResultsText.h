#pragma once

#include "core/EventPump.h"
#include "core/Failure.h"
#include "extract/ResultsData.h"

#include <QByteArray>
#include <QString>

class Desktop;
class QIODevice;

// The two text layouts of the results: column-aligned, every cell padded with spaces to its
// column's width and followed by a Tab. Only ticked rows are written, but every row counts for
// the widths. Widths are in UTF-16 code units of the text as written.
//
// A cell's control characters (U+0000 to U+001F and U+007F) are written as numeric character
// references ("&#9;", "&#10;", "&#13;"), so every row stays one line with one Tab per column.
//
// File layout: a header line, then the ticked rows; widths from headers and cells; every line
// ends in Tab CR LF and the text ends with one further CR LF. UTF-8 without a byte-order mark.
//
// Clipboard layout: no header line; widths from cells alone; the last cell of a row is neither
// padded nor followed by a Tab, and loses its trailing spaces; every row ends in CR LF.

// A cell's text as the layouts write it.
QString escapeControlCharacters(QStringView text);

// Writes the file layout onto an open device. Throws Failure when the device refuses a write.
void writeFileLayout(
    const ResultsData& data, QIODevice& device, EventPump pump = EventPump::never());
QByteArray renderFileLayout(const ResultsData& data, EventPump pump = EventPump::never());
QString renderClipboardLayout(const ResultsData& data, EventPump pump = EventPump::never());

// A save that failed. Its message reads "Cannot save <path>: <reason>"; the reason is the
// platform's own text.
class SaveFailure : public Failure
{
public:
    SaveFailure(const QString& path, const QString& reason)
        : Failure(QStringLiteral("Cannot save %1: %2").arg(path, reason))
        , m_path(path)
        , m_reason(reason)
    { }

    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Saves the file layout at `path`. The text goes to a temporary file beside it, which replaces
// the target only once complete, so a failure leaves an existing file as it was; a link is
// followed and stays a link (another user's link in a shared folder is refused), a device or a
// pipe is written in place (see saveTargetOf). Throws SaveFailure.
void WriteResultsFile(
    const ResultsData& data, const QString& path, EventPump pump = EventPump::never());

// Puts the clipboard layout on the clipboard; with no rows at all the clipboard is left alone.
void CopyResultsToClipboard(
    const ResultsData& data, Desktop& desktop, EventPump pump = EventPump::never());
