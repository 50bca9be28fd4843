#pragma once
// The change in percent of a compared figure, from the compare period (the base) to the
// current one, under the zero and sign rules every comparison prints with:
//
//   base → current            prints
//   0 → 0                     0,0 %
//   0 → x (x ≠ 0)             novo
//   x → 0 (x > 0)             -100,0 %
//   x → y (x > 0, y ≥ 0)      (y − x) ÷ x × 100, one decimal, half away from zero
//   x → y (x > 0, y < 0)      n/s   (the sign changed: no percent means anything)
//   x → anything (x < 0)      n/s   (a negative base turns every percent upside down)
//
// Rows, group and grand totals all pass their own figures: a total's change comes from its
// summed current and compare values, never from the rows' percentages.
//
//   const quira::PercentChange c = quira::percentChange(Decimal::parse("80"), Decimal::parse("100"));
//   quira::percentChangeText(c, 1);      // "25,0 %"
#include <QLocale>
#include <QString>

#include "statement/layouts/band_computations.h"
#include "statement/queries/statement_request.h"

namespace quira {

enum class ChangeKind {
    Percent,        // `percent` holds the change
    New,            // nothing to compare with: "novo"
    NotMeaningful,  // negative or sign-changing base: "n/s"
};

struct PercentChange {
    ChangeKind kind = ChangeKind::Percent;
    QString percent = QStringLiteral("0");  // exact decimal text, Percent only

    bool operator==(const PercentChange&) const = default;
};

PercentChange percentChange(const Decimal& base, const Decimal& current);

// The printed change in language 1..3 (Portuguese outside that range); the percent with
// the format "0.0 %" in `locale`.
QString percentChangeText(const PercentChange& change, int language, const QLocale& locale = QLocale());

// The change in percent of every compared figure of a comparison query's row, as files add
// it: X_DELTA_PERC after each X_DELTA (not the margin %'s, which is in points). The text is
// the percent cut to one decimal as printed, '.' as the point ("-12.5"), or the rule's word
// in `language`; a percent also gives its fraction (-0.125) for a percent-formatted cell.
std::vector<DerivedColumn> percentChangeColumns(db::Query& query, int language);

}  // namespace quira
