#pragma once
// The statement's named queries, each a db::Query holding its SQL, kept open between
// runs: the run opens them, the layouts' pipelines and handlers read them.
//
//   quira::StatementQuerySet queries;                 // on "Data_Base"
//   quira::openStatementQuery(queries.Q_Relatorio, parameters);
//   db::Query& q = queries.byName("q_devolucoes");    // case ignored
#include <QString>
#include <QStringList>

#include "db/query.h"

namespace quira {

struct StatementQuerySet {
    explicit StatementQuerySet(const QString& databaseName = QStringLiteral("Data_Base"));

    db::Query Q_Relatorio;
    db::Query Q_RelatorioSintetico;
    db::Query Q_RelatorioSinteticoCliente;
    db::Query Q_RelatorioSomenteResumo;
    db::Query Q_ResumoFaturamento;
    db::Query Q_Devolucoes;
    db::Query Q_DevolucaoSintetico;
    db::Query Q_DevolucaoSinteticoCliente;
    db::Query Q_Total;
    db::Query Q_Empresa;
    db::Query Q_TabelaPreco;
    db::Query Q_Graficos;  // the charts page's series
    // Opened in place of the variant's main query when a comparison is chosen.
    db::Query Q_ComparacaoSintetico;
    db::Query Q_ComparacaoSinteticoCliente;
    db::Query Q_ComparacaoResumo;

    // The query named `name` (case ignored); db::UsageError for another name.
    db::Query& byName(const QString& name);
    // Closes every query (frees their rows).
    void closeAll();
};

}  // namespace quira
