#pragma once
// The parameter set shared by every statement query, and the one routine that binds it.
//
// Every statement query (Q_Relatorio, Q_RelatorioSintetico, Q_RelatorioSinteticoCliente,
// Q_Devolucoes, Q_DevolucaoSintetico, Q_DevolucaoSinteticoCliente, Q_Total,
// Q_ResumoFaturamento, Q_RelatorioSomenteResumo, and the comparison queries, which take their
// compare period from comparison_parameters.h besides) declares all of these names, so the
// run binds any of them the same way:
//
//   quira::StatementParameters p;          // defaults: every filter "all"
//   p.codigo_almoxarifado = 1;             // required: cost warehouse
//   p.p_data_inicial = QDateTime(QDate(2024, 1, 1), QTime());
//   p.p_data_final = QDateTime(QDate(2024, 1, 31), QTime());
//   p.codigo_moeda = 1;                    // required: currency index
//   db::Query q;
//   q.setSql(quira::statementSql("Q_Relatorio"));
//   quira::openStatementQuery(q, p);       // close, bind, open
//
// Members carry the parameter names. Numbers are bound as floating-point values (numeric on
// the server), texts as text, dates as date-times, lists as numeric arrays; an empty optional
// is bound as null. A key filter at 0 means "all". The three lists travel as bound arrays, so
// running a statement writes nothing on the server (it runs on a read-only standby too); a
// list filters only while its switch (empresa, sequencial_linha, tabelapreco) is 1. Q_Total also takes the eleven sales totals (bindSalesTotals);
// the lookups Q_Empresa and Q_TabelaPreco take their own key and are not bound here.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Query;
}

namespace quira {

struct StatementParameters {
    double p_codigo_representante = 0;     // sales agent
    double codigo_cliente = 0;             // customer
    double sequencial_pedido = 0;          // order
    double codigo_produto = 0;             // product code
    double codigo_almoxarifado = 0;        // cost warehouse: required
    QDateTime p_data_inicial;              // billing period, both days whole: required
    QDateTime p_data_final;
    QString cliente_matriz;                // head office tax number; empty = all
    double empresa = 0;                    // 1: only the companies of `empresas`
    double sequencial_linha = 0;           // 1: only the product lines of `linhas_produto`
    double tabelapreco = 0;                // 1: only the price tables of `tabelas_preco`
    double sequencial_regiao_venda = 0;    // sales region
    double categoria_saida = 0;            // order category
    double sequencial_tipo_cliente = 0;    // customer type
    QString VENDAS = QStringLiteral("V");  // "V" includes sales, " " leaves them out
    QString TRANSFERENCIA = QStringLiteral(" ");  // "R" includes transfers, " " leaves them out
    double filtra_moeda = 1;               // 1: only documents in codigo_moeda; 0: convert all
    double codigo_moeda = 0;               // currency index: required
    std::optional<QDateTime> data_cotacao; // conversion at the quotation of this date
    std::optional<double> valor_cotacao;   // conversion at this fixed quotation
    double utiliza_quebra_motivo = 1;      // 1: returns broken down by reason
    double lista_tabela_preco = 0;         // 1: price table number as a grouping key
    QList<double> empresas;                // company codes, read when empresa = 1
    QList<double> linhas_produto;          // product-line keys, read when sequencial_linha = 1
    QList<double> tabelas_preco;           // price-table keys, read when tabelapreco = 1

    friend bool operator==(const StatementParameters&, const StatementParameters&) = default;
};

// The names of the shared set, lower-case, in the order above.
const QStringList& statementParameterNames();

// Binds every parameter of the set by name. Throws db::UsageError when a required value is
// missing (a date that is not valid) or when the query's statement lacks one of the names.
void bindStatementParameters(db::Query& query, const StatementParameters& parameters);

// The binding routine of the run: closes the query, binds the set, opens it; returns it.
// While a split is under way (split_queries.h) the rows may come from the split's shared run.
db::Query& openStatementQuery(db::Query& query, const StatementParameters& parameters);

// Q_Total's sales totals: binds each X_V (CUSTO_TOTAL_GERAL_V, ..., TOTAL_VENDA_LIQUIDA_GERAL_V)
// from the column X of the current row of `relatorio` (Q_Relatorio opened with the same
// filters), read as a floating-point value.
void bindSalesTotals(db::Query& total, db::Query& relatorio);

// The eleven sales totals of Q_Total, without the _V suffix, in the order of its columns.
const QStringList& salesTotalNames();

// Sets one member of `parameters` from text, by parameter name (case ignored): numbers in C
// notation ("12.5"), dates as yyyy-MM-dd or yyyy-MM-dd HH:mm:ss, texts as given, lists as
// numbers separated by commas ("1,3"; empty: no element); an empty text makes data_cotacao
// and valor_cotacao null. Returns false when `name` is not in the
// set; throws db::UsageError naming the parameter when the text is not a valid value.
bool setStatementParameter(StatementParameters& parameters, const QString& name, const QString& text);

// The names that have no usable default: codigo_almoxarifado, p_data_inicial, p_data_final,
// codigo_moeda.
const QStringList& requiredStatementParameters();

// A parameter's date as setStatementParameter reads it (yyyy-MM-dd or yyyy-MM-dd HH:mm:ss);
// throws db::UsageError naming `name` otherwise.
QDateTime parseStatementDateTime(const QString& name, const QString& text);

}  // namespace quira
