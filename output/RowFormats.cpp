/*
 * Turns result records into machine-readable lines as TSV, CSV or JSON Lines, and formats times in
 * machine form. MachineRows maps each header to a property once, in its constructor. fields then
 * builds one typed Field per column plus the error field. headerLine and rowLine serialise those
 * fields through the escaping helpers above them, all of which write UTF-8 through appendUtf8.
 */
#include "output/RowFormats.h"

#include "core/NativePath.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace
{
// Encodes by range in one to four bytes. For example, U+00E9 gives 0xC3 (0xC0 | 3) followed by
// 0xA9 (0x80 | 0x29).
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
            // Skips the low half that was just combined with the high half.
            ++i;
        } else {
            appendCodePoint(out, QChar::isSurrogate(u) ? char32_t(0xFFFD) : char32_t(u));
        }
    }
}

void appendTsvField(QByteArray& out, const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // A real backslash is doubled, so an escaped tab (backslash, t) can be told apart from a
    // literal backslash followed by t.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\0':
            escaped += QLatin1String("\\0");
            break;
        default:
            escaped += c;
        }
    }
    appendUtf8(out, escaped);
}

bool needsQuotes(QStringView field)
{
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        // A comma, a quote or any control character, including CR and LF, forces quoting.
        if (u == u',' || u == u'"' || u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

// What a spreadsheet would take for the start of a formula.
bool startsLikeFormula(const QString& text)
{
    // Besides the usual formula signs, a leading Tab or CR also counts.
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

void appendCsvField(QByteArray& out, QString text, bool formulaGuard)
{
    // The apostrophe is added before the quoting check. For example, "=1+1" becomes "'=1+1" and
    // stays unquoted.
    if (formulaGuard && startsLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    // A NUL character becomes U+FFFD rather than being written.
    if (Q_UNLIKELY(text.contains(QChar(0))))
        text.replace(QChar(0), QChar(0xFFFD));
    if (!needsQuotes(text)) {
        appendUtf8(out, text);
        return;
    }
    out += '"';
    // Quotes inside are doubled, so a"b is written as "a""b".
    appendUtf8(out, text.replace(QLatin1Char('"'), QLatin1String("\"\"")));
    out += '"';
}

QByteArray separatedLine(
    RowFormat format, const std::vector<Field>& fields, bool formulaGuard = false)
{
    QByteArray line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (format == RowFormat::Tsv) {
            if (i > 0)
                line += '\t';
            appendTsvField(line, fields[i].text);
        } else {
            if (i > 0)
                line += ',';
            appendCsvField(line, fields[i].text, formulaGuard);
        }
    }
    // TSV lines end in LF, and CSV lines end in CR LF.
    line += format == RowFormat::Tsv ? "\n" : "\r\n";
    return line;
}

// The version number of a "PDF-x.y" header text.
Field versionField(const QString& header)
{
    // Takes the digits after a leading "PDF-", ignoring case. For example, "PDF-1.7" gives "1.7".
    // A header without that start gives an empty field.
    static const QRegularExpression version(
        QStringLiteral("^PDF-([0-9]+\\.[0-9]+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = version.match(header);
    if (!match.hasMatch())
        return {};
    return { Field::Kind::Text, match.captured(1) };
}

Field countField(const QString& text)
{
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok);
    // Rejects negatives, surrounding spaces and a leading "+". "012" is accepted and written as
    // "12" by QString::number.
    if (!ok || count < 0 || text.trimmed() != text || text.startsWith(QLatin1Char('+')))
        return {};
    return { Field::Kind::Number, QString::number(count) };
}

Field valueField(ValueKind kind, bool yesNo, const QVariant& value, TimeStyle times)
{
    // A missing value, such as one past the end of the record, gives an empty field.
    if (!value.isValid())
        return {};
    switch (kind) {
    case ValueKind::Text:
        // Only the exact texts "yes" and "no" become yes/no fields; any other text in such a
        // column stays text.
        if (yesNo
            && (value.toString() == QLatin1String("yes")
                || value.toString() == QLatin1String("no")))
            return { Field::Kind::YesNo, value.toString() };
        return { Field::Kind::Text, value.toString() };
    case ValueKind::Version:
        return versionField(value.toString());
    case ValueKind::Count:
        return countField(value.toString());
    case ValueKind::Time:
        // Times are written only from a valid QDateTime; any other stored type gives an empty
        // field.
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return { Field::Kind::Time, machineTime(value.toDateTime(), times) };
        return {};
    case ValueKind::DocumentTime:
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return { Field::Kind::Time, documentTime(value.toDateTime(), times) };
        return {};
    }
    return {};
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
            // A surrogate pair is passed whole so that appendUtf8 combines it; a lone surrogate
            // becomes U+FFFD.
            appendUtf8(out, text.mid(i, length));
            i += length - 1;
        }
    }
    out += '"';
}

const char* const kYesNoKeys[]
    = { "tagged", "linearized", "signed", "forms", "attachments", "javascript" };
const char* const kPageSizeKey = "page_size";

bool isYesNo(const Property& property)
{
    // Yes/no columns are recognised by their JSON key, not by the property's kind.
    return std::any_of(std::begin(kYesNoKeys), std::end(kYesNoKeys),
        [&](const char* key) { return qstrcmp(key, property.jsonKey) == 0; });
}

// "page_width_mm", "page_height_mm" and "page_size_name" of a page size "210 x 297 mm (A4)".
void appendPageSize(QByteArray& line, const Field& size)
{
    // For example, "210 x 297 mm (A4)" gives width 210, height 297 and name "A4". Without the
    // parenthesis the name is null.
    static const QRegularExpression shape(
        QStringLiteral("^([0-9]+(?:\\.[0-9]+)?) x ([0-9]+(?:\\.[0-9]+)?) mm(?: \\((.+)\\))?$"));
    const QRegularExpressionMatch match
        = size.kind == Field::Kind::Text ? shape.match(size.text) : QRegularExpressionMatch();
    // A non-text field, or text of any other shape, sets all three keys to null.
    if (!match.hasMatch()) {
        line += ",\"page_width_mm\":null,\"page_height_mm\":null,\"page_size_name\":null";
        return;
    }
    // The captures hold only digits and a dot, so they are written as bare JSON numbers.
    line += ",\"page_width_mm\":" + match.captured(1).toLatin1()
        + ",\"page_height_mm\":" + match.captured(2).toLatin1() + ",\"page_size_name\":";
    if (match.captured(3).isEmpty())
        line += "null";
    else
        appendJsonString(line, match.captured(3));
}
} // namespace

QString valueKindName(const Property& property)
{
    // The yes/no and page-size checks come before the kind, so they win over the property's own
    // kind.
    if (isYesNo(property))
        return QStringLiteral("yes/no");
    if (qstrcmp(property.jsonKey, kPageSizeKey) == 0)
        return QStringLiteral("page size");
    switch (property.kind) {
    case ValueKind::Text:
        break;
    case ValueKind::Version:
        return QStringLiteral("version");
    case ValueKind::Count:
        return QStringLiteral("count");
    case ValueKind::Time:
        return QStringLiteral("time");
    case ValueKind::DocumentTime:
        return QStringLiteral("document time");
    }
    return QStringLiteral("text");
}

QString machineTime(const QDateTime& time, TimeStyle style)
{
    const QString format = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
    // For example, an offset of 19800 s is 330 minutes, which is written as "+05:30"; an offset of
    // -12600 s is written as "-03:30".
    if (style == TimeStyle::Utc)
        return time.toUTC().toString(format) + QLatin1Char('Z');
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(format) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2")
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString documentTime(const QDateTime& time, TimeStyle style)
{
    const QString format = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
    // A time without an offset is written as the document states it, in any style.
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(format);
    // A zero offset is written as "Z" even in the local style. Any other offset is kept as the
    // document gives it, not converted to local time.
    if (style == TimeStyle::Utc || time.offsetFromUtc() == 0)
        return time.toUTC().toString(format) + QLatin1Char('Z');
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(format) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2")
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

MachineRows::MachineRows(const QStringList& headers, TimeStyle times, bool formulaGuard)
    : m_times(times)
    , m_formulaGuard(formulaGuard)
{
    for (qsizetype c = 0; c < headers.size(); ++c) {
        // Column 0 is never looked up. It becomes the path column, keyed kFilenameJsonKey. An
        // unknown header is used as its own key, with text values.
        const Property* property = c == 0 ? nullptr : propertyWithHeader(headers.at(c));
        if (property)
            m_columns.push_back({ headers.at(c), QString::fromLatin1(property->jsonKey),
                property->kind, isYesNo(*property) });
        else
            m_columns.push_back({ headers.at(c),
                c == 0 ? QString::fromLatin1(kFilenameJsonKey) : headers.at(c), ValueKind::Text });
    }
}

QStringList MachineRows::headers() const
{
    QStringList texts;
    for (const Column& column : m_columns)
        texts.append(column.header);
    // "Error" is always the last header, matching the error field that fields appends last.
    texts.append(QStringLiteral("Error"));
    return texts;
}

QString fileErrors(const FileRecord& record)
{
    return fileErrorParts(record, true).join(QStringLiteral("; "));
}

QStringList fileErrorParts(const FileRecord& record, bool withTheRuns)
{
    QStringList parts;
    // The unread note is left out only when withTheRuns is false and the note belongs to the run.
    if (!record.unread.isEmpty() && (withTheRuns || !record.unreadOfTheRun))
        parts.append(QStringLiteral("metadata dump: %1").arg(record.unread));
    for (const FailedStep& failure : record.failures) {
        const QString part = QStringLiteral("%1: %2").arg(failure.source, failure.message);
        // A failed step that also left the file unread is said once.
        if (!parts.contains(part))
            parts.append(part);
    }
    return parts;
}

std::vector<Field> MachineRows::fields(const FileRecord& record, const QString& error) const
{
    return fields(record.values, error);
}

std::vector<Field> MachineRows::fields(const QVariantList& values, const QString& error) const
{
    std::vector<Field> fields;
    fields.reserve(m_columns.size() + 1);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // A record shorter than the columns gives invalid values, and so empty fields, for the
        // missing columns.
        const QVariant value = values.value(qsizetype(c));
        if (c == 0)
            fields.push_back({ Field::Kind::Text, shownPath(value.toString()) });
        else
            fields.push_back(valueField(m_columns[c].kind, m_columns[c].yesNo, value, m_times));
    }
    // An empty error gives an empty Field, which becomes null in JSON.
    fields.push_back(error.isEmpty() ? Field() : Field { Field::Kind::Text, error });
    return fields;
}

QByteArray MachineRows::headerLine(RowFormat format) const
{
    // JSON Lines has no header line, so an empty array is returned.
    if (format == RowFormat::Jsonl)
        return QByteArray();
    std::vector<Field> fields;
    for (const QString& header : headers())
        fields.push_back({ Field::Kind::Text, header });
    return separatedLine(format, fields);
}

QByteArray MachineRows::rowLine(
    RowFormat format, const FileRecord& record, const QString& error) const
{
    const std::vector<Field> values = fields(record, error);
    // The formula guard applies to data rows only; headerLine writes its headers unguarded.
    if (format != RowFormat::Jsonl)
        return separatedLine(format, values, m_formulaGuard);
    QByteArray line = "{";
    for (size_t c = 0; c < values.size(); ++c) {
        if (c > 0)
            line += ',';
        // The extra last field, past the columns, is keyed "error".
        appendJsonString(line, c < m_columns.size() ? m_columns[c].key : QStringLiteral("error"));
        line += ':';
        switch (values[c].kind) {
        case Field::Kind::None:
            line += "null";
            break;
        case Field::Kind::Number:
            // The number text comes from countField as plain digits, so it is written bare.
            line += values[c].text.toLatin1();
            break;
        case Field::Kind::Text:
        case Field::Kind::Time:
            appendJsonString(line, values[c].text);
            break;
        case Field::Kind::YesNo:
            line += values[c].text == QLatin1String("yes") ? "true" : "false";
            break;
        }
        // The page-size column gets three more keys written right after it.
        if (c < m_columns.size() && m_columns[c].key == QLatin1String(kPageSizeKey))
            appendPageSize(line, values[c]);
        // The name's bytes, wherever its path is shown otherwise than as its very text.
        if (c == 0 && !record.values.isEmpty()
            && values[0].text != record.values.constFirst().toString())
            line += ",\"" + QByteArray(kPathBytesJsonKey) + "\":\""
                + nativePath(record.values.constFirst().toString()).toBase64() + '"';
    }
    line += "}\n";
    return line;
}
