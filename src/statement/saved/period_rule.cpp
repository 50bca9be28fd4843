/*
 * Turns a period rule such as "last month" into two dates, into the texts for the date fields, and
 * into a caption in one of three languages. The table of kinds supplies keys and captions, while
 * the date arithmetic sits in one switch. The current day is passed in by the caller, so the same
 * rule and day give the same period.
 */
#include "statement/saved/period_rule.h"

#include "statement/options/keyed_captions.h"

namespace quira {
namespace {

// A new kind needs a row here and a case in resolvePeriod(). In the last-days captions the capital
// N is a placeholder that periodRuleCaption() replaces, so another capital N there would be
// replaced too.
const PeriodRuleRow kRows[] = {
    {PeriodKind::Fixed, "fixed", u"Datas fixas (como digitadas)", u"Fechas fijas (como digitadas)",
     u"Fixed dates (as typed)"},
    {PeriodKind::Today, "today", u"Hoje", u"Hoy", u"Today"},
    {PeriodKind::Yesterday, "yesterday", u"Ontem", u"Ayer", u"Yesterday"},
    {PeriodKind::ThisMonth, "this-month", u"Este mês até hoje", u"Este mes hasta hoy", u"This month so far"},
    {PeriodKind::LastMonth, "last-month", u"Mês anterior", u"Mes anterior", u"Last month"},
    {PeriodKind::ThisQuarter, "this-quarter", u"Este trimestre até hoje", u"Este trimestre hasta hoy",
     u"This quarter so far"},
    {PeriodKind::LastQuarter, "last-quarter", u"Trimestre anterior", u"Trimestre anterior", u"Last quarter"},
    {PeriodKind::ThisYear, "this-year", u"Este ano até hoje", u"Este año hasta hoy", u"This year so far"},
    {PeriodKind::LastYear, "last-year", u"Ano anterior", u"Año anterior", u"Last year"},
    {PeriodKind::LastDays, "last-days", u"Últimos N dias", u"Últimos N días", u"Last N days"},
    {PeriodKind::MonthAYearAgo, "month-a-year-ago", u"Mesmo mês do ano anterior", u"Mismo mes del año anterior",
     u"Same month a year ago"},
};

QDate monthStart(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate monthEnd(const QDate& day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// Integer division drops the month to its quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so 1
// July.
QDate quarterStart(const QDate& day)
{
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

}  // namespace

QString PeriodRuleRow::caption(int language) const
{
    return captionIn(language, portuguese, spanish, english);
}

std::span<const PeriodRuleRow> periodRules()
{
    return kRows;
}

const PeriodRuleRow& periodRuleRow(PeriodKind kind)
{
    return rowOfKind(periodRules(), kind);
}

std::optional<PeriodKind> periodKindForKey(const QString& key)
{
    return kindOfKey(periodRules(), key);
}

Period resolvePeriod(const PeriodRule& rule, const QDate& today)
{
    switch (rule.kind) {
    case PeriodKind::Fixed: {
        const QString format = QStringLiteral("dd/MM/yyyy");
        // Typed text that is no date yields an invalid QDate, which the caller has to expect.
        return {QDate::fromString(rule.fixedFrom, format), QDate::fromString(rule.fixedTo, format)};
    }
    case PeriodKind::Today:
        return {today, today};
    case PeriodKind::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case PeriodKind::ThisMonth:
        return {monthStart(today), today};
    case PeriodKind::LastMonth: {
        // Stepping back from the first of the month copes with month lengths and January: 15 March
        // 2024 gives 29 February, then 1 February.
        const QDate last = monthStart(today).addDays(-1);
        return {monthStart(last), last};
    }
    case PeriodKind::ThisQuarter:
        return {quarterStart(today), today};
    case PeriodKind::LastQuarter: {
        // In February 2024 this is 31 December 2023, and its quarter starts on 1 October 2023.
        const QDate last = quarterStart(today).addDays(-1);
        return {quarterStart(last), last};
    }
    case PeriodKind::ThisYear:
        return {QDate(today.year(), 1, 1), today};
    case PeriodKind::LastYear:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    case PeriodKind::LastDays:
        // Today counts as one of the days, so 7 goes back 6. The bound keeps at least one day and
        // at most kMaxPeriodDays.
        return {today.addDays(1 - qBound(1, rule.days, kMaxPeriodDays)), today};
    case PeriodKind::MonthAYearAgo: {
        // Built from day 1, since 29 February has no counterpart a year earlier. The period is the
        // whole month, even when the current one has just begun.
        const QDate first(today.year() - 1, today.month(), 1);
        return {first, monthEnd(first)};
    }
    }
    return {};
}

PeriodTexts periodFieldTexts(const PeriodRule& rule, const QDate& today)
{
    // Fixed texts are returned as typed, without parsing, so incomplete input is not lost.
    if (rule.kind == PeriodKind::Fixed)
        return {rule.fixedFrom, rule.fixedTo};
    const Period p = resolvePeriod(rule, today);
    const QString format = QStringLiteral("dd/MM/yyyy");
    return {p.from.toString(format), p.to.toString(format)};
}

QString periodRuleCaption(const PeriodRule& rule, int language)
{
    QString caption = periodRuleRow(rule.kind).caption(language);
    if (rule.kind == PeriodKind::LastDays)
        caption.replace(QLatin1Char('N'), QString::number(rule.days));
    return caption;
}

}  // namespace quira
