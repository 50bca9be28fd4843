/*
 * Turns a run's options into the header texts and check-box states of the statement layouts, and
 * computes the net line in exact decimal arithmetic. Decimal keeps a figure as a 128-bit count of
 * 10^-18 units: parse builds it from query text, the operators go through the checked helpers, and
 * text or quotientText turns it back into digits. netLine subtracts returns from sales this way
 * and hands the results out as text, so no net figure passes through binary floating point.
 * Nothing here keeps state between calls.
 */
#include "statement/layouts/band_computations.h"

#include <QVariant>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "report/format.h"

namespace quira {

QString matrixCaption(const StatementOptions& options)
{
    if (options.matriz == 0)
        return options.txtMatriz;
    return report::plainText(QVariant(options.matriz)) + QStringLiteral(" - ") + options.txtMatriz;
}

double headerCurrency(const StatementOptions& options)
{
    // currencyCaption makes the same test of the mode; change both together, or the sign of one
    // currency would stand beside the name of the other.
    return options.moedaModo == CurrencyMode::Converter ? options.converterPara : options.filtrarMoeda;
}

CurrencyCaption currencyCaption(const StatementOptions& options, const QString& sign)
{
    CurrencyCaption out;
    if (options.moedaModo != CurrencyMode::Converter) {
        out.caption = QStringLiteral("Moeda:");
        out.value = sign + QStringLiteral(" - ") + options.txtFiltrarMoeda;
        return out;
    }
    out.caption = QStringLiteral("Moeda Convertida:");
    out.value = sign + QStringLiteral(" - ") + options.txtConverterPara;
    // The quotation value with the workstation's decimal separator and no grouping.
    const QString valor = report::formatNumber(options.valorCotacao.value_or(0), QStringLiteral("0.00"));
    // ValorInformado prints the date label with blanks after it and leaves dataCotacaoTexto
    // unread; a missing valorCotacao shows as zero in both forms.
    if (options.cotacaoFonte == QuotationSource::ValorInformado)
        out.value += QStringLiteral("      Data:           ") + QStringLiteral("      Valor Cotação: ") + valor;
    else
        out.value += QStringLiteral("      Data: ") + options.dataCotacaoTexto + QStringLiteral("      Valor Cotação: ") + valor;
    return out;
}

std::optional<std::pair<bool, bool>> categoryChecks(SalesCategory category)
{
    switch (category) {
    case SalesCategory::SomenteVendas:
        return std::make_pair(true, false);
    case SalesCategory::Transferencias:
        return std::make_pair(false, true);
    case SalesCategory::VendasETransferencias:
        return std::make_pair(true, true);
    }
    return std::nullopt;
}

namespace {

constexpr int kPlaces = 18;

__int128 pow10(int n)
{
    __int128 v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}

// |v|, also for the lowest value, whose negation has no signed form.
unsigned __int128 magnitudeOf(__int128 v)
{
    return v < 0 ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
}

QString digitsOf(unsigned __int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString out;
    while (v > 0) {
        out.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return out;
}

// Decimal text of raw units (value x 10^18): no trailing zeros, '.' as the point.
QString unitsText(__int128 units)
{
    const unsigned __int128 one = pow10(kPlaces);
    const unsigned __int128 magnitude = magnitudeOf(units);
    // Padding restores the zeros after the point: 0.05 is 5 x 10^16 units, whose 17 digits become
    // 18 and then, trimmed, "05". A whole number trims to nothing and gets no point.
    QString fraction = digitsOf(magnitude % one).rightJustified(kPlaces, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = digitsOf(magnitude / one);
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return units < 0 ? QLatin1Char('-') + out : out;
}

[[noreturn]] void overflow(const char* operation, const QString& a, const QString& b)
{
    throw std::overflow_error(QStringLiteral("exact figure out of range: %1 %2 %3")
                                  .arg(a, QLatin1String(operation), b)
                                  .toStdString());
}

__int128 checkedAdd(__int128 a, __int128 b)
{
    __int128 out;
    if (__builtin_add_overflow(a, b, &out))
        overflow("+", unitsText(a), unitsText(b));
    return out;
}

__int128 checkedSub(__int128 a, __int128 b)
{
    __int128 out;
    if (__builtin_sub_overflow(a, b, &out))
        overflow("-", unitsText(a), unitsText(b));
    return out;
}

// `a` x `factor`; `a` is raw units, the factor a plain number.
__int128 checkedMul(__int128 a, __int128 factor)
{
    // Only one side carries the 10^18 scale, so the product is still in raw units and needs no
    // division.
    __int128 out;
    if (__builtin_mul_overflow(a, factor, &out))
        overflow("x", unitsText(a), (factor < 0 ? QStringLiteral("-") : QString()) + digitsOf(magnitudeOf(factor)));
    return out;
}

}  // namespace

Decimal Decimal::parse(const QString& text)
{
    const QString t = text.trimmed();
    Decimal d;
    if (t.isEmpty())
        return d;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    __int128 whole = 0;
    __int128 fraction = 0;
    int places = 0;
    bool digits = false;
    bool point = false;
    bool roundUp = false;  // the first digit past the kept places is 5 or more
    bool pastPlaces = false;
    // The queries' figures stay far below; arithmetic on them is checked all the same.
    const __int128 limit = pow10(38 - kPlaces - 2);
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        // A second point also lands here, as do commas, exponents and digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw std::invalid_argument("not a decimal: " + t.toStdString());
        const int digit = c.unicode() - '0';
        digits = true;
        if (!point) {
            whole = whole * 10 + digit;
            // Tested at every digit, so whole cannot overflow; below 10^18 it still leaves room
            // for the scaling by 10^18.
            if (whole >= limit)
                throw std::invalid_argument("decimal too large: " + t.toStdString());
        } else if (places < kPlaces) {
            fraction = fraction * 10 + digit;
            ++places;
        } else if (!pastPlaces) {
            // A converted figure is the server's quotient, already cut at twenty-odd places:
            // the 18th is far below any printed decimal, so round there, half away from zero.
            pastPlaces = true;
            // Only the first digit past the 18th decides; later ones are checked to be digits and
            // otherwise ignored.
            roundUp = digit >= 5;
        }
    }
    if (!digits)
        throw std::invalid_argument("not a decimal: " + t.toStdString());
    // 1.5 gives 1 x 10^18 + 5 x 10^17. The rounding unit is added before the sign, hence away from
    // zero, and may carry into the whole part: eighteen nines and a 5 after the point give exactly
    // 1.
    d.m_units = whole * pow10(kPlaces) + fraction * pow10(kPlaces - places) + (roundUp ? 1 : 0);
    if (negative)
        d.m_units = -d.m_units;
    return d;
}

Decimal Decimal::operator+(const Decimal& other) const
{
    Decimal d;
    d.m_units = checkedAdd(m_units, other.m_units);
    return d;
}

Decimal Decimal::operator-(const Decimal& other) const
{
    Decimal d;
    d.m_units = checkedSub(m_units, other.m_units);
    return d;
}

qint64 Decimal::roundedToInteger() const
{
    const unsigned __int128 one = pow10(kPlaces);
    // Rounding the magnitude makes halves go away from zero on both sides: for -2.5 it cuts 2.5 +
    // 0.5 to 3, and the sign makes that -3.
    const unsigned __int128 rounded = (magnitudeOf(m_units) + one / 2) / one;
    if (rounded > static_cast<unsigned __int128>(std::numeric_limits<qint64>::max()))
        throw std::overflow_error("exact figure out of range for a whole number: " + text().toStdString());
    return m_units < 0 ? -qint64(rounded) : qint64(rounded);
}

QString Decimal::text() const
{
    return unitsText(m_units);
}

QString Decimal::quotientText(const Decimal& numerator, const Decimal& denominator, int factor, int places)
{
    if (denominator.m_units == 0)
        return QStringLiteral("0");
    // Both carry the same scale: the quotient of the units is the quotient of the values.
    const __int128 scaled = checkedMul(numerator.m_units, factor);
    const unsigned __int128 n = magnitudeOf(scaled);
    const unsigned __int128 d = magnitudeOf(denominator.m_units);
    const bool negative = (scaled < 0) != (denominator.m_units < 0) && scaled != 0;
    QString out = digitsOf(n / d);
    unsigned __int128 rest = n % d;
    if (rest != 0) {
        out += QLatin1Char('.');
        // Long division, one digit a turn: 25 / 4 gives 6 rest 1, then 2 rest 2, then 5 rest 0, so
        // "6.25". It stops early when nothing is left over.
        for (int i = 0; i < places && rest != 0; ++i) {
            // rest is below d, so this can overflow only for a denominator above roughly 3.4 x
            // 10^19.
            if (__builtin_mul_overflow(rest, 10u, &rest))
                overflow("/", numerator.text(), denominator.text());
            out += QChar(u'0' + int(rest / d));
            rest %= d;
        }
    }
    if (negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

NetLine netLine(const NetMeasures<Decimal>& sales, const NetMeasures<Decimal>& returns)
{
    using M = NetMeasures<Decimal>;
    M net;
    // Only the measures that can be subtracted directly; the average, margin and percentage have
    // to be derived from net figures afterwards.
    for (Decimal M::*m : {&M::peso, &M::vendaBruta, &M::comissao, &M::icms, &M::pisCofins, &M::stIpi, &M::acrescimo,
                          &M::vendaLiquida, &M::custoTotal})
        net.*m = sales.*m - returns.*m;
    net.desconto = sales.desconto;
    net.margem = net.vendaLiquida - net.custoTotal;

    NetLine n;
    // Rounded after the subtraction: 2.5 less 0.2 is 2.3 and gives 2, where rounding each first
    // would give 3.
    n.quantidade = (sales.quantidade - returns.quantidade).roundedToInteger();
    // Copies quantidade, pesoMedio and percMargem as "0" too, since net never sets them; the last
    // two are replaced below, so this loop has to come first.
    for (size_t i = 0; i < std::size(M::members); ++i)
        n.figures.*NetMeasures<QString>::members[i] = (net.*M::members[i]).text();
    // The average divides by the rounded quantity, so a net quantity of 0.4 counts as zero.
    const Decimal quantity = Decimal::parse(QString::number(n.quantidade));
    n.figures.pesoMedio = (net.peso.isZero() || n.quantidade == 0) ? QStringLiteral("0")
                                                                    : Decimal::quotientText(net.peso, quantity);
    // A net margin of 25 on net gross sales of 200 gives 25 x 100 / 200 = "12.5".
    n.figures.percMargem = (net.margem.isZero() || net.vendaBruta.isZero())
                               ? QStringLiteral("0")
                               : Decimal::quotientText(net.margem, net.vendaBruta, 100);
    return n;
}

}  // namespace quira
