#pragma once
// Running one statement query by name from NAME=VALUE texts, and writing its rows as CSV:
// the engine of the statement-query tool, shared with the query tests.
//
//   quira::StatementRequest r;
//   r.query = "Q_Relatorio";
//   r.params = {{"codigo_almoxarifado", "1"}, {"p_data_inicial", "2024-01-01"}, ...};
//   r.lists = {{"2", "1,3"}};            // keyed list 2 holds companies 1 and 3
//   db::Query q;
//   quira::openStatementRequest(q, r);
//   quira::writeCsv(std::cout-like QTextStream, q);
//
// Parameters of the shared set (statement_parameters.h) not given take their "all" values;
// codigo_almoxarifado, p_data_inicial, p_data_final and codigo_moeda must be given. Q_Total's
// sales totals (X_V) not given are null; the lookups' keys (codigo_empresa of Q_Empresa,
// Numero_Tabela of Q_TabelaPreco) must be given and are bound as text, as the run does.
// Lists are filled in the query's session before it opens (each key cleared first); a list
// does not switch its filter on (empresa, sequencial_linha and tabelapreco do).
//
// Errors: db::UsageError with one line naming the culprit (unknown query or parameter, a
// missing required parameter, a value that is not a number or date); db::DatabaseError with
// the server's message.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace db {
class Query;
}

namespace quira {

struct StatementRequest {
    QString query;                          // Q_Relatorio, ...
    QList<QPair<QString, QString>> params;  // name, value text; a later one wins
    QList<QPair<QString, QString>> lists;   // key, comma-separated numbers
};

// Sets `query` to the request's statement, fills the lists, binds and opens it.
void openStatementRequest(db::Query& query, const StatementRequest& request);

// Header of the field names (a repeated name as NAME_1), then one line per visible row:
// numbers as the server wrote them, date-times yyyy-MM-dd HH:mm:ss, dates yyyy-MM-dd, null
// as an empty field; a field holding a comma, a quote or a line break is quoted, quotes
// doubled. Lines end with '\n'. With `columns`, only those fields (by name), in that order.
void writeCsv(QTextStream& out, db::Query& query, const QStringList& columns = {});

}  // namespace quira
