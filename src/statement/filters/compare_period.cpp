/*
 * Works out the period, and the quotation day, that a statement is compared with. fillComparison()
 * reads the statement's date texts, asks comparePeriod() for the moved range, and writes the
 * result back as texts. compareQuotationDate() then moves the quotation day. For the previous
 * period both functions ask isWholeMonths() about the current period, so the range and the
 * quotation move by the same months or days.
 */
#include "statement/filters/compare_period.h"

#include "statement/options/keyed_captions.h"

namespace quira::filters {
namespace {

// One row for each CompareKind value. A new value needs its row here, or compareKindRow() has
// nothing to find.
const CompareKindRow kRows[] = {
    {CompareKind::None, "none", u"Nenhum", u"Ninguno", u"None"},
    {CompareKind::PreviousPeriod, "previous-period", u"Período anterior", u"Período anterior",
     u"Previous period"},
    {CompareKind::PreviousYear, "previous-year", u"Mesmo período do ano anterior",
     u"Mismo período del año anterior", u"Same period last year"},
    {CompareKind::Other, "other", u"Outro período", u"Otro período", u"Other period"},
};

QDate monthEnd(const QDate& day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// Counts calendar months with both ends included and ignores the days, so it suits whole months
// only: 01/11/2024 to 31/01/2025 gives 12 + 1 - 11 + 1 = 3.
int monthsSpanned(const DateRange& period)
{
    return (period.to.year() - period.from.year()) * 12 + period.to.month() - period.from.month() + 1;
}

// An empty mask or half-typed text gives an invalid QDate, which the callers test for.
QDate dateOfText(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QString textOfDate(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

ComparePeriodResult refused(const char16_t* text)
{
    return {std::nullopt, QString::fromUtf16(text)};
}

}  // namespace

QString CompareKindRow::caption(int language) const
{
    return captionIn(language, portuguese, spanish, english);
}

std::span<const CompareKindRow> compareKinds()
{
    return kRows;
}

const CompareKindRow& compareKindRow(CompareKind kind)
{
    return rowOfKind(compareKinds(), kind);
}

std::optional<CompareKind> compareKindForKey(const QString& key)
{
    return kindOfKey(compareKinds(), key);
}

bool isWholeMonths(const DateRange& period)
{
    return period.from.isValid() && period.to.isValid() && period.from <= period.to &&
           period.from.day() == 1 && period.to == monthEnd(period.to);
}

ComparePeriodResult comparePeriod(CompareKind kind, const DateRange& current, const DateRange& other)
{
    switch (kind) {
    case CompareKind::None:
        return {};
    case CompareKind::PreviousPeriod:
        if (isWholeMonths(current))
            return {DateRange{current.from.addMonths(-monthsSpanned(current)), current.from.addDays(-1)}, {}};
        // daysTo() leaves out one end, hence the + 1: 10/03 to 16/03 gives 6, so the start goes
        // back 7 days to 03/03 and the end is 09/03.
        return {DateRange{current.from.addDays(-(current.from.daysTo(current.to) + 1)), current.from.addDays(-1)},
                {}};
    case CompareKind::PreviousYear:
        // The end is stretched to its month's last day again: 28/02/2025 goes back to 28/02/2024,
        // which monthEnd() turns into 29/02/2024.
        if (isWholeMonths(current))
            return {DateRange{current.from.addYears(-1), monthEnd(current.to.addYears(-1))}, {}};
        // QDate moves 29 February to 28 February of a common year.
        return {DateRange{current.from.addYears(-1), current.to.addYears(-1)}, {}};
    case CompareKind::Other:
        if (!other.from.isValid() || !other.to.isValid())
            return refused(u"ATENÇÃO! Período de comparação inválido!");
        if (other.from > other.to)
            return refused(u"ATENÇÃO! Data inicial da comparação maior que a data final!");
        // Both ends count, so one shared day is enough to refuse.
        if (other.from <= current.to && other.to >= current.from)
            return refused(u"ATENÇÃO! O período de comparação não pode ter dias do período atual!");
        return {other, {}};
    }
    return {};
}

void fillComparison(StatementOptions& o, const CompareChoice& choice)
{
    // Cleared first, so that None or an invalid current period leaves no dates of an earlier
    // choice behind.
    o.comparacaoInicialTexto.clear();
    o.comparacaoFinalTexto.clear();
    o.dataCotacaoComparacaoTexto.clear();
    if (choice.kind == CompareKind::None)
        return;
    const DateRange current{dateOfText(o.dataInicialTexto), dateOfText(o.dataFinalTexto)};
    const bool validPeriod = current.from.isValid() && current.to.isValid() && current.from <= current.to;
    if (choice.kind == CompareKind::Other) {
        o.comparacaoInicialTexto = choice.otherFrom;
        o.comparacaoFinalTexto = choice.otherTo;
    } else if (validPeriod) {
        // The range can be read without a test: only the two relative rules get here, and both
        // return one.
        const DateRange range = *comparePeriod(choice.kind, current).range;
        o.comparacaoInicialTexto = textOfDate(range.from);
        o.comparacaoFinalTexto = textOfDate(range.to);
    }
    // Read back from the texts just set, so typed and computed dates take the same path. The end
    // is not tested below because the quotation day depends on the start alone.
    const DateRange compare{dateOfText(o.comparacaoInicialTexto), dateOfText(o.comparacaoFinalTexto)};
    if (validPeriod && compare.from.isValid() && o.moedaModo == CurrencyMode::Converter
        && o.cotacaoFonte == QuotationSource::CotacaoDoDia) {
        const QDate day = compareQuotationDate(choice.kind, current, compare, dateOfText(o.dataCotacaoTexto));
        if (day.isValid())
            o.dataCotacaoComparacaoTexto = textOfDate(day);
    }
}

QDate compareQuotationDate(CompareKind kind, const DateRange& current, const DateRange& compare,
                           const QDate& quotation)
{
    if (!quotation.isValid())
        return {};
    switch (kind) {
    case CompareKind::None:
        return {};
    case CompareKind::PreviousPeriod:
        // The current period decides the step, not the quotation day. addMonths() stops at the
        // month's end, so 31/05 less one month is 30/04.
        if (isWholeMonths(current))
            return quotation.addMonths(-monthsSpanned(current));
        return quotation.addDays(-(current.from.daysTo(current.to) + 1));
    case CompareKind::PreviousYear:
        return quotation.addYears(-1);
    case CompareKind::Other:
        // The distance is negative for an earlier period: from 10/03 to 01/03 is -9 days, so a
        // quotation of 16/03 becomes 07/03.
        return quotation.addDays(current.from.daysTo(compare.from));
    }
    return {};
}

}  // namespace quira::filters
