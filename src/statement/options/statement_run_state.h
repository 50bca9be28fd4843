#pragma once
// What one run of the statement hands to the layouts: the options it ran with, the parameter
// set it bound (the same set the layouts' summary bands bind again), and the header captions
// it computed from the company, product-line and price-table memos.
#include <QString>

#include "statement/options/statement_options.h"
#include "statement/queries/comparison_parameters.h"
#include "statement/queries/statement_parameters.h"

namespace quira {

struct StatementRunState {
    StatementOptions options;
    // PreparaConsulta's values; its empresa, sequencial_linha and tabelapreco are the run's
    // flags Empresa, vFiltraLinhaProduto and TabelaPreco.
    StatementParameters parameters;
    // The compare period the comparison query was bound with; none without a comparison.
    std::optional<ComparisonParameters> comparison;
    QString EmpresasCabecalho;
    QString LinhaProdutoCabecalho;   // LinhaProdutoCabeçalho
    QString TabelaPrecoCabecalho;
};

}  // namespace quira
