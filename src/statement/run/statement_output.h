#pragma once
// From a finished run to output: the run's captions and the currency-or-price-table column
// written into the layouts, page generation that reports progress and can stop between
// bands, and files written whole or not at all.
#include <QString>

#include "report/document.h"
#include "report/page_store.h"
#include "report/pdf_writer.h"
#include "statement/queries/statement_request.h"

namespace db {
class Query;
}
namespace report {
class Report;
}

namespace quira {

class StatementLayouts;
class StatementPageProgress;
struct ChartsPage;
struct StatementRunState;

// Hands the run's state to the layouts (StatementLayouts::setRunState): the three header
// captions and the currency-or-price-table column go into every layout.
void applyStatementCaptions(StatementLayouts& layouts, const StatementRunState& state);

// Generates every page of `report`; `progress` (may be null) hears of each band through the
// engine's progress callback and may stop the generation by throwing. The store keeps the
// pages on disk, so a long statement costs the memory of one page.
report::Document generatePages(report::Report& report, StatementPageProgress* progress);
void generatePages(report::Report& report, report::PageStore& pages, StatementPageProgress* progress);
// Generates the pages as above and writes them to the PDF file `path` on a second thread as
// they come (report/pdf_beside_generation.h), the file whole or not at all (below). A stop
// from `progress` or a failed write ends both and is thrown.
void generatePdfFile(report::Report& report, report::PageStore& pages, StatementPageProgress* progress,
                     const QString& path, const QString& title, const report::PdfInfo& info = {});

// Writes through a temporary file beside `path` and renames it over `path` at the end, so
// the file appears whole or not at all. Throw std::runtime_error naming the file.
// CSV: the query's rows as statement-query writes them (exact decimal text). XLSX: one sheet,
// the field names, then numbers as numbers, dates as dates, texts as texts, null as an
// empty cell; with a charts page, its sheet and native charts after it (charts_workbook.h).
void writePdfFile(const report::Document& pages, const QString& path, const QString& title);
void writePdfFile(const report::PageStore& pages, const QString& path, const QString& title,
                  const report::PdfInfo& info = {});
// `derived` columns come after the fields they name (a percentage in percent format); a
// charts page, when given, adds its sheet and native charts to the workbook.
void writeCsvFile(db::Query& query, const QString& path, const std::vector<DerivedColumn>& derived = {});
void writeXlsxFile(db::Query& query, const QString& path, const std::vector<DerivedColumn>& derived = {},
                   const ChartsPage* charts = nullptr);

// The pages' drawing commands as text, one line a command, for comparing two runs: "page N"
// before each page, then kind, rectangle (mm, 0.01), font or image, colours, flags and text
// as stored (a pending page number as its template). Images are named by size and a digest
// of their pixels. Same file rules as above.
QStringList pageCommandLines(const report::PageStore& pages);
void writePageCommandsFile(const report::PageStore& pages, const QString& path);

}  // namespace quira
