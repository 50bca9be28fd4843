// statement-print on a hot standby. The test starts a primary and its streaming standby of
// its own (scripts/pg-throwaway start --standby), loads the demo rows on the primary and
// waits until the standby has replayed them. Then every variant, with and without lists,
// writes the same CSV from either server, and so does every statement query with its lists; every format works on the standby; and neither
// server wrote anything: the standby refuses writes, the primary's sessions are read-only
// and its transaction counter stands still (the pair runs no autovacuum).
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "pg_connection.h"
#include "test_database.h"

namespace {

QString script(const char* name) { return testsupport::sourceRoot() + QStringLiteral("/scripts/") + name; }

struct Outcome {
    int status = -1;
    QString err;
};

Outcome runProgram(const QString& program, const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(600000))
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// The primary and its standby, stopped and removed with this object.
struct Pair {
    QString dir;
    QString primary;
    QString standby;

    ~Pair()
    {
        if (!dir.isEmpty())
            QProcess::execute(script("pg-throwaway"), {"stop", dir});
    }
};

// One statement query's value on a conninfo, as text.
QString value(const QString& conninfo, const char* sql)
{
    testsupport::PgConnection c(conninfo);
    return QString::fromStdString(c.value(sql).value_or("(null)"));
}

class Standby : public ::testing::Test {
protected:
    // A failure here must fail every test: gtest would report the suite's own assertion as
    // skipped tests, and ctest counts a skip as a pass.
    static void SetUpTestSuite() { setUpFailure = startPair(); }

    static std::string startPair()
    {
        pair = std::make_unique<Pair>();
        QProcess p;
        p.start(script("pg-throwaway"), {"start", "--standby"});
        if (!p.waitForFinished(300000))
            return "pg-throwaway start --standby did not finish";
        if (p.exitCode() != 0)
            return "pg-throwaway start --standby: " + p.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
        if (lines.size() != 3)
            return "pg-throwaway start --standby printed: " + lines.join('\n').toStdString();
        pair->dir = lines[0].trimmed();
        pair->primary = lines[1].trimmed();
        pair->standby = lines[2].trimmed();

        // Rows loaded after the standby started reach it by streaming, not by the base backup.
        const Outcome load = runProgram(script("load-demo-data"), {"--conninfo", pair->primary, "--items", "3000"});
        if (load.status != 0)
            return "load-demo-data: " + load.err.toStdString();
        const Outcome caughtUp = runProgram(script("pg-throwaway"), {"catch-up", pair->dir});
        if (caughtUp.status != 0)
            return "pg-throwaway catch-up: " + caughtUp.err.toStdString();
        return {};
    }
    static void TearDownTestSuite() { pair.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(setUpFailure.empty()) << setUpFailure;
        ASSERT_TRUE(pair && !pair->standby.isEmpty()) << "no standby";
        ASSERT_TRUE(dir.isValid());
    }

