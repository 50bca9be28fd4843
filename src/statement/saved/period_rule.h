#pragma once
// The period of a saved statement: fixed dates as typed, or a rule relative to the server's
// date that resolves to a first and a last billing day.
//
// Every relative rule ends on or before the server's date and never spans more than it says:
//
//   rule              server date 15/05/2026 resolves to
//   today             15/05/2026 .. 15/05/2026
//   yesterday         14/05/2026 .. 14/05/2026
//   this-month        01/05/2026 .. 15/05/2026   (the month so far)
//   last-month        01/04/2026 .. 30/04/2026
//   this-quarter      01/04/2026 .. 15/05/2026   (quarters start in January, April, July, October)
//   last-quarter      01/01/2026 .. 31/03/2026
//   this-year         01/01/2026 .. 15/05/2026
//   last-year         01/01/2025 .. 31/12/2025
//   last-days (N=30)  16/04/2026 .. 15/05/2026   (N days counting the server's date)
//   month-a-year-ago  01/05/2025 .. 31/05/2025   (the whole month, a year back)
//
// The table kPeriodRules holds one row per kind: its key in the saved file and on the
// command line, and its caption in the three languages.
//
//   quira::PeriodRule rule{quira::PeriodKind::LastMonth};
//   const quira::Period p = quira::resolvePeriod(rule, DataHoraServidor().date());
#include <QDate>
#include <QString>
#include <optional>
#include <span>

namespace quira {

enum class PeriodKind {
    Fixed,
    Today,
    Yesterday,
    ThisMonth,
    LastMonth,
    ThisQuarter,
    LastQuarter,
    ThisYear,
    LastYear,
    LastDays,
    MonthAYearAgo,
};

struct PeriodRule {
    PeriodKind kind = PeriodKind::Fixed;
    // Fixed: the two date fields' texts as typed ("dd/mm/yyyy", or the empty mask).
    QString fixedFrom;
    QString fixedTo;
    // LastDays: how many days, the server's date included.
    int days = 30;

    bool operator==(const PeriodRule&) const = default;
};

inline constexpr int kMaxPeriodDays = 3660;

struct PeriodRuleRow {
    PeriodKind kind;
    const char* key;  // "last-month"
    const char16_t* portuguese;
    const char16_t* spanish;
    const char16_t* english;

    // The caption in language 1..3 (Portuguese outside that range); "N" stands for the
    // number of days of a LastDays rule.
    QString caption(int language) const;
};

std::span<const PeriodRuleRow> periodRules();
const PeriodRuleRow& periodRuleRow(PeriodKind kind);
std::optional<PeriodKind> periodKindForKey(const QString& key);

struct Period {
    QDate from;
    QDate to;
};

// The two days of `rule` on the server's date `today`. A fixed rule gives the typed dates
// (invalid when a text is no real date: the run reports it as it reports a typed one).
Period resolvePeriod(const PeriodRule& rule, const QDate& today);

// The two date fields' texts for `rule` on `today`: "dd/mm/yyyy", a fixed rule's texts as typed.
struct PeriodTexts {
    QString from;
    QString to;
};
PeriodTexts periodFieldTexts(const PeriodRule& rule, const QDate& today);

// The caption of `rule` in `language`, with its number of days filled in.
QString periodRuleCaption(const PeriodRule& rule, int language);

}  // namespace quira
