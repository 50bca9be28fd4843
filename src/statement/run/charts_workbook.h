#pragma once
// The charts page in a statement's workbook: a sheet holding the figures of its charts, and
// the charts as the spreadsheet's own over those cells, so that a chart follows an edited
// figure.
//
// The sheet (named as the page's title bar) has three blocks, one per chart of the page, each
// a title row, a heading row and a row per category: category, gross sales, net sales,
// margin, and margin % as the formula margin / gross (#N/A over a gross of 0, a gap in the
// chart). The customers' block adds the cumulative share of net sales (a running SUM over
// the row "every customer", the Pareto's whole) and the 80 % mark. Each of the page's charts
// with two value axes becomes two charts side by side over the same rows, as the spreadsheet
// charts written here have one value axis each.
//
//   quira::XlsxWorkbook book(path);
//   ... the statement's sheet ...
//   if (std::optional<quira::ChartsPage> page = quira::statementChartsPage(queries, state, layout))
//       quira::writeChartsSheet(book, *page);
//   book.save();
#include <optional>

#include "statement/layouts/charts_page.h"
#include "statement/layouts/statement_layouts.h"

namespace quira {

class XlsxWorkbook;
struct StatementQuerySet;
struct StatementRunState;

// The charts page the layout `layout` closes with under `state`, its figures read from
// Q_Graficos (opened with the run's parameters and closed again), in the texts' language;
// none when charts are off or the layout has no charts page.
std::optional<ChartsPage> statementChartsPage(StatementQuerySet& queries, const StatementRunState& state,
                                              StatementLayoutId layout);

// Appends the charts sheet to `book`.
void writeChartsSheet(XlsxWorkbook& book, const ChartsPage& page);

}  // namespace quira
