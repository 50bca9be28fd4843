/*
 * Works out the percent change between a compare period and the current one, and words it for
 * print or for exported files. percentChange sorts a pair of figures into a kind, with the percent
 * as exact text; percentChangeText turns that into the printed form. percentChangeColumns uses
 * both to add a derived column for each compared figure of a query, so files follow the same rules
 * as the page.
 */
#include "statement/layouts/comparison_change.h"

#include "db/query.h"
#include "report/format.h"

namespace quira {
namespace {

struct Words {
    const char16_t* fresh;
    const char16_t* notMeaningful;
};

// Languages 1 Portuguese, 2 Spanish, 3 English.
const Words kWords[] = {
    {u"novo", u"n/s"},
    {u"nuevo", u"n/s"},
    {u"new", u"n/m"},
};

const Words& wordsFor(int language)
{
    return (language >= 1 && language <= 3) ? kWords[language - 1] : kWords[0];
}

}  // namespace

PercentChange percentChange(const Decimal& base, const Decimal& current)
{
    // Must come before the sign test: 0 to -5 counts as new, not as "n/s". Past both tests the
    // base is above 0, so the division can't fail.
    if (base.isZero())
        return current.isZero() ? PercentChange{} : PercentChange{ChangeKind::New, QString()};
    if (base.isNegative() || current.isNegative())
        return {ChangeKind::NotMeaningful, QString()};
    // The quotient is cut after 24 places, which never moves its rounding to one decimal.
    return {ChangeKind::Percent, Decimal::quotientText(current - base, base, 100)};
}

QString percentChangeText(const PercentChange& change, int language, const QLocale& locale)
{
    switch (change.kind) {
    case ChangeKind::New:
        return QString::fromUtf16(wordsFor(language).fresh);
    case ChangeKind::NotMeaningful:
        return QString::fromUtf16(wordsFor(language).notMeaningful);
    case ChangeKind::Percent:
        break;
    }
    return report::formatDecimalText(change.percent, QStringLiteral("0.0 %"), locale);
}

std::vector<DerivedColumn> percentChangeColumns(db::Query& query, int language)
{
    const QString delta = QStringLiteral("_DELTA");
    std::vector<DerivedColumn> columns;
    for (const QString& name : query.fieldNames()) {
        if (!name.endsWith(delta) || name == QLatin1String("PERC_MARGEM_DELTA"))
            continue;
        const QString figure = name.chopped(delta.size());
        const QString compared = figure + QStringLiteral("_COMPARACAO");
        // A delta whose current or compared figure isn't in the query gets no percent column.
        if (!query.fieldNames().contains(figure) || !query.fieldNames().contains(compared))
            continue;
        // Names and language are captured by value, because the function outlives this loop and
        // reads whichever row its query is on when called.
        columns.push_back({name + QStringLiteral("_PERC"), name, [figure, compared, language](db::Query& q) {
                               const PercentChange c =
                                   percentChange(Decimal::parse(q.fieldByName(compared).asString()),
                                                 Decimal::parse(q.fieldByName(figure).asString()));
                               if (c.kind != ChangeKind::Percent)
                                   return DerivedValue{percentChangeText(c, language), std::nullopt};
                               // The printed rounding first, so the workbook shows what the page does.
                               const QString rounded =
                                   report::formatDecimalText(c.percent, QStringLiteral("0.0"), QLocale::c());
                               return DerivedValue{rounded, rounded.toDouble() / 100.0};
                           }});
    }
    return columns;
}

}  // namespace quira
