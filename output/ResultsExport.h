#pragma once

#include "core/EventPump.h"
#include "extract/ResultsData.h"
#include "output/RowFormats.h"

#include <optional>

class Spreadsheet;
class Steps;

// Writes the results into a new workbook: the headers and "Error" in sheet row 1, table row x
// (from 1) in sheet row x + 1, so an unticked row leaves its sheet row empty; each row's cells,
// then what failed for its file (ResultRow::error). Headers, paths and errors are written as they
// are; a count (the number of pages) as a number and a time as a date in local time (a
// document's own time with its offset applied), where the row holds the value read; every other
// value as the window shows it, with every "=" removed. The columns are fitted and the workbook
// shown once every cell is written.
//
// Each operation runs as a numbered step of `steps`; the first failure is reported there and
// ends the export. Returns the number of values cut to fit a cell, or nullopt on a failure.
std::optional<int> exportResults(
    const ResultsData& data, Spreadsheet& sheet, Steps& steps, EventPump pump = EventPump::never());

// Moves a finished workbook file to where the user wants it: written whole beside the path and
// renamed over it (a device or a pipe takes it in place), then the workbook file removed. Throws
// SaveFailure naming the path; the workbook file stays then.
void saveWorkbookAs(const QString& workbook, const QString& path);

// A property value as the window's workbook receives it.
QString withoutEqualsSigns(QString value);
