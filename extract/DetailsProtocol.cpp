/*
 * Turns the details helper's requests and answers into single lines and back. Every text is
 * percent-encoded, so a blank, "," or "=" in a line can only be a separator, and the parsers
 * refuse a line whose field count, numbers or path do not fit. Beside the line codec, an answer's
 * values are split into the dump summary (summaryOf) and the document details (detailsOf).
 * Document times travel as "seconds@minutes" text: timeText writes it and timeOfText reads it
 * back, so detailsValues and detailsOf must keep that one form between them.
 */
#include "extract/DetailsProtocol.h"

#include "core/NativePath.h"
#include "extract/PropertyCatalogue.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace DetailsProtocol
{
namespace
{
QByteArray encoded(const QByteArray& bytes)
{
    // Nothing but letters, digits and "-._~" is left as it is: no blank, "=", "," or "%".
    return bytes.toPercentEncoding();
}

QByteArray encodedText(const QString& text)
{
    return encoded(text.toUtf8());
}

// Decoded straight from the line it is part of: an answer may carry a dump of many megabytes,
// which is copied no more than it must be.
QString decodedText(QByteArrayView field)
{
    // fromRawData wraps the view's bytes without copying them; percentDecoded makes the one copy,
    // and fromUtf8 turns it into text.
    return QString::fromUtf8(QByteArray::fromRawData(field.data(), field.size()).percentDecoded());
}

// The fields of a line, between single blanks, as views into it.
QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    // Strips the line end so that the last field carries no "\n"; "7 ok\n" gives "7" and "ok".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QList<QByteArrayView> fields;
    // Each blank ends a field, so two blanks in a row give an empty field between them; a request
    // naming no fields is sent this way, e.g. "7  PATH 0".
    for (qsizetype start = 0;;) {
        const qsizetype blank = line.indexOf(' ', start);
        fields.append(line.sliced(start, (blank < 0 ? line.size() : blank) - start));
        if (blank < 0)
            return fields;
        start = blank + 1;
    }
}

std::optional<quint64> idOf(QByteArrayView field)
{
    bool ok = false;
    // Fails on empty or non-numeric text, so a garbled ID or limit makes the whole line
    // unreadable.
    const quint64 id = field.toULongLong(&ok);
    return ok ? std::optional<quint64>(id) : std::nullopt;
}

bool isTimeField(const QString& field)
{
    // Only properties of ValueKind::DocumentTime travel as numbers; a header the catalogue does
    // not know stays text.
    const Property* property = propertyWithHeader(field);
    return property && property->kind == ValueKind::DocumentTime;
}

// A decimal number, "-" before it when negative, of at most `digits` digits; nothing else.
std::optional<qint64> signedNumber(QStringView text, int digits)
{
    // "-1710491400" gives the magnitude "1710491400", 10 digits, negated at the end; "-" alone is
    // refused as empty, and "--5" at its second "-". The digit bound keeps the value far from
    // overflow.
    const QStringView magnitude = text.startsWith(u'-') ? text.mid(1) : text;
    if (magnitude.isEmpty() || magnitude.size() > digits)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : magnitude) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return magnitude.size() < text.size() ? -value : value;
}

// Seconds as far as year 9999 and back to year 1, either side of 1970, and offsets within a day.
constexpr int kSecondsDigits = 12;
constexpr int kOffsetDigits = 4;
// An offset must lie strictly inside a day either way: "@1440" is refused, "@-1439" is read.
constexpr qint64 kMinutesInADay = 24 * 60;

QString timeText(const QDateTime& time)
{
    // A local time goes by its wall clock read as UTC, with no "@", so neither side shifts it.
    // 2024-03-15 10:30 local is sent as 1710498600, the seconds of 2024-03-15T10:30Z.
    if (time.timeSpec() == Qt::LocalTime)
        return QString::number(QDateTime(time.date(), time.time(), Qt::UTC).toSecsSinceEpoch());
    // offsetFromUtc is in seconds; 08:30Z at +01:00 gives "1710491400@60".
    return QString::number(time.toSecsSinceEpoch()) + QLatin1Char('@')
        + QString::number(time.offsetFromUtc() / 60);
}

