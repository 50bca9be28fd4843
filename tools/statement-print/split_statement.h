#pragma once
// statement-print --split-by: one statement per value of a key that has data.
//
// The values are those of the period's billing rows (sales and returns alike) in the
// statement's companies; each becomes the typed filter a person would add for it (--agent N,
// --customer N, --head-office N, --companies N, --lines CODE), and the statement runs
// exactly as that filtered command would, so each file holds the pages of that run. A value
// whose run finds nothing to print (other filters narrow it) gets no file. One connection
// and one session serve every value, and each statement query runs once for all of them
// (statement/queries/split_queries.h): the server plans it once and each value's statement
// opens on its own rows.
//
// The files are written into a private folder inside --out-dir and moved into place once
// every value has been written, index.csv last: a failed run leaves --out-dir as it was.
#include <QString>
#include <functional>

#include "delivery_arguments.h"
#include "print_arguments.h"
#include "statement/run/statement_freshness.h"

namespace statementprint {

// What writing one statement gave: its exit status and, for a PDF, its page count and the
// statement's net sales and margin as printed on its net line (empty where the layout has
// none).
struct PrintedStatement {
    int status = 0;
    int pages = -1;
    QString netSales, margin;
};

struct SplitValue {
    QString code;
    QString name;
    // What the value's filter binds in the statement's parameters: the code, a head
    // office's tax number, a product line's key.
    QString parameter;
};

// The candidates of `key` in the period and companies of `a` (every company the user may see
// when a split by company names none), ordered by code. Server errors propagate.
QList<SplitValue> splitValues(SplitKey key, const Arguments& a, const Delivery& d);

// `a` filtered to `value` as the typed option would filter it.
Arguments filteredTo(const Arguments& a, SplitKey key, const SplitValue& value, const Delivery& d);

// "<code>-<name slug>.<ext>": lower-case ASCII letters, digits and dashes.
QString splitFileName(const SplitValue& value, Format format);

// Writes every value's statement with `print` and DIR/index.csv. Returns the exit status:
// 0 written, 3 no value had data, else the first failing value's status (its message said by
// `print`). Throws BadArguments when --out-dir cannot take the files, std::runtime_error when
// a file cannot be moved into place.
int writeSplit(const Arguments& a, const Delivery& d, const quira::DataFreshness& freshness,
               const std::function<PrintedStatement(const Arguments&)>& print);

}  // namespace statementprint
