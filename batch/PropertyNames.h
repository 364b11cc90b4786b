#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The properties as a person names them on the command line (--properties, --list-properties).

// The headers named in a comma-separated list, in catalogue order: a name is a header or a jsonl
// key, compared without regard to letter case, spaces and underscores; "all" names every one.
// Nothing, and the usage error in `error`, when a name is none (the nearest ones named) or the
// list names none.
std::optional<QStringList> propertiesFromList(const QString& list, QString& error);

// The --list-properties text: each property's name, its jsonl key and its kind, a line each.
QString propertiesText();
