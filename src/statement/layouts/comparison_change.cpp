#include "statement/layouts/comparison_change.h"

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

}  // namespace quira
