#pragma once
// Running one statement query by name from NAME=VALUE texts, and writing its rows as CSV:
// the engine of the statement-query tool, shared with the query tests.
//
//   quira::StatementRequest r;
//   r.query = "Q_Relatorio";
//   r.params = {{"codigo_almoxarifado", "1"}, {"p_data_inicial", "2024-01-01"}, ...};
//   r.lists = {{"2", "1,3"}};            // list 2: companies 1 and 3
//   db::Query q;
//   quira::openStatementRequest(q, r);
//   quira::writeCsv(std::cout-like QTextStream, q);
//
// Parameters of the shared set (statement_parameters.h) not given take their "all" values;
// codigo_almoxarifado, p_data_inicial, p_data_final and codigo_moeda must be given; the
// comparison queries' compare period (comparison_parameters.h) too. Q_Total's
// sales totals (X_V) not given are null; the lookups' keys (codigo_empresa of Q_Empresa,
// Numero_Tabela of Q_TabelaPreco) must be given and are bound as text, as the run does.
// Lists keep the keyed lists' numbers (2 companies, 4 price tables, 5 product lines) and are
// bound as the parameters empresas, tabelas_preco and linhas_produto (a later list of a key
// wins over an earlier one and over --param); nothing is written on the server. A list does
// not switch its filter on (empresa, tabelapreco and sequencial_linha do). Another key, or a
// list for a query outside the shared set, is a UsageError.
//
// Errors: db::UsageError with one line naming the culprit (unknown query or parameter, a
// missing required parameter, a value that is not a number or date); db::DatabaseError with
// the server's message.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <vector>
#include <QStringList>
#include <QTextStream>

#include "statement/queries/statement_sql.h"

namespace db {
class Query;
}

namespace quira {

struct StatementRequest {
    QString query;                          // Q_Relatorio, ...
    QList<QPair<QString, QString>> params;  // name, value text; a later one wins
    QList<QPair<QString, QString>> lists;   // key (2, 4, 5), comma-separated numbers
    // work_mem the statement runs with at least (db::Query::setMinimumWorkMem); 0 keeps the
    // session's own, to measure the SQL at a given setting.
    int minimumWorkMemKb = statementWorkMemKb;
};

// Sets `query` to the request's statement, binds its parameters and lists, and opens it.
void openStatementRequest(db::Query& query, const StatementRequest& request);

// A CSV cell: quoted, with quotes doubled, when it holds a comma, a quote or a line break.
QString csvField(const QString& text);

// Header of the field names (a repeated name as NAME_1), then one line per visible row:
// numbers as the server wrote them, date-times yyyy-MM-dd HH:mm:ss, dates yyyy-MM-dd, null
// as an empty field; a field holding a comma, a quote or a line break is quoted, quotes
// doubled. Lines end with '\n'. With `columns`, only those fields (by name), in that order.
void writeCsv(QTextStream& out, db::Query& query, const QStringList& columns = {});

// A column a file adds after the field named `after`, worked out from the row under the
// query's cursor: its text, and a fraction when the value is a percentage (a workbook shows
// it in percent format; the text is what a CSV holds).
struct DerivedValue {
    QString text;
    std::optional<double> fraction;
};
struct DerivedColumn {
    QString name;
    QString after;
    std::function<DerivedValue(db::Query&)> value;
};

// The fields' indexes in file order with the derived columns among them: a derived column
// is -1 - its index in `derived`.
QList<int> columnsWithDerived(db::Query& query, const std::vector<DerivedColumn>& derived);

// Every field, with `derived` after the fields they name.
void writeCsv(QTextStream& out, db::Query& query, const std::vector<DerivedColumn>& derived);

}  // namespace quira
