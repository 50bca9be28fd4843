// A comparison query equals its variant run twice, once per period, joined here by the
// variant's own row key: every key of either period appears once, each side's figures are
// that period's run (0 where the period has no row), and the tag says which side is missing.
//
// Runs on the comparison fixture of cases/comparison.test (lost, new, zero-base and
// returns-only rows, null keys) and on the demo data (a month against the month before, a
// month against the same month a year before in conversion mode, a week against the week
// before with the price tables listed, a half year against the one before).
#include <QHash>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include "case_file.h"
#include "db/database.h"
#include "db/query.h"
#include "statement/queries/statement_request.h"
#include "test_database.h"

namespace {

using querytest::Assignments;

// Pairs a comparison query with the plain query it must agree with. The key columns must be
// present under the same names in both, and together they must identify one row of the variant
// within a period.
struct Variant {
    const char* comparison;
    const char* variant;
    QStringList keys;
    QStringList figures;  // the variant's columns; the comparison's X and X_COMPARACAO
};

// Stays above kVariants, which copies these lists: objects at namespace scope in one file are
// initialized in the order they are written.
const QStringList kProductKeys = {"CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "CIFRA_CONVERSAO", "UNIDADE",
                                  "CODIGO_PAIS_EMPRESA", "MOEDA_NACIONAL", "CODIGO_INDICE", "NUMERO_TABELA"};
const QStringList kProductFigures = {"QUANTIDADE", "PESO", "VENDA_BRUTA", "VENDA_LIQUIDA", "CUSTO_TOTAL", "APURACAO"};

const Variant kVariants[] = {
    {"Q_ComparacaoSintetico", "Q_RelatorioSintetico", kProductKeys, kProductFigures},
    {"Q_ComparacaoSinteticoCliente", "Q_RelatorioSinteticoCliente",
     QStringList{"DESCRICAO_CLIENTE"} + kProductKeys, kProductFigures},
    {"Q_ComparacaoResumo", "Q_RelatorioSomenteResumo",
     {"SEQUENCIAL_LINHA", "DESCRICAO_LINHA", "CIFRA_CONVERSAO", "NUMERO_TABELA"},
     {"QUANTIDADE_LIQUIDA", "PESO_LIQUIDO", "TOTAL_VENDA_BRUTA", "TOTAL_VENDA_LIQUIDA"}},
};

// One pair of periods to check. The compare period's run is derived from current by swapping its
// dates and, if given, its quotation date; all other parameters are shared.
struct Scenario {
    const char* name;
    Assignments current;  // every parameter of the current period's run
    QString compareFrom;
    QString compareTo;
    QString compareQuotation;  // empty: the current period's quotation date
};

// One run's rows: key text -> the figures' texts.
using Rows = QHash<QString, QStringList>;

// Builds the text by which rows of separate runs are matched. A null becomes <null>, so it stays
// apart from an empty text, and the order of keys must be the same on both sides.
QString keyOf(db::Query& q, const QStringList& keys)
{
    QStringList parts;
    for (const QString& k : keys) {
        const db::Field& f = q.fieldByName(k);
        parts << (f.isNull() ? QStringLiteral("<null>") : f.asString());
    }
    return parts.join(QLatin1Char('|'));
}

// Runs the variant for one period and indexes its rows by key. The figures are stored in the order
// of v.figures, so checkScenario can read them by the same index.
Rows runVariant(const Variant& v, const Assignments& params)
{
    db::Query q;
    quira::openStatementRequest(q, {QString::fromLatin1(v.variant), params, {}});
    Rows rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList figures;
        for (const QString& f : v.figures)
            figures << q.fieldByName(f).asString();
        const QString key = keyOf(q, v.keys);
        // A repeated key would overwrite the earlier row in the hash, and the comparison would
        // then be checked against the last one only.
        EXPECT_FALSE(rows.contains(key)) << "the variant repeats a key: " << key.toStdString();
        rows.insert(key, figures);
    }
    return rows;
}

// Changes a copy of the list and leaves the caller's untouched. Names match without regard to
// case, and a name that is not in the list is not added.
Assignments replaced(Assignments params, const QString& name, const QString& value)
{
    for (auto& [n, v] : params)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            v = value;
    return params;
}

// Rows of the comparison counted by the periods that have their key: current only, compare only,
// or both.
struct Tags {
    int fresh = 0;
    int lost = 0;
    int both = 0;
};

