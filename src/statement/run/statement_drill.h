#pragma once
// Which billing rows a statement counts, as keys of Q_Composicao: the composition of the
// whole statement a layout prints (statement-print --rows).
#include "statement/layouts/statement_layouts.h"
#include "statement/queries/statement_composition.h"

namespace quira {

// The analytic statement counts sales rows without customer, the synthetic ones do not;
// the summary-only statement counts the products that have a product line; the returns
// layouts count returns and bonus rows only.
CompositionKeys statementCompositionKeys(StatementLayoutId layout);

}  // namespace quira
