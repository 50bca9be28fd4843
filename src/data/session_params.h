#pragma once
// The host's hand-off of connection parameters through quira.quira_session, and the two
// parameters the library reads from Database1's list.
//
// The host writes one row per parameter for its own database session: name "*BDE*" + the
// parameter's name, c_value its value, n_value the order. LeParametrosSessao reads them in
// n_value order over the adopted connection and deletes them.
#include <QString>

namespace db {
class Database;
}

// "NAME=VALUE" lines, each ended by CR LF, from the session's "*BDE*" rows in n_value order;
// the rows are deleted afterwards. Every exact, upper-case occurrence of "*BDE*" is removed
// from the names. No rows: empty text. Database errors reach the caller.
QString LeParametrosSessao();

namespace quira {

inline constexpr const char* HandOffPrefix = "*BDE*";

// The line for one hand-off row (name with every "*BDE*" removed, "=", value).
QString handOffLine(const QString& name, const QString& value);

// LANGUAGE of the list as an integer; 1 when missing or not an integer.
int languageParameter(const db::Database& database);

// DEFAULT COMPANY of the list as a number (library's decimal separator, or a point); 1 when
// missing or not a number.
double defaultCompanyParameter(const db::Database& database);

}  // namespace quira