// Runs the variant for each period, then the comparison once, and checks the two against each
// other in both directions: each comparison row must come from the variant runs, and each key of
// those runs must appear in the comparison. Returns the counts so that the tests can tell whether
// the kinds of rows they rely on occurred at all.
Tags checkScenario(const Variant& v, const Scenario& s)
{
    SCOPED_TRACE(std::string(v.comparison) + ", " + s.name);
    Tags tags;
    const Rows current = runVariant(v, s.current);
    Assignments previous = replaced(replaced(s.current, "p_data_inicial", s.compareFrom), "p_data_final", s.compareTo);
    // This only takes effect when the current parameters already hold data_cotacao, as the
    // scenarios with a second quotation date do.
    if (!s.compareQuotation.isEmpty())
        previous = replaced(previous, "data_cotacao", s.compareQuotation);
    const Rows compare = runVariant(v, previous);

    // The comparison gets the current period under the usual names and the other period under
    // names ending in _comparacao. Without a second quotation date none is passed, matching the
    // previous run above, which then keeps the current one.
    Assignments params = s.current;
    params << qMakePair(QStringLiteral("p_data_inicial_comparacao"), s.compareFrom)
           << qMakePair(QStringLiteral("p_data_final_comparacao"), s.compareTo);
    if (!s.compareQuotation.isEmpty())
        params << qMakePair(QStringLiteral("data_cotacao_comparacao"), s.compareQuotation);
    db::Query q;
    quira::openStatementRequest(q, {QString::fromLatin1(v.comparison), params, {}});

    QSet<QString> seen;
    for (q.first(); !q.eof(); q.next()) {
        const QString key = keyOf(q, v.keys);
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(seen.contains(key)) << "a key twice";
        seen.insert(key);
        const bool inCurrent = current.contains(key);
        const bool inCompare = compare.contains(key);
        EXPECT_TRUE(inCurrent || inCompare) << "a key of neither period";
        const QString tag = q.fieldByName(QStringLiteral("SITUACAO")).asString();
        // The tag is judged from the variant runs, not from the figures: a key only in the current
        // run must say NOVO, one only in the compare run PERDIDO, and one in both must have an
        // empty tag.
        EXPECT_EQ(tag, !inCompare ? QStringLiteral("NOVO") : !inCurrent ? QStringLiteral("PERDIDO") : QString());
        // The booleans add as 0 or 1, so a key found only in the current run raises fresh alone.
        tags.fresh += !inCompare;
        tags.lost += !inCurrent;
        tags.both += inCurrent && inCompare;
        for (int i = 0; i < v.figures.size(); ++i) {
            const QString& name = v.figures[i];
            const QString a = q.fieldByName(name).asString();
            const QString c = q.fieldByName(name + QStringLiteral("_COMPARACAO")).asString();
            // The variant's figure is the expected side. Numbers compare by value, so the 0 for an
            // absent row also accepts 0.00. The test of inCurrent also guards the lookup, as an
            // absent key would give an empty list with no element i.
            EXPECT_TRUE(querytest::fieldMatches(inCurrent ? current[key][i] : QStringLiteral("0"), a))
                << name.toStdString() << ": " << a.toStdString();
            EXPECT_TRUE(querytest::fieldMatches(inCompare ? compare[key][i] : QStringLiteral("0"), c))
                << name.toStdString() << "_COMPARACAO: " << c.toStdString();
        }
    }
    // The loop above notices surplus or wrong rows only; this one finds the rows the comparison
    // left out. Keys of both periods are merely looked up twice.
    for (const QString& key : current.keys() + compare.keys())
        EXPECT_TRUE(seen.contains(key)) << "missing key " << key.toStdString();
    return tags;
}

void openDatabase(db::Database& database, const QString& conninfo)
{
    database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
    database.open();
}

