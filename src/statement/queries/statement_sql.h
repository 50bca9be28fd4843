#pragma once
// The statement queries' SQL, compiled into the library from src/statement/sql.
//
//   db::Query q;
//   q.setSql(quira::statementSql("Q_Relatorio"));
//   quira::bindStatementParameters(q, parameters);
//   q.open();
//
// Each query is one file named after it (Q_Relatorio.sql, ...). Names are matched without
// regard to case; an unknown name throws db::UsageError naming it.
#include <QString>
#include <QStringList>

namespace quira {

// The statement of the query `name`, one list entry per line.
QStringList statementSql(const QString& name);

// work_mem each statement query runs with at least (db::Query::setMinimumWorkMem): their
// groupings and sorts of a month or a year spill to disk under the server's default 4 MB
// and take several times longer. Raised for the query's own statement only.
constexpr int statementWorkMemKb = 64 * 1024;

// Every query name, sorted ("Q_DevolucaoSintetico", ..., "Q_Total").
QStringList statementQueryNames();

}  // namespace quira
