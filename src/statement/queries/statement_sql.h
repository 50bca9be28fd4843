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

// Every query name, sorted ("Q_DevolucaoSintetico", ..., "Q_Total").
QStringList statementQueryNames();

}  // namespace quira