// Takes only the fixture SQL from comparison.test and runs it after masters.sql, the order the
// case files are written for. The cases in that file are not run here.
TEST(ComparisonQueries, EqualTheVariantRunOncePerPeriodOnTheFixture)
{
    const QString casesDir = QStringLiteral(QUIRA_QUERY_CASES_DIR);
    const querytest::CaseFile file = querytest::readCaseFile(casesDir + QStringLiteral("/comparison.test"));
    const QString conninfo = testsupport::scratchDatabase();
    testsupport::runSqlFile(conninfo, casesDir + QStringLiteral("/masters.sql"));
    testsupport::execSql(conninfo, file.fixture);
    db::Database database;
    openDatabase(database, conninfo);

    const Assignments march = {{"codigo_almoxarifado", "1"}, {"codigo_moeda", "1"},
                               {"p_data_inicial", "2024-03-01"}, {"p_data_final", "2024-03-31"}};
    // Parameters that march already holds are changed with replaced and new ones are appended, so
    // that no name occurs twice in a list.
    const Scenario scenarios[] = {
        {"March against February", march, "2024-02-01", "2024-02-29", {}},
        {"a customer", march + Assignments{{"codigo_cliente", "200"}}, "2024-02-01", "2024-02-29", {}},
        {"price tables listed", march + Assignments{{"lista_tabela_preco", "1"}}, "2024-02-01", "2024-02-29", {}},
        {"conversion, a quotation date per period",
         march + Assignments{{"filtra_moeda", "0"}, {"data_cotacao", "2024-03-31"}}, "2024-02-01", "2024-02-29",
         "2024-01-16"},
        {"conversion at a fixed value",
         replaced(march, "codigo_moeda", "2") + Assignments{{"filtra_moeda", "0"}, {"valor_cotacao", "4"}},
         "2024-02-01", "2024-02-29", {}},
        {"a compare period without data", march, "2023-03-01", "2023-03-31", {}},
        {"April against February",
         replaced(replaced(march, "p_data_inicial", "2024-04-01"), "p_data_final", "2024-04-30"), "2024-02-01",
         "2024-02-29", {}},
    };
    for (const Variant& v : kVariants) {
        // Summed over the scenarios, because a single one may lack a kind of row: with an empty
        // compare period every row is new, and lost and both stay 0.
        Tags total;
        for (const Scenario& s : scenarios) {
            const Tags t = checkScenario(v, s);
            total.fresh += t.fresh;
            total.lost += t.lost;
            total.both += t.both;
        }
        // The fixture reaches every kind of row in every variant.
        EXPECT_GT(total.fresh, 0) << v.comparison;
        EXPECT_GT(total.lost, 0) << v.comparison;
        EXPECT_GT(total.both, 0) << v.comparison;
    }
}

// Repeats the check on a larger generated data set, loaded into a scratch database by the
// project's own script.
TEST(ComparisonQueries, EqualTheVariantRunOncePerPeriodOnTheDemoData)
{
    const QString conninfo = testsupport::scratchDatabase();
    QProcess load;
    load.start(testsupport::sourceRoot() + QStringLiteral("/scripts/load-demo-data"),
               {QStringLiteral("--conninfo"), conninfo, QStringLiteral("--items"), QStringLiteral("3000")});
    // Waits up to five minutes. The fatal assertions end the test here, so a load that failed or
    // did not finish is not mistaken for wrong query results.
    ASSERT_TRUE(load.waitForFinished(300000));
    ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
    db::Database database;
    openDatabase(database, conninfo);

    // Holds no dates, so each scenario appends its own period.
    const Assignments base = {{"codigo_almoxarifado", "1"}, {"codigo_moeda", "1"}};
    const Scenario scenarios[] = {
        {"a month against the month before",
         base + Assignments{{"p_data_inicial", "2026-03-01"}, {"p_data_final", "2026-03-31"}}, "2026-02-01",
         "2026-02-28", {}},
        {"a month against the same month a year before, converted",
         base + Assignments{{"p_data_inicial", "2026-09-01"}, {"p_data_final", "2026-09-30"},
                            {"filtra_moeda", "0"}, {"data_cotacao", "2026-09-30"}},
         "2025-09-01", "2025-09-30", "2025-09-30"},
        {"a week against the week before, price tables listed",
         base + Assignments{{"p_data_inicial", "2026-03-09"}, {"p_data_final", "2026-03-15"},
                            {"lista_tabela_preco", "1"}},
         "2026-03-02", "2026-03-08", {}},
        {"a half year against the one before",
         base + Assignments{{"p_data_inicial", "2026-01-01"}, {"p_data_final", "2026-06-30"}}, "2025-07-01",
         "2025-12-31", {}},
    };
    for (const Variant& v : kVariants) {
        // Only rows with both periods are required here, since they alone set two real figures
        // side by side; without one the scenarios would check nothing but zeros on one side. New
        // and lost rows are demanded by the fixture test.
        int both = 0;
        for (const Scenario& s : scenarios)
            both += checkScenario(v, s).both;
        EXPECT_GT(both, 0) << v.comparison << ": no key in both periods";
    }
}

}  // namespace
