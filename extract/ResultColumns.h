#pragma once

#include <QString>

class ResultsTable;
class RunReport;
class SettingsStore;

// Rebuilds the results table's columns from the stored selection: "Filename", then every property
// whose "ColumnN" setting (default "1") is the number 1, in catalogue order. A stored text that is
// not a number is reported at its step, and the property's column is added all the same. Rows are
// left as they are.
void RebuildResultColumns(ResultsTable& table, const SettingsStore& settings, RunReport& report);

// Writes a value into the row's cell of the column with that header, looked up afresh; nothing
// when the column is not shown. True when a cell was written.
bool writeCell(ResultsTable& table, int row, const QString& header, const QString& value);
