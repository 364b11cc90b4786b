#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One value the dump gives for a results column, in dump order. A key on the dump's last line has
// no value line: `value` is empty then, and writing it fails at `step`.
struct DumpValue
{
    QString header;
    std::optional<QString> value;
    int step; // the run's step that writes it

    bool operator==(const DumpValue& other) const
    {
        return header == other.header && value == other.value && step == other.step;
    }
};

// The dump's lines: UTF-8 text split at LF, a CR before the LF dropped; a lone CR does not split.
QStringList dumpLines(const QByteArray& dump);

// The values of the dump's lines. A key line is exactly "InfoKey: Creator", "InfoKey: Producer",
// "InfoKey: Title" or "InfoKey: Author" (letter case counting), and its value is the next line
// with a leading "InfoValue:" removed and its surrounding spaces trimmed; a next line that is no
// value line is taken trimmed. A line that starts with "NumberOfPages:" gives the page count, the
// rest of the line trimmed. A later line for the same key gives a later value, so the last one
// wins when they are written in order.
std::vector<DumpValue> parseDump(const QStringList& lines);

// Removes leading and trailing spaces (U+0020 only).
QString trimSpaces(QStringView text);