// The time of timeText, or an invalid one for any other text.
QDateTime timeOfText(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const std::optional<qint64> seconds
        = signedNumber(QStringView(text).first(at < 0 ? text.size() : at), kSecondsDigits);
    if (!seconds)
        return {};
    // Without "@" the seconds are read as a UTC wall clock and relabelled LocalTime, undoing
    // timeText.
    if (at < 0) {
        const QDateTime stated = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
        return QDateTime(stated.date(), stated.time(), Qt::LocalTime);
    }
    const std::optional<qint64> minutes
        = signedNumber(QStringView(text).sliced(at + 1), kOffsetDigits);
    // The same bound as kMinutesInADay above; a valid seconds part with a bad offset still yields
    // an invalid time.
    if (!minutes || *minutes <= -kMinutesInADay || *minutes >= kMinutesInADay)
        return {};
    return QDateTime::fromSecsSinceEpoch(*seconds, Qt::OffsetFromUTC, int(*minutes * 60));
}
} // namespace

QString infoField(const QString& key)
{
    // "Author" gives "Info/Author".
    return QStringLiteral("Info/") + key;
}

std::optional<SummaryValues> summaryOf(const QHash<QString, QString>& values)
{
    // The Summary field marks an answer that holds the dump's values; without it there is nothing
    // to type, which differs from a summary with no values.
    if (!values.contains(Summary))
        return std::nullopt;
    // infoField of an empty key is "Info/", the prefix of every dictionary field.
    static const QString prefix = infoField(QString());
    SummaryValues summary;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        if (value.key().startsWith(prefix))
            summary.info.insert(value.key().mid(prefix.size()), value.value());
    bool ok = false;
    // An absent, non-numeric or negative count leaves pages empty.
    const qint64 pages = values.value(PageCount).toLongLong(&ok);
    if (ok && pages >= 0)
        summary.pages = pages;
    // Cut may name any field; only the dictionary ones are kept, without the prefix:
    // "Info/Title,Subject" gives "Title".
    for (const QString& field : values.value(Cut).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (field.startsWith(prefix))
            summary.cut.append(field.mid(prefix.size()));
    return summary;
}

DocumentInfo detailsOf(QHash<QString, QString> values)
{
    static const QString prefix = infoField(QString());
    // Drops every value that belongs to the summary or the version, leaving only document fields.
    const auto ofTheSummary = [](const QString& field) {
        return field == Summary || field == PageCount || field == Version || field == VersionFailure
            || field == DumpExit || field == DumpMessage || field.startsWith(prefix);
    };
    values.removeIf([&](const auto& value) { return ofTheSummary(value.key()); });
    // Cut is taken out, stripped of summary names and put back only when a name remains, so the
    // texts carry it just for document fields.
    QStringList cut = values.take(Cut).split(QLatin1Char(','), Qt::SkipEmptyParts);
    cut.removeIf(ofTheSummary);
    if (!cut.isEmpty())
        values.insert(Cut, cut.join(QLatin1Char(',')));
    DocumentInfo details;
    QStringList unread;
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        if (!isTimeField(value.key())) {
            details.texts.insert(value.key(), value.value());
            continue;
        }
        // A time that cannot be read is listed in Unread with at most 64 characters of what came
        // instead.
        const QDateTime time = timeOfText(value.value());
        if (time.isValid())
            details.times.insert(value.key(), time);
        else
            unread.append(QStringLiteral("%1: the file details program gave no time but \"%2\"")
                              .arg(value.key(), value.value().left(64)));
    }
    if (!unread.isEmpty()) {
        // Sorted because hash order is arbitrary; the lines are appended to any Unread text the
        // answer already held, after a line break.
        unread.sort();
        QString& said = details.texts[Unread];
        said += (said.isEmpty() ? QString() : QStringLiteral("\n")) + unread.join(u'\n');
    }
    return details;
}

QHash<QString, QString> detailsValues(const DocumentInfo& details)
{
    QHash<QString, QString> values = details.texts;
    for (auto time = details.times.cbegin(); time != details.times.cend(); ++time)
        values.insert(time.key(), timeText(*time));
    return values;
}

