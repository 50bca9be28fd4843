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

}  // namespace quira::filters
