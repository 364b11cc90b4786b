#include "output/ResultsText.h"

#include "core/Desktop.h"
#include "core/Failure.h"
#include "core/SaveTarget.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
const QString kEmpty;

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7F;
}

// How much longer a control character gets: "&#", its decimal digits and ";" replace it.
qsizetype escapeGrowth(char16_t u)
{
    return u < 10 ? 3 : u < 100 ? 4 : 5;
}

// The scans below are written without early exits so that the compiler can vectorise them:
// the common cell holds neither control characters nor anything but ASCII.
bool hasControl(QStringView text)
{
    const char16_t* units = text.utf16();
    unsigned found = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        found |= unsigned(units[i] < 0x20) | unsigned(units[i] == 0x7F);
    return found != 0;
}

bool isPrintableAscii(QStringView text)
{
    const char16_t* units = text.utf16();
    unsigned outside = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        outside |= unsigned(char16_t(units[i] - 0x20) >= 0x5F);
    return outside == 0;
}

qsizetype writtenLength(QStringView text)
{
    qsizetype length = text.size();
    if (Q_LIKELY(!hasControl(text)))
        return length;
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            length += escapeGrowth(c.unicode());
    }
    return length;
}

std::vector<qsizetype> columnWidths(const ResultsData& data, bool countHeaders, EventPump& pump)
{
    const int columns = data.columnCount();
    std::vector<qsizetype> widths(size_t(columns), 0);
    if (countHeaders) {
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = writtenLength(data.headers.at(c));
    }
    for (const ResultRow& row : data.rows) {
        const int filled = std::min(columns, int(row.cells.size()));
        for (int c = 0; c < filled; ++c) {
            const QString& cell = row.cells.at(c);
            widths[size_t(c)] = std::max(widths[size_t(c)], writtenLength(cell));
            pump();
        }
    }
    return widths;
}

// Collects UTF-8 output in a buffer and hands it to the device in large pieces.
class ChunkWriter
{
public:
    explicit ChunkWriter(QIODevice& device)
        : m_device(device)
        , m_buffer(kChunk, Qt::Uninitialized)
    { }

    void cell(QStringView text, qsizetype width)
    {
        const qsizetype written = this->text(text);
        const qsizetype padding = std::max<qsizetype>(0, width - written);
        std::memset(space(padding + 1), ' ', size_t(padding));
        m_buffer[m_used - 1] = '\t';
    }
    void endLine() { std::memcpy(space(2), "\r\n", 2); }

    // A write the system refuses fails with the system's reason (a saved file's device does not
    // always keep it), any other with the device's.
    void flush()
    {
        errno = 0;
        if (m_used > 0 && m_device.write(m_buffer.constData(), m_used) != m_used) {
            const int error = errno;
            throw Failure(
                error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : m_device.errorString());
        }
        m_used = 0;
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;

    // Appends the text as written and returns its length in UTF-16 code units. Printable ASCII
    // is copied byte for byte; anything else goes through the escaping and Qt's UTF-8 encoder.
    qsizetype text(QStringView text)
    {
        const qsizetype size = text.size();
        if (Q_LIKELY(isPrintableAscii(text))) {
            const char16_t* units = text.utf16();
            char* out = space(size);
            for (qsizetype i = 0; i < size; ++i)
                out[i] = char(units[i]);
            return size;
        }
        const QString written = escapeControlCharacters(text);
        const QByteArray utf8 = written.toUtf8();
        std::memcpy(space(utf8.size()), utf8.constData(), size_t(utf8.size()));
        return written.size();
    }

    // Reserves n bytes at the end of the buffer and returns where they start.
    char* space(qsizetype n)
    {
        if (m_used + n > m_buffer.size()) {
            flush();
            if (n > m_buffer.size())
                m_buffer.resize(n);
        }
        char* at = m_buffer.data() + m_used;
        m_used += n;
        return at;
    }

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_used = 0;
};

// Appends the cell as written; returns its length.
qsizetype appendWritten(QString& out, const QString& text)
{
    if (writtenLength(text) == text.size()) {
        out += text;
        return text.size();
    }
    const QString written = escapeControlCharacters(text);
    out += written;
    return written.size();
}

void appendPadded(QString& out, const QString& text, qsizetype width)
{
    const qsizetype written = appendWritten(out, text);
    out.resize(out.size() + std::max<qsizetype>(0, width - written), QLatin1Char(' '));
    out += QLatin1Char('\t');
}

void appendTrimmed(QString& out, const QString& text)
{
    const qsizetype start = out.size();
    appendWritten(out, text);
    qsizetype end = out.size();
    while (end > start && out.at(end - 1) == QLatin1Char(' '))
        --end;
    out.truncate(end);
}

// Room for the clipboard layout: every ticked row at its full width.
qsizetype clipboardCapacity(const ResultsData& data, const std::vector<qsizetype>& widths)
{
    qsizetype line = 2;
    for (const qsizetype width : widths)
        line += width + 1;
    const auto ticked = std::count_if(
        data.rows.begin(), data.rows.end(), [](const ResultRow& row) { return row.ticked; });
    return line * qsizetype(ticked);
}
} // namespace

