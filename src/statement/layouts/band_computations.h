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

// An exact decimal with up to 18 places, as the queries' numeric text gives them. Every
// operation is checked: a result past the 128-bit range throws std::overflow_error naming
// the operation and its operands, instead of wrapping into a wrong figure.
class Decimal {
public:
    Decimal() = default;
    // "-1234.5650", "12", "" (zero); std::invalid_argument for anything else. Places past
    // the 18th round half away from zero.
    static Decimal parse(const QString& text);

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    // Half away from zero to a whole number; std::overflow_error past the qint64 range.
    qint64 roundedToInteger() const;
    // The exact value, '.' as the point, no trailing zeros ("10.145", "-3", "0").
    QString text() const;
    // `numerator` x `factor` / `denominator` as decimal text with `places` digits after the
    // point, cut (not rounded) there: a quotient that ends within them is exact, so the
    // formats' half-away rounding of it is the exact one. "0" when the denominator is 0.
    static QString quotientText(const Decimal& numerator, const Decimal& denominator, int factor = 1,
                                int places = 24);

private:
    __int128 m_units = 0;  // value x 10^18
};

// The measures of a net line, one member each. T is a figure (Decimal), the name of the
// field a query holds it in, or the name of (or the handle to) the variable that prints it. The query totals a
// net line subtracts have no average weight, margin or percentage.
template <class T>
struct NetMeasures {
    T quantidade{};
    T peso{};
    T pesoMedio{};
    T vendaBruta{};
    T comissao{};
    T icms{};
    T pisCofins{};
    T stIpi{};
    T desconto{};     // sales only; the net line prints the sales discount alone
    T acrescimo{};
    T vendaLiquida{};
    T custoTotal{};
    T margem{};
    T percMargem{};

    // Every member, in the order above.
    static constexpr T NetMeasures::*members[] = {
        &NetMeasures::quantidade, &NetMeasures::peso,      &NetMeasures::pesoMedio,    &NetMeasures::vendaBruta,
        &NetMeasures::comissao,   &NetMeasures::icms,      &NetMeasures::pisCofins,    &NetMeasures::stIpi,
        &NetMeasures::desconto,   &NetMeasures::acrescimo, &NetMeasures::vendaLiquida, &NetMeasures::custoTotal,
        &NetMeasures::margem,     &NetMeasures::percMargem};
};

// Sales less returns, exactly. The quantity is whole (half away from zero); the average
// weight (net weight over net quantity) and the percentage (margin over net gross sales x
// 100) are 0 when either side is 0 and otherwise exact quotients. Every figure is decimal
// text the formats print exactly.
struct NetLine {
    qint64 quantidade = 0;
    NetMeasures<QString> figures;  // quantidade unused
};
NetLine netLine(const NetMeasures<Decimal>& sales, const NetMeasures<Decimal>& returns);

}  // namespace quira
