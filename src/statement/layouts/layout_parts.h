#pragma once
// The pieces every statement layout is made of, written once: header block, page footer,
// column headings, detail line, totals rows, returns aggregates and the product-line grid.
//
// Element names are the layout's prefix, '_' and the element's role ("rv_CapEmpresa",
// "rvVen_TxtQtde"), except the names the run writes (company, line and price-table values,
// the currency column), which the caller passes in.
#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "report/layout.h"
#include "statement/layouts/layout_handles.h"
#include "statement/layouts/layout_tables.h"

namespace quira::layouts {

// The names of the three header values the run sets.
struct RunLabels {
    const char* empresa;
    const char* linha;
    const char* tabela;
};

// The header block at the top of a page header band. `prefix` names the other elements:
// prefix_Logo, prefix_Titulo, prefix_Matriz (matrix value), prefix_CapMoeda and prefix_Moeda
// (currency caption and value), prefix_ChkVendas and prefix_ChkTransferencia. Returns the
// values the run and the handlers write.
HeaderHandles addHeaderBlock(report::Band& band, const QString& prefix, const RunLabels& labels);

// The page footer: rule, product label, user name (USUARIO of `main`) at `userLeft`, print
// date and time, page number. Returns the product label.
report::Label& addPageFooter(report::Report& r, const QString& prefix, report::Pipeline* main, double userLeft,
                   const QString& productLabel);

// Names of the currency column's heading lines and data text.
struct CurrencyNames {
    const char* upper;
    const char* lower;
    const char* text;
};

struct HeadingStyle {
    report::Font font = arial(6, true);
    report::Font produto = arial(7, true);
    double rowHeight = 2.6;             // one heading line
    const char* const* smallKeys = nullptr;  // columns headed in `small` (nullptr-terminated)
    report::Font small = arial(6, true);
};

// Headings of `columns` in three rows from `top`, lines bottom-aligned, a 0.75 pt rule under
// each. "Produto" spans the code and description columns. Labels are prefix_Cab<key><line>,
// the currency column's by `currency`.
struct Headings {
    double bottom = 0;                    // of the rules under them
    CurrencyHeadingHandles currency;      // null without a currency column
    report::Label* icms = nullptr;        // the "ICMS" heading's line; null without one
};
Headings addHeadings(report::Container& c, const std::vector<Column>& columns, double top, const QString& prefix,
                   const CurrencyNames& currency, const HeadingStyle& style = {});

// Detail fields of `columns` at `top` (prefix_Txt<key>, the currency text by `currency`);
// `formats` replaces a column's format by key. The description wraps and stretches the band.
// Returns the currency text (null without a currency column).
report::DBText* addDetailFields(report::Band& band, const std::vector<Column>& columns, const QString& prefix,
                     const CurrencyNames& currency, const report::Font& font,
                     std::span<const Total> formats = {});

// A caption (Arial 7 bold unless given) from `left` and values of `pipeline` (nullptr: the
// band's) under their columns: prefix_<field>.
void addTotalsRow(report::Container& c, const std::vector<Column>& columns, double top, const QString& prefix,
                  const QString& captionName, const QString& caption, std::span<const Total> totals,
                  report::Pipeline* pipeline, const report::Font& font, double captionLeft = 10.6,
                  const report::Font& captionFont = arial(7, true));

// The returns aggregates (sums, the average weight's average, the net sales' VENDA_LIQUIDA)
// under their columns, reset at `reset` (nullptr: the whole child report). `format` gives the
// format of a key (empty: the column's).
void addAggregates(report::Container& c, const std::vector<Column>& columns, double top, const QString& prefix,
                   report::Pipeline* pipeline, report::Group* reset, const report::Font& font,
                   const std::function<QString(const Column&)>& format = {});

// A full-width bar with a caption (and optionally a field after it).
void addBar(report::Container& c, const QString& prefix, double top, double height, QRgb fill);

// The product-line grid. Title, block and heading rows from `top` (returns their bottom);
// the detail row; the summary row (sums and TOTAL_MEDIO_BRUTO_GERAL).
double addGridHeading(report::Container& c, const QString& prefix, double top);
void addGridDetail(report::Band& band, const QString& prefix);
void addGridSummary(report::Band& band, const QString& prefix);

// A solid rule across `width` mm at `top`.
report::Line& addRule(report::Container& c, const QString& name, double top, double left = 0,
                      double width = kPageWidth, double weight = 0.75);

}  // namespace quira::layouts
