#include "extract/DocumentDates.h"

#include <QDate>
#include <QTime>

namespace
{
// Reads the text from a position on, part by part.
class Parts
{
public:
    explicit Parts(QStringView text)
        : m_text(text)
    { }

    bool atEnd() const { return m_at >= m_text.size(); }
    // The next `digits` characters as a number, when they are all digits.
    bool number(int digits, int& value)
    {
        if (m_at + digits > m_text.size())
            return false;
        int read = 0;
        for (int i = 0; i < digits; ++i) {
            const QChar c = m_text.at(m_at + i);
            if (c < u'0' || c > u'9')
                return false;
            read = read * 10 + (c.unicode() - u'0');
        }
        m_at += digits;
        value = read;
        return true;
    }
    bool take(QChar c)
    {
        if (atEnd() || m_text.at(m_at) != c)
            return false;
        ++m_at;
        return true;
    }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_at); }
    void skip(QChar c)
    {
        while (take(c)) { }
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// A date's parts as a date text gives them; what it leaves out keeps its default.
struct DateParts
{
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    QChar sign; // of the offset: 'Z', '+', '-', or none
    int offsetHours = 0;
    int offsetMinutes = 0;
};

// The time the parts give, or none when they give no date.
QDateTime timeOf(const DateParts& d)
{
    const auto& [year, month, day, hour, minute, second, sign, offsetHours, offsetMinutes] = d;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid() || offsetHours > 23 || offsetMinutes > 59)
        return {};
    if (sign == u'Z')
        return QDateTime(date, time, Qt::UTC);
    if (sign != u'+' && sign != u'-')
        return QDateTime(date, time, Qt::LocalTime);
    const int offset = (offsetHours * 60 + offsetMinutes) * 60;
    // A zero offset reads as UTC, as "Z" does.
    return QDateTime(date, time, Qt::OffsetFromUTC, sign == u'-' ? -offset : offset);
}
} // namespace

QDateTime pdfDate(const QString& text)
{
    QStringView view = QStringView(text).trimmed();
    if (view.startsWith(u"D:"))
        view = view.mid(2);
    Parts parts(view);
    DateParts d;
    if (!parts.number(4, d.year))
        return {};
    // Each part is there only when the one before it is.
    const bool wholeDay = parts.number(2, d.month) && parts.number(2, d.day);
    if (wholeDay && parts.number(2, d.hour) && parts.number(2, d.minute))
        parts.number(2, d.second);
    const QChar next = parts.peek();
    if (next == u'Z' || next == u'+' || next == u'-') {
        d.sign = next;
        parts.take(next);
        // Some writers give the offset's hour as one digit.
        if (parts.number(2, d.offsetHours) || parts.number(1, d.offsetHours)) {
            parts.skip(u'\'');
            if (parts.number(2, d.offsetMinutes))
                parts.skip(u'\'');
        } else {
            // "Z'", as some writers put it.
            parts.skip(u'\'');
        }
    }
    // Readers take a date whole to its day and ignore what follows it.
    if (!parts.atEnd() && !wholeDay)
        return {};
    return timeOf(d);
}

QDateTime xmpDate(const QString& text)
{
    Parts parts(QStringView(text).trimmed());
    DateParts d;
    if (!parts.number(4, d.year))
        return {};
    if (parts.take(u'-')) {
        if (!parts.number(2, d.month))
            return {};
        if (parts.take(u'-') && !parts.number(2, d.day))
            return {};
    }
    if (parts.take(u'T')) {
        if (!parts.number(2, d.hour) || !parts.take(u':') || !parts.number(2, d.minute))
            return {};
        if (parts.take(u':')) {
            if (!parts.number(2, d.second))
                return {};
            if (parts.take(u'.')) {
                int digit = 0;
                if (!parts.number(1, digit))
                    return {};
                while (parts.number(1, digit)) { }
            }
        }
        const QChar next = parts.peek();
        if (next == u'Z') {
            d.sign = next;
            parts.take(next);
        } else if (next == u'+' || next == u'-') {
            d.sign = next;
            parts.take(next);
            if (!parts.number(2, d.offsetHours) || !parts.take(u':')
                || !parts.number(2, d.offsetMinutes))
                return {};
        }
    }
    if (!parts.atEnd())
        return {};
    return timeOf(d);
}