    // statement-print on `conninfo`, its sessions read-only; the file's bytes.
    QByteArray print(const QString& conninfo, const QStringList& args, const QString& format)
    {
        const QString file = dir.filePath(QStringLiteral("out%1.%2").arg(++files).arg(format));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c default_transaction_read_only=on"));
        const Outcome o = runProgram(QStringLiteral(STATEMENT_PRINT),
                                     QStringList{"--conninfo", conninfo, "--" + format, file} + args, env);
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // statement-query's CSV on `conninfo`, its session read-only.
    static QByteArray queryCsv(const QString& conninfo, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c default_transaction_read_only=on"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(STATEMENT_QUERY), QStringList{"--conninfo", conninfo} + args);
        EXPECT_TRUE(p.waitForFinished(600000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    static std::unique_ptr<Pair> pair;
    static std::string setUpFailure;
    QTemporaryDir dir;
    int files = 0;
};
std::unique_ptr<Pair> Standby::pair;
std::string Standby::setUpFailure;

TEST_F(Standby, EveryVariantAndQueryGivesTheSameCsvOnBothAndNothingIsWritten)
{
    EXPECT_EQ(value(pair->standby, "SELECT pg_is_in_recovery()"), "t");
    EXPECT_EQ(value(pair->primary, "SELECT count(*) FROM pg_stat_replication WHERE state = 'streaming'"), "1");
    EXPECT_EQ(value(pair->standby, "SELECT count(*) FROM quira_ven.item_nota_saida"), "3000");

    const QString xidBefore = value(pair->primary, "SELECT pg_snapshot_xmax(pg_current_snapshot())");
    const QStringList month = {"--from", "2026-03-01", "--to", "2026-03-31", "--warehouse", "1"};
    const QStringList lists = {"--companies", "1,3", "--lines", "01,02,05", "--price-tables", "1,2,5"};
    struct Case {
        const char* name;
        QStringList args;
    } cases[] = {
        {"synthetic", {"--variant", "sintetico"}},
        {"synthetic with lists", QStringList{"--variant", "sintetico"} + lists},
        {"by customer", {"--variant", "sintetico-cliente"}},
        {"by customer with lists", QStringList{"--variant", "sintetico-cliente"} + lists},
        {"analytic", {"--variant", "analitico"}},
        {"analytic with lists, converted", QStringList{"--variant", "analitico", "--convert-to", "2",
                                                       "--quotation-date", "2026-03-15"} + lists},
        {"summary", {"--variant", "resumo"}},
        {"summary with lists", QStringList{"--variant", "resumo"} + lists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray onPrimary = print(pair->primary, month + c.args, "csv");
        const QByteArray onStandby = print(pair->standby, month + c.args, "csv");
        EXPECT_GT(onPrimary.count('\n'), 1) << "no rows";
        EXPECT_EQ(onStandby, onPrimary);
    }
    // Every statement query through statement-query, its three lists bound.
    const QStringList params = {"--param", "codigo_almoxarifado=1", "--param", "codigo_moeda=1",
                                "--param", "p_data_inicial=2026-03-01", "--param", "p_data_final=2026-03-31",
                                "--param", "empresa=1", "--list", "2=1,3", "--param", "sequencial_linha=1",
                                "--list", "5=1,2,5", "--param", "tabelapreco=1", "--list", "4=1,2,5"};
    for (const char* query : {"Q_Relatorio", "Q_RelatorioSintetico", "Q_RelatorioSinteticoCliente", "Q_Devolucoes",
                              "Q_DevolucaoSintetico", "Q_DevolucaoSinteticoCliente", "Q_Total",
                              "Q_ResumoFaturamento", "Q_RelatorioSomenteResumo"}) {
        SCOPED_TRACE(query);
        const QStringList args = QStringList{"--query", query} + params;
        const QByteArray onPrimary = queryCsv(pair->primary, args);
        EXPECT_GT(onPrimary.count('\n'), 1) << "no rows";
        EXPECT_EQ(queryCsv(pair->standby, args), onPrimary);
    }

    EXPECT_EQ(value(pair->primary, "SELECT pg_snapshot_xmax(pg_current_snapshot())"), xidBefore);
    EXPECT_EQ(value(pair->primary, "SELECT (SELECT count(*) FROM quira_priv.clausula_in) + "
                                   "(SELECT count(*) FROM quira_priv.quira_session)"),
              "0");
}

TEST_F(Standby, EveryFormatIsWrittenFromTheStandby)
{
    const QStringList args = {"--from", "2026-03-01", "--to", "2026-03-31", "--warehouse", "1",
                              "--variant", "sintetico-cliente", "--companies", "1,2", "--lines", "01,03"};
    EXPECT_TRUE(print(pair->standby, args, "pdf").startsWith("%PDF-"));
    EXPECT_TRUE(print(pair->standby, args, "xlsx").startsWith("PK"));
    EXPECT_TRUE(print(pair->standby, args, "csv").startsWith("DESCRICAO_CLIENTE,"));
}

// A standby's data is as old as its last replayed transaction: no commit has come since the
// catch-up, so the standby lags by the time since then (more than nothing, less than a day),
// while a primary never lags.
TEST_F(Standby, MaxLagRefusesAStandbyFurtherBehind)
{
    const QStringList args = {"--from", "2026-03-01", "--to", "2026-03-31", "--warehouse", "1"};
    const QString refused = dir.filePath(QStringLiteral("refused.pdf"));
    const Outcome o = runProgram(QStringLiteral(STATEMENT_PRINT),
                                 QStringList{"--conninfo", pair->standby, "--pdf", refused, "--max-lag", "0"} + args);
    EXPECT_EQ(o.status, 4);
    EXPECT_TRUE(o.err.contains(QRegularExpression(QStringLiteral(
        "^statement-print: the standby's data is \\d+ s old \\(last replayed transaction \\d{4}-\\d\\d-\\d\\dT[^)]+Z\\), "
        "more than --max-lag 0 allows: nothing written\n$"))))
        << o.err.toStdString();
    EXPECT_FALSE(QFile::exists(refused));

    const QString replayed = value(pair->standby, "SELECT to_char(pg_last_xact_replay_timestamp() AT TIME ZONE 'UTC', "
                                                  "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
    const QByteArray pdf = print(pair->standby, args + QStringList{"--max-lag", "86400"}, "pdf");
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const auto infoText = [](const QString& text) {
        QByteArray hex("<FEFF");
        for (const QChar c : text)
            hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return hex + '>';
    };
    EXPECT_TRUE(pdf.contains("/QuiraDataAsOf " + infoText(replayed))) << replayed.toStdString();
    EXPECT_TRUE(pdf.contains("/QuiraDataSource " + infoText("standby")));
    EXPECT_TRUE(print(pair->primary, args + QStringList{"--max-lag", "0"}, "pdf").startsWith("%PDF-"));
}

}  // namespace
