#include "output/RowFormats.h"

#include "output/ResultsText.h"

namespace
{
QStringView cellAt(const QStringList& cells, int c)
{
    return c < cells.size() ? QStringView(cells.at(c)) : QStringView();
}

void appendCodePoint(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The text as UTF-8, an unpaired surrogate as U+FFFD (Qt's own encoder writes "?").
void appendUtf8(QByteArray& out, QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < size
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendCodePoint(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else {
            appendCodePoint(out, QChar::isSurrogate(u) ? char32_t(0xFFFD) : char32_t(u));
        }
    }
}

QByteArray tsvLine(const QStringList& cells, int columns)
{
    QByteArray line;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            line += '\t';
        appendUtf8(line, escapeControlCharacters(cellAt(cells, c)));
    }
    line += '\n';
    return line;
}

bool needsQuotes(QStringView field)
{
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

QByteArray csvLine(const QStringList& cells, int columns)
{
    QByteArray line;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            line += ',';
        const QStringView field = cellAt(cells, c);
        if (!needsQuotes(field)) {
            appendUtf8(line, field);
            continue;
        }
        line += '"';
        appendUtf8(line, field.toString().replace(QLatin1Char('"'), QLatin1String("\"\"")));
        line += '"';
    }
    line += "\r\n";
    return line;
}

void appendJsonString(QByteArray& out, QStringView text)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        switch (u) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case u'\f':
            out += "\\f";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        // Other control characters, DEL and the two line separators some JavaScript readers
        // take as line ends are escaped; everything else is written as UTF-8.
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(u >> shift) & 0xF];
        } else {
            // Written as UTF-8 a unit at a time, a surrogate pair together.
            const qsizetype length = QChar::isHighSurrogate(u) && i + 1 < size
                    && QChar::isLowSurrogate(text.at(i + 1).unicode())
                ? 2
                : 1;
            appendUtf8(out, text.mid(i, length));
            i += length - 1;
        }
    }
    out += '"';
}

QByteArray jsonLine(
    const QStringList& headers, const QStringList& cells, int columns, const QString& error)
{
    QByteArray line = "{";
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            line += ',';
        appendJsonString(line, headers.at(c));
        line += ':';
        appendJsonString(line, cellAt(cells, c));
    }
    if (!error.isEmpty()) {
        if (columns > 0)
            line += ',';
        line += "\"error\":";
        appendJsonString(line, error);
    }
    line += "}\n";
    return line;
}
} // namespace

QByteArray renderHeaderLine(RowFormat format, const QStringList& headers)
{
    switch (format) {
    case RowFormat::Tsv:
        return tsvLine(headers, int(headers.size()));
    case RowFormat::Csv:
        return csvLine(headers, int(headers.size()));
    case RowFormat::Jsonl:
        break;
    }
    return QByteArray();
}

QByteArray renderRowLine(
    RowFormat format, const QStringList& headers, const QStringList& cells, const QString& error)
{
    const int columns = int(headers.size());
    switch (format) {
    case RowFormat::Tsv:
        return tsvLine(cells, columns);
    case RowFormat::Csv:
        return csvLine(cells, columns);
    case RowFormat::Jsonl:
        break;
    }
    return jsonLine(headers, cells, columns, error);
}
