#pragma once

#include "core/EventPump.h"
#include "extract/ResultsData.h"

#include <optional>

class Spreadsheet;
class Steps;

// Writes the results into a new workbook: the headers in sheet row 1, table row x (from 1) in
// sheet row x + 1, so an unticked row leaves its sheet row empty; every "=" is removed from the
// property values, but not from the paths of the first column or from the headers. A count (the
// number of pages) goes in as a number and a file date as a date, where the text reads as one.
// The columns are fitted and the workbook shown once every cell is written.
//
// Each operation runs as a numbered step of `steps`; the first failure is reported there and
// ends the export. Returns the number of values cut to fit a cell, or nullopt on a failure.
std::optional<int> exportResults(
    const ResultsData& data, Spreadsheet& sheet, Steps& steps, EventPump pump = EventPump::never());

// A property value as the spreadsheet receives it.
QString withoutEqualsSigns(QString value);
