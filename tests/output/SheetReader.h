/*
 * Test helpers that read an .xlsx back by running the external unzip tool with -p to print one
 * archive entry, then walking that XML with QXmlStreamReader. readSheet loads the shared-string
 * table first and then scans the first worksheet. It remembers the place and type of the last c
 * element, so the t or v element that follows is stored under that cell.
 */
#pragma once

// Reads back the first sheet of an .xlsx file: unzips its XML and collects the cells' texts
// (inline or shared strings, with "_xHHHH_" escapes decoded; a number cell's value as written)
// and the column widths.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <map>
#include <utility>
#include <vector>

struct SheetContents
{
    std::map<std::pair<int, int>, QString> cells; // (row, column) from 1
    std::map<int, double> widths; // column from 1
    QStringList cellTypes; // the t= of every cell
};

// Waits at most 60 seconds and keeps only standard output, so an entry that is not printed reads
// as empty XML.
inline QByteArray unzipEntry(const QString& archive, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), archive, entry });
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// Each _xHHHH_ becomes the one UTF-16 unit with that hex value, and the text between matches is
// copied as is; "a_x0009_b" gives a, Tab, b.
inline QString decodeXlsxEscapes(QString text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += QChar(m.captured(1).toUShort(nullptr, 16));
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// "B12" as (12, 2).
inline std::pair<int, int> cellPlace(const QString& reference)
{
    // Leading letters are read as base-26 digits with A as 1, so "AB" gives 26 + 2 = 28;
    // upper-case letters are expected.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i)
        column = column * 26 + (reference.at(i).unicode() - 'A' + 1);
    return { reference.mid(i).toInt(), column };
}

// Each si starts a new string and every t inside it is appended, so rich-text runs join into one
// string; a t before any si is ignored.
inline std::vector<QString> sharedStrings(const QString& archive)
{
    std::vector<QString> strings;
    QXmlStreamReader xml(unzipEntry(archive, QStringLiteral("xl/sharedStrings.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.push_back(QString());
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && !strings.empty())
            strings.back() += xml.readElementText();
    }
    return strings;
}

inline SheetContents readSheet(const QString& archive)
{
    const std::vector<QString> shared = sharedStrings(archive);
    SheetContents sheet;
    QXmlStreamReader xml(unzipEntry(archive, QStringLiteral("xl/worksheets/sheet1.xml")));
    std::pair<int, int> place;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("col")) {
            // Only a col element's min is kept, so a width given for a range of columns is stored
            // under its first column.
            const int first = xml.attributes().value(QLatin1String("min")).toInt();
            sheet.widths[first] = xml.attributes().value(QLatin1String("width")).toDouble();
        } else if (name == QLatin1String("c")) {
            place = cellPlace(xml.attributes().value(QLatin1String("r")).toString());
            type = xml.attributes().value(QLatin1String("t")).toString();
            sheet.cellTypes.append(type);
        } else if (name == QLatin1String("t")) {
            // An inline string's text is stored here; a shared string arrives through v instead.
            sheet.cells[place] = decodeXlsxEscapes(xml.readElementText());
        } else if (name == QLatin1String("v")) {
            // A shared string's number, or a number cell's value.
            const QString value = xml.readElementText();
            // A v in a cell of type "s" is an index into the shared strings; any other v is kept
            // as written.
            sheet.cells[place] = type == QLatin1String("s")
                ? decodeXlsxEscapes(shared.at(size_t(value.toInt())))
                : value;
        }
    }
    return sheet;
}
