/*
 * Ties the names of the statement queries to the members that hold them through one table, which
 * the constructor, byName and closeAll all walk. Construction loads each query's SQL and minimum
 * work_mem but opens nothing; callers then bind and open the members they need.
 */
#include "statement/queries/statement_query_set.h"

#include "db/errors.h"
#include "statement/queries/statement_sql.h"

namespace quira {

namespace {

struct Entry {
    const char* name;
    db::Query StatementQuerySet::*member;
};

// A member without a row here would get no SQL, be unknown to byName and be left out of closeAll.
// Each name must also be known to statementSql, which throws otherwise and so makes construction
// of the set fail.
const Entry kEntries[] = {
    {"Q_Relatorio", &StatementQuerySet::Q_Relatorio},
    {"Q_RelatorioSintetico", &StatementQuerySet::Q_RelatorioSintetico},
    {"Q_RelatorioSinteticoCliente", &StatementQuerySet::Q_RelatorioSinteticoCliente},
    {"Q_RelatorioSomenteResumo", &StatementQuerySet::Q_RelatorioSomenteResumo},
    {"Q_ResumoFaturamento", &StatementQuerySet::Q_ResumoFaturamento},
    {"Q_Devolucoes", &StatementQuerySet::Q_Devolucoes},
    {"Q_DevolucaoSintetico", &StatementQuerySet::Q_DevolucaoSintetico},
    {"Q_DevolucaoSinteticoCliente", &StatementQuerySet::Q_DevolucaoSinteticoCliente},
    {"Q_Total", &StatementQuerySet::Q_Total},
    {"Q_Empresa", &StatementQuerySet::Q_Empresa},
    {"Q_TabelaPreco", &StatementQuerySet::Q_TabelaPreco},
    {"Q_Graficos", &StatementQuerySet::Q_Graficos},
    {"Q_ComparacaoSintetico", &StatementQuerySet::Q_ComparacaoSintetico},
    {"Q_ComparacaoSinteticoCliente", &StatementQuerySet::Q_ComparacaoSinteticoCliente},
    {"Q_ComparacaoResumo", &StatementQuerySet::Q_ComparacaoResumo},
};

}  // namespace

// The members are created on the same database name before the body runs, so the loop works on
// finished queries.
StatementQuerySet::StatementQuerySet(const QString& databaseName)
    : Q_Relatorio(databaseName), Q_RelatorioSintetico(databaseName),
      Q_RelatorioSinteticoCliente(databaseName), Q_RelatorioSomenteResumo(databaseName),
      Q_ResumoFaturamento(databaseName), Q_Devolucoes(databaseName),
      Q_DevolucaoSintetico(databaseName), Q_DevolucaoSinteticoCliente(databaseName),
      Q_Total(databaseName), Q_Empresa(databaseName), Q_TabelaPreco(databaseName),
      Q_Graficos(databaseName), Q_ComparacaoSintetico(databaseName),
      Q_ComparacaoSinteticoCliente(databaseName), Q_ComparacaoResumo(databaseName)
{
    for (const Entry& e : kEntries) {
        (this->*e.member).setSql(statementSql(QString::fromLatin1(e.name)));
        (this->*e.member).setMinimumWorkMem(statementWorkMemKb);
    }
}

// Returns the member itself, not a copy: opening or moving it is seen by other users of the set,
// and the reference lasts as long as the set does.
db::Query& StatementQuerySet::byName(const QString& name)
{
    for (const Entry& e : kEntries)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return this->*e.member;
    throw db::UsageError(QStringLiteral("unknown statement query: %1").arg(name));
}

void StatementQuerySet::closeAll()
{
    for (const Entry& e : kEntries)
        (this->*e.member).close();
}

}  // namespace quira