QString escapeControlCharacters(QStringView text)
{
    QString written;
    written.reserve(writtenLength(text));
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            written += QStringLiteral("&#%1;").arg(int(c.unicode()));
        else
            written += c;
    }
    return written;
}

void writeFileLayout(const ResultsData& data, QIODevice& device, EventPump pump)
{
    const std::vector<qsizetype> widths = columnWidths(data, true, pump);
    const int columns = data.columnCount();
    ChunkWriter out(device);
    for (int c = 0; c < columns; ++c)
        out.cell(data.headers.at(c), widths[size_t(c)]);
    out.endLine();
    for (const ResultRow& row : data.rows) {
        if (!row.ticked)
            continue;
        const int filled = int(row.cells.size());
        for (int c = 0; c < columns; ++c) {
            const QStringView cell = c < filled ? QStringView(row.cells.at(c)) : QStringView();
            out.cell(cell, widths[size_t(c)]);
            pump();
        }
        out.endLine();
    }
    out.endLine();
    out.flush();
}

QByteArray renderFileLayout(const ResultsData& data, EventPump pump)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeFileLayout(data, buffer, pump);
    return bytes;
}

QString renderClipboardLayout(const ResultsData& data, EventPump pump)
{
    const std::vector<qsizetype> widths = columnWidths(data, false, pump);
    const int columns = data.columnCount();
    QString text;
    text.reserve(clipboardCapacity(data, widths));
    for (int r = 0; r < data.rowCount(); ++r) {
        if (!data.rows[size_t(r)].ticked)
            continue;
        const QStringList& cells = data.rows[size_t(r)].cells;
        for (int c = 0; c < columns; ++c) {
            const QString& cell = c < cells.size() ? cells.at(c) : kEmpty;
            if (c + 1 < columns)
                appendPadded(text, cell, widths[size_t(c)]);
            else
                appendTrimmed(text, cell);
            pump();
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

namespace
{
// Opens the file for writing and writes the file layout into it; failures are the save's of
// `path`. Unbuffered, so a write the disk refuses fails at once with the system's reason; a
// buffered one would fail only when the file is closed, where the reason is lost.
void writeLayoutInto(
    QFileDevice& file, const ResultsData& data, const QString& path, EventPump& pump)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw SaveFailure(path, file.errorString());
    try {
        writeFileLayout(data, file, pump);
    } catch (const Failure& e) {
        throw SaveFailure(path, QString::fromStdString(e.what()));
    }
}
} // namespace

void WriteResultsFile(const ResultsData& data, const QString& path, EventPump pump)
{
    SaveTarget target;
    try {
        target = saveTargetOf(path);
    } catch (const Failure& e) {
        throw SaveFailure(path, QString::fromStdString(e.what()));
    }
    if (target.inPlace) {
        // A device or a pipe takes the text as it comes: there is no old file to keep.
        QFile file(target.path);
        writeLayoutInto(file, data, path, pump);
        return;
    }
    QSaveFile file(target.path);
    writeLayoutInto(file, data, path, pump);
    if (!file.commit())
        throw SaveFailure(path, file.errorString());
}

void CopyResultsToClipboard(const ResultsData& data, Desktop& desktop, EventPump pump)
{
    if (data.rows.empty())
        return;
    desktop.setClipboardText(renderClipboardLayout(data, pump));
}
