// One shared run of a statement query for the statements of a split: each part's rows are
// exactly the rows of the query filtered to its value, on the demo data, for every key; and
// a part whose parameters differ, or a shared run the server refuses, opens on its own.
#include <gtest/gtest.h>

#include "data_base.h"
#include "db/errors.h"
#include "demo_data.h"
#include "statement/queries/split_queries.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_sql.h"

namespace {

class SplitQueriesTest : public testsupport::DemoDatabaseTest<3000> {
protected:

    // The busiest month of the demo's billing rows, and its statement parameters.
    static quira::StatementParameters monthParameters()
    {
        const QDate month = QDate::fromString(
            testsupport::column(QStringLiteral("SELECT to_char(date_trunc('month', data_faturamento), 'YYYY-MM-DD') "
                                  "FROM quira_ven.v_relacao_faturamento GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"))
                .value(0),
            Qt::ISODate);
        quira::StatementParameters p;
        p.codigo_almoxarifado = 1;
        p.codigo_moeda = 1;
        p.p_data_inicial = QDateTime(month, QTime());
        p.p_data_final = QDateTime(month.addMonths(1).addDays(-1), QTime());
        return p;
    }

    // Every cell of an open query as text (null apart), with the column names first.
    static QStringList rowsOf(db::Query& q)
    {
        QStringList rows{q.fieldNames().join(QLatin1Char('|'))};
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

};

TEST_F(SplitQueriesTest, EachPartOpensOnTheRowsOfItsFilteredQuery)
{
    using quira::SplitParameter;
    const quira::StatementParameters month = monthParameters();
    const QString from = month.p_data_inicial.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = month.p_data_final.toString(QStringLiteral("yyyy-MM-dd"));
    // Three values with rows in the month and, last, one without any (its part is empty).
    const QString busiest = QStringLiteral("SELECT %1 FROM quira_ven.v_relacao_faturamento rvf "
                                           "WHERE rvf.data_faturamento >= DATE '%2' AND rvf.data_faturamento < DATE '%3' + 1 "
                                           "AND %1 IS NOT NULL "
                                           "GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 3");
    struct Case {
        const char* name;
        SplitParameter parameter;
        const char* value;  // the key's value per billing row
        const char* none;   // a value without rows
        void (*filter)(quira::StatementParameters& p, const QString& value);
    } cases[] = {
        {"agent", SplitParameter::Agent, "CAST(rvf.codigo_representante AS bigint)::text", "999999",
         [](quira::StatementParameters& p, const QString& v) { p.p_codigo_representante = v.toDouble(); }},
        {"customer", SplitParameter::Customer, "CAST(rvf.codigo_cliente AS bigint)::text", "999999",
         [](quira::StatementParameters& p, const QString& v) { p.codigo_cliente = v.toDouble(); }},
        {"head office", SplitParameter::HeadOffice, "rvf.cgc_matriz_cliente", "00000000000000",
         [](quira::StatementParameters& p, const QString& v) { p.cliente_matriz = v; }},
        {"company", SplitParameter::Company, "CAST(rvf.codigo_empresa AS bigint)::text", "999999",
         [](quira::StatementParameters& p, const QString& v) {
             p.empresa = 1;
             p.empresas = {v.toDouble()};
         }},
        {"product line", SplitParameter::ProductLine, "CAST(rvf.sequencial_linha AS bigint)::text", "999999",
         [](quira::StatementParameters& p, const QString& v) {
             p.sequencial_linha = 1;
             p.linhas_produto = {v.toDouble()};
         }},
    };
    // The queries the layouts open through the binding routine, sales and returns alike.
    const char* const queries[] = {"Q_Relatorio", "Q_RelatorioSintetico", "Q_RelatorioSinteticoCliente",
                                   "Q_RelatorioSomenteResumo", "Q_ResumoFaturamento", "Q_Devolucoes",
                                   "Q_DevolucaoSintetico", "Q_DevolucaoSinteticoCliente", "Q_Graficos"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList values = testsupport::column(busiest.arg(QLatin1String(c.value), from, to));
        ASSERT_EQ(values.size(), 3);
        values << QLatin1String(c.none);

        quira::SplitQueries shared(c.parameter, values);
        int rowsSeen = 0;
        for (const char* name : queries) {
            SCOPED_TRACE(name);
            for (int part = 0; part < values.size(); ++part) {
                SCOPED_TRACE(values[part].toStdString());
                quira::StatementParameters p = month;
                c.filter(p, values[part]);
                db::Query alone;
                alone.setSql(quira::statementSql(QLatin1String(name)));
                quira::openStatementQuery(alone, p);
                db::Query split;
                split.setSql(quira::statementSql(QLatin1String(name)));
                {
                    const quira::SplitQueries::Scope sharing(shared);
                    shared.setPart(part);
                    quira::openStatementQuery(split, p);
                }
                const QStringList expected = rowsOf(alone);
                EXPECT_EQ(rowsOf(split), expected);
                if (part == values.size() - 1) {
                    EXPECT_EQ(split.recordCount(), 0);
                }
                rowsSeen += split.recordCount();
            }
        }
        EXPECT_GT(rowsSeen, 0);
        // One run per query served all its parts.
        EXPECT_EQ(shared.sharedRuns(), int(std::size(queries)));
        EXPECT_EQ(shared.servedOpenings(), int(std::size(queries)) * values.size());
    }
}

TEST_F(SplitQueriesTest, OtherParametersOrASecondOpeningRunAlone)
{
    const quira::StatementParameters month = monthParameters();
    quira::SplitQueries shared(quira::SplitParameter::Agent, {"1", "2"});
    const quira::SplitQueries::Scope sharing(shared);
    db::Query q;
    q.setSql(quira::statementSql(QStringLiteral("Q_RelatorioSintetico")));
    quira::StatementParameters p = month;
    // The first part is agent 1: agent 2's parameters are not its.
    shared.setPart(0);
    p.p_codigo_representante = 2;
    EXPECT_FALSE(shared.open(q, p));
    EXPECT_EQ(shared.sharedRuns(), 0);
    // Agent 1 opens from the shared run once; a second opening runs the query again.
    p.p_codigo_representante = 1;
    EXPECT_TRUE(shared.open(q, p));
    EXPECT_FALSE(shared.open(q, p));
    // Another filter than the key: its own shared run.
    shared.setPart(1);
    p.p_codigo_representante = 2;
    EXPECT_TRUE(shared.open(q, p));
    p.codigo_cliente = 7;
    EXPECT_TRUE(shared.open(q, p));
    EXPECT_EQ(shared.sharedRuns(), 2);
    EXPECT_EQ(shared.servedOpenings(), 3);
}

// A part whose rows the server refuses (here agent 20: a division by zero) would fail the
// one shared run; each part then runs alone and only that part fails.
TEST_F(SplitQueriesTest, ARefusedSharedRunFailsOnlyThePartItBelongsTo)
{
    QStringList others;
    for (const QString& name : quira::statementParameterNames())
        if (name != QLatin1String("p_codigo_representante"))
            others << QStringLiteral("CAST(:%1 AS text) AS %1").arg(name);
    const QString sql = QStringLiteral("SELECT 100 / (p_codigo_representante - 20) AS quociente FROM (SELECT "
                                       "CAST(:p_codigo_representante AS numeric) AS p_codigo_representante, %1) p")
                            .arg(others.join(QStringLiteral(", ")));
    quira::StatementParameters p = monthParameters();
    quira::SplitQueries shared(quira::SplitParameter::Agent, {"10", "20"});
    const quira::SplitQueries::Scope sharing(shared);
    db::Query q;
    q.setSql(sql);

    shared.setPart(0);
    p.p_codigo_representante = 10;
    quira::openStatementQuery(q, p);
    EXPECT_EQ(q.field(0).asFloat(), -10);

    shared.setPart(1);
    p.p_codigo_representante = 20;
    EXPECT_THROW(quira::openStatementQuery(q, p), db::DatabaseError);
    EXPECT_EQ(shared.sharedRuns(), 0);
    EXPECT_EQ(shared.servedOpenings(), 0);
}

}  // namespace
