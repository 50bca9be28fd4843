#pragma once
// A saved statement: a name, a period rule and the statement options a person sets in the
// window, kept in a JSON object.
//
// Kept are the options a person types or chooses (codes, memo lines, check boxes, choices,
// the currency with its quotation); left out are the period's two texts (the rule gives
// them) and what the fields' exit rules derive from the codes (the head office's tax
// number, the customer type's key, the description labels): loading runs the exit rules
// again, so a code that no longer exists is reported as if typed.
//
// One JSON object per statement, keys in English, enumerations by name:
//
//   {"name": "Fechamento — mês anterior",
//    "period": {"rule": "last-month"},                    // or {"rule": "fixed", "from":
//                                                          //  "01/06/2026", "to": "30/06/2026"},
//                                                          // {"rule": "last-days", "days": 30}
//    "compare": {"rule": "previous-year"},                // or {"rule": "other", "from":
//                                                          //  "01/01/2026", "to": "31/01/2026"}
//    "options": {"companies": ["1", "3"], "agent": 0, ..., "variant": "sintetico"}}
//
// "compare" is the "Comparar com" choice, a rule relative to the entry's own period
// (previous-period, previous-year) or two typed dates (other); it is written only when the
// entry compares, and an entry without it compares with nothing.
//
// Absent option keys take the window's defaults; unknown keys are ignored; a key of the wrong
// type, or a compare rule this program does not know, makes the entry unreadable
// (SavedFormatError).
#include <QJsonObject>
#include <QString>
#include <stdexcept>

#include "statement/filters/compare_period.h"
#include "statement/options/statement_options.h"
#include "statement/saved/period_rule.h"

namespace quira {

// The text of a saved file or entry that cannot be read.
class SavedFormatError : public std::runtime_error {
public:
    explicit SavedFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct SavedStatement {
    QString name;
    PeriodRule period;
    // Dates, the resolved compare period and exit-rule state are not kept (see above).
    StatementOptions options;
    filters::CompareChoice compare;
};

// A name is free text: trimmed, 1 to kMaxSavedNameLength characters, no control characters
// (a name is one line of a list).
inline constexpr int kMaxSavedNameLength = 200;
enum class SavedNameProblem { None, Empty, TooLong, ControlCharacter };
SavedNameProblem savedNameProblem(const QString& trimmedName);

// Names are unique per file regardless of case ("Fechamento" and "FECHAMENTO" are one).
bool sameSavedName(const QString& a, const QString& b);

// Options a person set, with the period rule and the comparison choice, under `name`.
SavedStatement makeSavedStatement(const QString& name, const PeriodRule& period, const StatementOptions& options,
                                  const filters::CompareChoice& compare = {});

// The saved options with the period resolved on the server's date `today` (the two date
// texts filled in) and the comparison resolved on that period (filters::fillComparison);
// exit-rule state stays at its defaults.
StatementOptions savedStatementOptions(const SavedStatement& saved, const QDate& today);

// Whether the entry compares periods (its file then needs a reader that knows "compare").
bool comparesPeriods(const SavedStatement& saved);

QJsonObject toJson(const SavedStatement& saved);
// Throws SavedFormatError.
SavedStatement savedStatementFromJson(const QJsonObject& object);

}  // namespace quira
