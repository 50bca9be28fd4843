#pragma once
// Which billing rows a statement and each of its printed lines count, as keys of
// Q_Composicao: the composition of the whole statement a layout prints (statement-print
// --rows), and that of the line under a click in the preview (a band's hit on its page).
#include <optional>

#include "report/document.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/queries/comparison_parameters.h"
#include "statement/queries/statement_composition.h"
#include "statement/queries/statement_parameters.h"

namespace report {
class Report;
}

namespace quira {

// The analytic statement counts sales rows without customer, the synthetic ones do not;
// the summary-only statement counts the products that have a product line; the returns
// layouts count returns and bonus rows only.
CompositionKeys statementCompositionKeys(StatementLayoutId layout);

// The keys of the line a band printed: detail lines, group totals and summaries of the sales,
// returns and product-line queries; and of a bar of the charts page: a product line's margin,
// a customer's net sales. None for headers, titles, page bands, lines without billing rows
// of their own and the other charts. Reads the hit's row from `report`'s pipeline: call it only
// while the report is not generating.
std::optional<CompositionKeys> lineCompositionKeys(report::Report& report, StatementLayoutId layout,
                                                   const report::Hit& hit);

// The statement's parameters moved to the compare period: its days and, converting at the
// day's quotation, its quotation day; every filter as it is. The billing rows behind a
// comparison's compare figure are the variant's rows of that period.
StatementParameters comparedPeriodParameters(const StatementParameters& parameters,
                                             const ComparisonParameters& comparison);

}  // namespace quira
