// The planner's estimates that decide a statement query's plan, on the demo data: a lookup
// keyed by the period's invoices must be sized at about one row per invoice, whatever the
// period's length, or past some length the planner joins it by a nested loop over the whole
// result.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/query.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_sql.h"
#include "demo_data.h"
#include "test_database.h"

namespace {

class StatementPlansTest : public testsupport::DemoDatabaseTest<20000> {};

// Every plan node below `node` (itself included), depth first.
void collectNodes(const QJsonObject& node, QList<QJsonObject>& out)
{
    out << node;
    for (const QJsonValue& child : node.value(QStringLiteral("Plans")).toArray())
        collectNodes(child.toObject(), out);
}

bool groupsByInvoiceOnly(const QJsonObject& node)
{
    const QJsonArray keys = node.value(QStringLiteral("Group Key")).toArray();
    return keys.size() == 1 && keys.first().toString().endsWith(QLatin1String("sequencial_nota_saida"));
}

TEST_F(StatementPlansTest, LookupsByInvoiceAreSizedByThePeriodsInvoices)
{
    struct Period {
        const char* from;
        const char* to;
    };
    const Period periods[] = {{"2026-01-01", "2026-01-31"}, {"2026-01-01", "2026-12-31"}, {"2025-07-01", "2027-06-30"}};
    // The queries that read the invoice term.
    const char* const queries[] = {"Q_Relatorio", "Q_RelatorioSintetico", "Q_RelatorioSinteticoCliente"};
    for (const Period& period : periods) {
        db::Query count;
        count.setSql(QStringLiteral("SELECT count(DISTINCT sequencial_nota_saida) FROM quira_ven.v_relacao_faturamento "
                                    "WHERE data_faturamento >= DATE '%1' AND data_faturamento < DATE '%2' + 1")
                         .arg(QLatin1String(period.from), QLatin1String(period.to)));
        count.open();
        const double invoices = count.field(0).asFloat();
        ASSERT_GT(invoices, 100) << period.from;

        quira::StatementParameters parameters;
        parameters.codigo_almoxarifado = 1;
        parameters.codigo_moeda = 1;
        parameters.p_data_inicial = QDateTime(QDate::fromString(QLatin1String(period.from), Qt::ISODate), QTime());
        parameters.p_data_final = QDateTime(QDate::fromString(QLatin1String(period.to), Qt::ISODate), QTime());
        for (const char* name : queries) {
            SCOPED_TRACE(std::string(name) + " " + period.from + " .. " + period.to);
            db::Query explain;
            explain.setSql(QStringList{QStringLiteral("EXPLAIN (FORMAT JSON)")} + quira::statementSql(QLatin1String(name)));
            quira::bindStatementParameters(explain, parameters);
            explain.open();
            const QString planText = explain.field(0).asString();
            QList<QJsonObject> nodes;
            collectNodes(QJsonDocument::fromJson(planText.toUtf8()).array().first().toObject().value(QStringLiteral("Plan")).toObject(),
                         nodes);
            int lookups = 0;
            for (const QJsonObject& node : nodes) {
                if (groupsByInvoiceOnly(node)) {
                    ++lookups;
                    // A grouping's estimate is rough: half is a wide margin (keys handed over as an
                    // array were sized at a few rows).
                    EXPECT_GE(node.value(QStringLiteral("Plan Rows")).toDouble(), invoices / 2) << planText.toStdString();
                }
                EXPECT_FALSE(node.value(QStringLiteral("Join Filter")).toString().contains(QLatin1String("sequencial_nota_saida")))
                    << planText.toStdString();
            }
            EXPECT_GT(lookups, 0) << "no grouping by invoice: the query no longer reads the invoice term this way";
        }
    }
}

}  // namespace