QString valueCutMessage()
{
    // kMaxValueChars is 1 << 20, so this reads "value cut at 1 MiB".
    return QStringLiteral("value cut at %1 MiB").arg(kMaxValueChars >> 20);
}

bool cutValue(QString& text)
{
    if (text.size() <= kMaxValueChars)
        return false;
    qsizetype keep = kMaxValueChars;
    // Keeping a high surrogate as the last character would leave half a pair; cutting one earlier
    // keeps 1048575 characters instead.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    return true;
}

QByteArray requestLine(const Request& request)
{
    QByteArrayList fields;
    for (const QString& field : request.fields)
        fields.append(encodedText(field));
    // Request 7 for Title and Author of a path whose native bytes are "/a b.pdf", limit 30000,
    // gives "7 Title,Author %2Fa%20b.pdf 30000".
    QByteArray line = QByteArray::number(request.id) + ' ' + fields.join(',') + ' '
        + encoded(nativePath(request.path));
    // A negative limit is sent as 0, no limit.
    line += ' ' + QByteArray::number(std::max<qint64>(request.timeoutMs, 0));
    // An empty password is left out, so the line has four fields; that is how parseRequest tells
    // there is none.
    if (!request.password.isEmpty())
        line += ' ' + encodedText(request.password);
    return line + '\n';
}

std::optional<Request> parseRequest(const QByteArray& line)
{
    const QList<QByteArrayView> parts = fieldsOf(line);
    if (parts.size() != 4 && parts.size() != 5)
        return std::nullopt;
    const std::optional<quint64> id = idOf(parts.at(0));
    const std::optional<quint64> limit = idOf(parts.at(3));
    // A limit above the qint64 maximum is refused, so the cast below cannot turn negative.
    if (!id || !limit || *limit > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    Request request;
    if (parts.size() == 5)
        request.password = decodedText(parts.at(4));
    request.id = *id;
    request.timeoutMs = qint64(*limit);
    // Empty names are skipped, so the empty field of a request naming none reads back as an empty
    // list.
    for (const QByteArray& field : parts.at(1).toByteArray().split(','))
        if (!field.isEmpty())
            request.fields.append(decodedText(field));
    // A path that decodes to nothing is refused.
    request.path = pathFromNative(parts.at(2).toByteArray().percentDecoded());
    if (request.path.isEmpty())
        return std::nullopt;
    return request;
}

QByteArray answerLine(const Answer& answer)
{
    QByteArray line = QByteArray::number(answer.id);
    // When both flags are set, "memory" is sent.
    if (!answer.ok) {
        const char* kind = answer.outOfMemory ? " memory "
            : answer.outOfTime                ? " time "
                                              : " failed ";
        return line + kind + encodedText(answer.message) + '\n';
    }
    line += " ok";
    // "=" is percent-encoded in names and values alike, so the first "=" in a field splits it.
    for (auto value = answer.values.cbegin(); value != answer.values.cend(); ++value)
        line += ' ' + encodedText(value.key()) + '=' + encodedText(value.value());
    return line + '\n';
}

std::optional<Answer> parseAnswer(const QByteArray& line)
{
    const QList<QByteArrayView> parts = fieldsOf(line);
    if (parts.size() < 2)
        return std::nullopt;
    const std::optional<quint64> id = idOf(parts.at(0));
    if (!id)
        return std::nullopt;
    Answer answer;
    answer.id = *id;
    // A failure carries exactly one message field; any other count makes the line unreadable.
    if (parts.at(1) == "failed" || parts.at(1) == "memory" || parts.at(1) == "time") {
        if (parts.size() != 3)
            return std::nullopt;
        answer.message = decodedText(parts.at(2));
        answer.outOfMemory = parts.at(1) == "memory";
        answer.outOfTime = parts.at(1) == "time";
        return answer;
    }
    if (parts.at(1) != "ok")
        return std::nullopt;
    answer.ok = true;
    for (qsizetype i = 2; i < parts.size(); ++i) {
        // A field without "=" or with an empty name makes the whole answer unreadable.
        const qsizetype equals = parts.at(i).indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        answer.values.insert(
            decodedText(parts.at(i).first(equals)), decodedText(parts.at(i).sliced(equals + 1)));
    }
    return answer;
}
} // namespace DetailsProtocol
