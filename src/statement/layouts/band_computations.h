#pragma once
// What the statement layouts' handlers compute, apart from the layouts: header texts from the
// run's options, the category check boxes and the net line (sales less returns).
#include <QString>
#include <optional>
#include <utility>

#include "statement/options/statement_options.h"

namespace quira {

// The matrix value label: "123 - NAME" for a chosen head office, the name label alone for 0.
QString matrixCaption(const StatementOptions& options);

// The currency caption and value of the header block, given the sign of the chosen currency
// ("" when it has none).
struct CurrencyCaption {
    QString caption;
    QString value;
};
CurrencyCaption currencyCaption(const StatementOptions& options, const QString& sign);

// The currency whose sign the header shows: the converted-to currency or the filtered one.
double headerCurrency(const StatementOptions& options);

// "Vendas" and "Transferência" checked for a category; none for a category outside the
// three (the boxes keep their state).
std::optional<std::pair<bool, bool>> categoryChecks(SalesCategory category);

// The totals one net line subtracts: sales totals or returns totals.
struct NetFigures {
    double quantidade = 0;
    double peso = 0;
    double vendaBruta = 0;
    double comissao = 0;
    double icms = 0;
    double pisCofins = 0;
    double stIpi = 0;
    double desconto = 0;  // sales only
    double acrescimo = 0;
    double vendaLiquida = 0;
    double custoTotal = 0;
};

struct NetLine {
    qint64 quantidade = 0;  // an integer: rounded half away from zero
    double peso = 0;
    double pesoMedio = 0;   // net weight over net quantity; 0 when either is 0
    double vendaBruta = 0;
    double comissao = 0;
    double icms = 0;
    double pisCofins = 0;
    double stIpi = 0;
    double desconto = 0;    // the sales discount alone
    double acrescimo = 0;
    double vendaLiquida = 0;
    double custoTotal = 0;
    double margem = 0;      // net sales less net cost
    double percMargem = 0;  // margin over net gross sales x 100; 0 when either is 0
};
NetLine netLine(const NetFigures& sales, const NetFigures& returns);

}  // namespace quira
