#pragma once
// The period a statement compares with ("Comparar com"), worked out from the current period:
//
//   choice            current period                 compares with
//   previous-period   01/03/2025 .. 31/03/2025       01/02/2025 .. 28/02/2025  (whole months:
//                     01/01/2025 .. 31/03/2025       01/10/2024 .. 31/12/2024   as many months
//                                                                               just before)
//                     10/03/2025 .. 16/03/2025       03/03/2025 .. 09/03/2025  (else as many
//                                                                               days just before)
//   previous-year     01/02/2025 .. 28/02/2025       01/02/2024 .. 29/02/2024  (whole months: the
//                                                                               same months whole)
//                     29/02/2024 .. 29/02/2024       28/02/2023 .. 28/02/2023  (else one year back,
//                                                                               29 February to 28)
//   other             as typed: two valid dates, the first not after the second, no day in
//                     common with the current period
//
// A period of whole months starts on a 1st and ends on its month's last day. The rules run
// without a window: the statement window shows a refusal in a box, statement-print prints
// it and exits with status 2; both read the same text.
//
//   const auto r = quira::filters::comparePeriod(quira::filters::CompareKind::PreviousYear,
//                                                {QDate(2026, 3, 1), QDate(2026, 3, 31)});
//   r.range->from;   // 01/03/2025
#include <QDate>
#include <QString>
#include <optional>
#include <span>

#include "statement/options/statement_options.h"

namespace quira::filters {

enum class CompareKind {
    None,            // "Nenhum": no comparison
    PreviousPeriod,  // "Período anterior"
    PreviousYear,    // "Mesmo período do ano anterior"
    Other,           // "Outro período": two typed dates
};

struct CompareKindRow {
    CompareKind kind;
    const char* key;  // on the command line and in the saved file: "previous-period"
    const char16_t* portuguese;
    const char16_t* spanish;
    const char16_t* english;

    // The caption in language 1..3 (Portuguese outside that range).
    QString caption(int language) const;
};

std::span<const CompareKindRow> compareKinds();
const CompareKindRow& compareKindRow(CompareKind kind);
std::optional<CompareKind> compareKindForKey(const QString& key);

struct DateRange {
    QDate from;
    QDate to;

    bool operator==(const DateRange&) const = default;
};

bool isWholeMonths(const DateRange& period);

// The compare period of `kind` for the valid period `current`; `other` is read for Other
// only. No range for None; a refusal message instead of a range for invalid or
// overlapping typed dates.
struct ComparePeriodResult {
    std::optional<DateRange> range;
    QString message;  // empty unless refused
};
ComparePeriodResult comparePeriod(CompareKind kind, const DateRange& current,
                                  const DateRange& other = {});

// The day whose quotation converts the compare period, moved from the current period's
// `quotation` day as the period moved: by as many whole months or days (previous-period),
// one year (previous-year; 29 February to 28), or the days from the current period's first
// day to the compare period's (other). An invalid date for None or an invalid `quotation`.
//
//   compareQuotationDate(PreviousPeriod, {01/03/2026, 31/03/2026}, {01/02/2026, 28/02/2026},
//                        31/03/2026)   // 28/02/2026
QDate compareQuotationDate(CompareKind kind, const DateRange& current, const DateRange& compare,
                           const QDate& quotation);

// A "Comparar com" choice as a person makes it in the window or a saved statement keeps it:
// the rule, and for Other the two dates' texts as typed ("dd/mm/yyyy", or the empty mask).
struct CompareChoice {
    CompareKind kind = CompareKind::None;
    QString otherFrom;
    QString otherTo;

    bool operator==(const CompareChoice&) const = default;
};

// Fills the comparison fields of `o` from `choice`, on o's own period and quotation texts;
// the one resolution the window, saved statements and statement-print share.
//   None             all three fields empty (the variant's own statement)
//   relative rules   the compare period of comparePeriod(); nothing while o's period is no
//                    valid period (the run reports that period first)
//   Other            the typed texts as they stand: the run refuses bad or overlapping ones
//                    with comparePeriod()'s texts
// In conversion at the day's quotation, dataCotacaoComparacaoTexto is compareQuotationDate()
// of o's quotation day (empty when that is empty: the current period's day).
void fillComparison(StatementOptions& o, const CompareChoice& choice);

}  // namespace quira::filters
