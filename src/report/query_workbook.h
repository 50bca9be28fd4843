#pragma once
// A query's rows written to a workbook: the two spreadsheet exports of the report window
// base, without their questions and messages.
//
// writeQueryWorkbook (the typed export): sheet "Relatório" followed by one empty sheet.
// Row 0 holds each field's display name (its label); then one row per query row, one cell
// per field: numbers (numeric, float, integer columns) as numbers, dates and timestamps as
// dates, every other field as its display text. A null leaves its cell blank.
//
// writeQueryCellByCell (the cell-by-cell export): one sheet. Only the first `columns`
// fields are written (0: all of them). The header goes out with the first row, so an empty
// query gives an empty sheet. Each cell is decided by its text: text that reads as a number
// in the process locale becomes the field's value as a number, text that reads as a date
// (dd/mm/yyyy, optionally with hh:mm:ss) the field's value as a date, anything else the
// text. Columns widen to the header's length + 3 and to the longest value's length + 10.
//
// Both start from the query's first row and leave it past the last one. They throw on any
// failure (a field that does not exist, a file that cannot be written).
#include <QString>

namespace db {
class Query;
}

namespace quira {

// Sheet names of the typed export.
inline const char* const kReportSheetName = "Relatório";

void writeQueryWorkbook(db::Query& query, const QString& path);
void writeQueryCellByCell(db::Query& query, const QString& path, int columns);

// Default column width of a new sheet, in characters.
inline constexpr double kDefaultColumnWidth = 8.43;

}  // namespace quira
