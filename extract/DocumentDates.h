#pragma once

#include <QDateTime>
#include <QString>

// The times a document states, to the second, as values: with the document's offset from UTC
// (Qt::UTC for "Z" or a zero offset), or in local time (Qt::LocalTime) where the document gives
// none. Invalid for a text that is no such date (a month 13, a day the month lacks, letters where
// digits belong).

// A date string of the document information dictionary: "D:YYYYMMDDHHmmSSOHH'mm'", every part
// after the year optional (month and day then 1, the time 0), "D:" and the apostrophes too, the
// offset's hour in one digit or two; as readers take it, what follows a date given to its day
// (a stray character, a second offset) is ignored.
QDateTime pdfDate(const QString& text);

// An XMP date: "YYYY", "YYYY-MM", "YYYY-MM-DD", or a date with "Thh:mm", "Thh:mm:ss" or
// "Thh:mm:ss.s…" and "Z", "+hh:mm" or "-hh:mm" or nothing; fractions of a second are dropped.
QDateTime xmpDate(const QString& text);
