// The demo loader: loads a small set into a catalogue database, gives the same rows for the
// same size, refuses to mix with existing rows unless told to replace them, keeps every
// foreign key, and covers every kind of row the statement meets.
#include "pg_connection.h"
#include "test_database.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::PgConnection;

namespace {

// exitCode is the script's own code, or -1 when it crashed or did not finish, so a test for
// non-zero covers these cases too. errors holds what it wrote to standard error.
struct LoadResult {
    int exitCode;
    QString errors;
};

LoadResult loadDemo(const QString& conninfo, int items, bool replace = false)
{
    QStringList args{"--conninfo", conninfo, "--items", QString::number(items)};
    if (replace)
        args << "--replace";
    QProcess p;
    p.start(testsupport::sourceRoot() + "/scripts/load-demo-data", args);
    // False after five minutes, and also when the script could not be started. Leaving the
    // function then destroys the QProcess, which kills a script that is still running.
    if (!p.waitForFinished(300000))
        return {-1, "timed out"};
    // Qt defines exitCode() only for a normal exit, so a crash is mapped to -1 and cannot pass for
    // success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// One digest over the billing rows, the orders, the titles and the masters they point to.
std::string checksum(PgConnection& c)
{
    // Whole rows are turned into text, so a change in any column, generated keys included, changes
    // the digest. Sorting by that text removes the influence of storage order, and UNION ALL keeps
    // duplicates, so a row loaded twice shows. With no rows at all md5 gives NULL and there is no
    // value to dereference, so call it on loaded data only.
    return *c.value(
        "SELECT md5(string_agg(x, '|' ORDER BY x)) FROM ("
        "  SELECT v::text AS x FROM quira_ven.v_relacao_faturamento v"
        "  UNION ALL SELECT t::text FROM quira_fin.titulo_receber t"
        "  UNION ALL SELECT r::text FROM quira_fin.relacionamento_titulo_receber r"
        "  UNION ALL SELECT p::text FROM quira_ven.pedido p"
        "  UNION ALL SELECT i::text FROM quira_ven.item_pedido i"
        "  UNION ALL SELECT c::text FROM quira_fin.cliente c"
        "  UNION ALL SELECT q::text FROM quira_fin.cotacao_indice q"
        "  UNION ALL SELECT m::text FROM quira_mat.custo_medio m) s");
}

// The set is loaded once and shared by the tests of this fixture, which saves a load per test. A
// test must therefore leave the same rows behind, as the one that reloads with --replace does by
// loading the same size.
class DemoData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        conninfo_ = new QString(testsupport::scratchDatabase());
        const LoadResult r = loadDemo(*conninfo_, 2000);
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete conninfo_;
        conninfo_ = nullptr;
    }
    // A pointer, filled when the suite starts and freed when it ends, so no database is made while
    // static objects are being constructed.
    static QString* conninfo_;
};
QString* DemoData::conninfo_ = nullptr;

TEST_F(DemoData, SameSizeGivesTheSameRowsAndExistingRowsAreKeptUnlessReplaced)
{
    PgConnection c(*conninfo_);
    // The size counts billing rows: --items 2000 must give exactly 2000 rows in the view.
    EXPECT_EQ(c.value("SELECT count(*) FROM quira_ven.v_relacao_faturamento"), "2000");
    const std::string first = checksum(c);

    // A second load without --replace must fail, name the option in its message and leave the
    // digest as it was, so a refusal halfway through the load would be caught.
    const LoadResult again = loadDemo(*conninfo_, 2000);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.errors.contains("--replace")) << again.errors.toStdString();
    EXPECT_EQ(checksum(c), first);

    // The same digest after a replace means that keys start again from the same values and that
    // nothing comes from the clock or an unseeded random source.
    const LoadResult replaced = loadDemo(*conninfo_, 2000, true);
    ASSERT_EQ(replaced.exitCode, 0) << replaced.errors.toStdString();
    EXPECT_EQ(checksum(c), first);

    // A fresh database gets the same rows.
    const QString other = testsupport::scratchDatabase();
    ASSERT_EQ(loadDemo(other, 2000).exitCode, 0);
    PgConnection o(other);
    EXPECT_EQ(checksum(o), first);
}

TEST(DemoLoader, RejectsABadItemCountAndLoadsNothing)
{
    // The database has no demo rows yet, so a refusal here cannot come from the check for existing
    // rows.
    const QString db = testsupport::scratchDatabase();
    for (int items : {-5, -1}) {
        SCOPED_TRACE(items);
        EXPECT_NE(loadDemo(db, items).exitCode, 0);
    }
    PgConnection c(db);
    // Companies stand for the master data: a loader that checked the count only after writing them
    // would leave rows here.
    EXPECT_EQ(c.value("SELECT count(*) FROM quira_fis.empresa"), "0");
}

TEST_F(DemoData, EveryForeignKeyHoldsAlthoughTheLoaderSkipsItsChecks)
{
    // Rows loaded with the checks off can break a constraint that the catalogue still shows as
    // valid, so the orphans are counted directly. For each constraint query_to_xml runs a count
    // built by format() and xpath takes the number out, giving lines of the form table.column ->
    // parent: 0. NULL references are left out because SQL lets them point to nothing.
    PgConnection c(*conninfo_);
    // One orphan count per single-column foreign key of the business schemas.
    const auto orphans = c.column(R"(
        SELECT format('%s.%s -> %s: %s', con.conrelid::regclass, a.attname, con.confrelid::regclass,
                      (xpath('//n/text()', query_to_xml(format(
                         'SELECT count(*) AS n FROM %s c WHERE c.%I IS NOT NULL AND NOT EXISTS '
                         '(SELECT 1 FROM %s p WHERE p.%I = c.%I)',
                         con.conrelid::regclass, a.attname, con.confrelid::regclass, fa.attname, a.attname),
                       false, false, '')))[1]::text)
        FROM pg_constraint con
        JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = con.conkey[1]
        JOIN pg_attribute fa ON fa.attrelid = con.confrelid AND fa.attnum = con.confkey[1]
        WHERE con.contype = 'f' AND cardinality(con.conkey) = 1
          AND con.connamespace::regnamespace::text IN ('quira', 'quira_fis', 'quira_fin', 'quira_ven', 'quira_mat')
        ORDER BY 1)");
    // Guards against an empty success: if the query found no constraints, the loop below would
    // check nothing and pass.
    ASSERT_GT(orphans.size(), 20u);
    for (const auto& line : orphans) {
        SCOPED_TRACE(*line);
        // Takes the text after the last colon and blank, so a line ending in ": 0" yields 0 and
        // anything else is a count of orphans.
        EXPECT_EQ(line->substr(line->rfind(": ") + 2), "0");
    }
}

TEST_F(DemoData, CoversEveryKindOfRowTheStatementMeets)
{
    struct Case {
        const char* name;
        const char* where;  // over quira_ven.v_relacao_faturamento, or a full query
    };
    // Each condition must match at least one billing row, so that tests on this data really meet
    // the case. A new kind of row handled by the statement needs an entry here and rows in the
    // loader.
    const Case cases[] = {
        {"sales", "operacao_categoria = 'V' AND situacao_nota = 'N'"},
        {"transfers", "operacao_categoria = 'R'"},
        {"returns with a weight-break reason",
         "operacao_categoria = 'D' AND codigo_motivo_devolucao_venda IN "
         "(SELECT codigo_motivo_devolucao_venda FROM quira_ven.motivo_devolucao_venda WHERE quebra_peso = 1)"},
        {"returns with a plain reason",
         "operacao_categoria = 'D' AND codigo_motivo_devolucao_venda IN "
         "(SELECT codigo_motivo_devolucao_venda FROM quira_ven.motivo_devolucao_venda WHERE quebra_peso = 0)"},
        {"returns without a reason", "operacao_categoria = 'D' AND codigo_motivo_devolucao_venda IS NULL"},
        {"returns with a null quantity and no weight",
         "operacao_categoria = 'D' AND quantidade_devolvida IS NULL AND peso_devolvido = 0"},
        {"returns with a null commission", "operacao_categoria = 'D' AND comissao IS NULL"},
        {"bonus deliveries", "operacao_categoria = 'B'"},
        {"bonus without order", "operacao_categoria = 'B' AND sequencial_pedido IS NULL"},
        {"bonus without customer", "operacao_categoria = 'B' AND codigo_cliente IS NULL"},
        {"complement invoices with zero quantity",
         "categoria_saida IN (SELECT sequencial_categoria_pedido FROM quira_ven.categoria_pedido "
         "WHERE nota_complemento = 1) AND coalesce(quantidade_unitaria, 0) = 0 AND coalesce(quantidade_peso, 0) = 0"},
        {"cancelled sales", "operacao_categoria = 'V' AND situacao_nota = 'C'"},
        {"returned sales", "operacao_categoria = 'V' AND situacao_nota = 'R'"},
        {"every company", "codigo_empresa = 4"},
        {"national currency", "codigo_indice = 1"},
        {"dollars", "codigo_indice = 2"},
        {"guaranies", "codigo_indice = 3"},
        {"products by weight", "codigo_unidade_medida = 'KG'"},
        {"products by unit", "codigo_unidade_medida IN ('UN', 'CX')"},
        {"products without unit", "codigo_unidade_medida IS NULL"},
        {"products without a line", "codigo_produto IS NOT NULL AND sequencial_linha IS NULL"},
        {"branch customers", "cgc_matriz_cliente IN (SELECT cgc_matriz FROM quira_fin.cliente "
                             "WHERE cgc <> cgc_matriz)"},
        {"cancelled price table", "sequencial_tabela_preco IN (SELECT sequencial_tabela_preco "
                                  "FROM quira_ven.tabela_preco WHERE cancelado = 1)"},
        {"no agent", "codigo_representante IS NULL"},
        {"billed at 23:59:59", "data_faturamento::time = time '23:59:59'"},
        {"around December 2026", "data_faturamento >= timestamp '2026-11-01' AND data_faturamento < timestamp '2027-02-01'"},
        {"sales with receivable titles", "sequencial_nota_saida IN (SELECT sequencial_nota_saida "
                                         "FROM quira_fin.relacionamento_titulo_receber)"},
        {"average cost found", "quira_mat.custo_medio_composto(sequencial_produto, data_faturamento, "
                               "codigo_empresa, 1, quantidade_peso) > 0"},
    };
    PgConnection c(*conninfo_);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NE(c.value(std::string("SELECT count(*) FROM quira_ven.v_relacao_faturamento WHERE ") + k.where), "0");
    }

    // Same struct, but where now holds a complete query that runs as it stands. The doubled
    // backslash reaches the server as \x, the prefix of bytea in hex form. The quotations entry
    // compares with a fixed date, not the clock, so the result does not depend on the day of the
    // run.
    const Case masters[] = {
        {"companies with a PNG logo",
         "SELECT count(*) FROM quira_fis.empresa WHERE substring(logotipo FROM 1 FOR 8) = '\\x89504e470d0a1a0a'::bytea"},
        {"a company without logo", "SELECT count(*) FROM quira_fis.empresa WHERE logotipo IS NULL"},
        {"head offices with branches", "SELECT count(*) FROM quira_fin.cliente m WHERE m.cgc = m.cgc_matriz AND EXISTS "
                                       "(SELECT 1 FROM quira_fin.cliente f WHERE f.cgc_matriz = m.cgc AND f.cgc <> f.cgc_matriz)"},
        {"inactive warehouse", "SELECT count(*) FROM quira_mat.almoxarifado WHERE ativo = 0"},
        {"inactive order category", "SELECT count(*) FROM quira_ven.categoria_pedido WHERE ativa = 0"},
        {"titles with terms", "SELECT count(*) FROM quira_fin.titulo_receber WHERE data_vencimento_original > data_emissao"},
        {"a currency nobody bills in", "SELECT count(*) FROM quira_fin.indice i WHERE NOT EXISTS "
                                       "(SELECT 1 FROM quira_ven.nota_saida n WHERE n.codigo_indice = i.codigo_indice)"},
        {"quotations today", "SELECT count(*) FROM quira_fin.cotacao_indice WHERE data = date '2026-12-15'"},
        {"regions", "SELECT count(*) FROM quira_fin.regiao_venda"},
        {"customer types", "SELECT count(*) FROM quira_fin.tipo_cliente"},
        {"permitted companies", "SELECT count(*) FROM quira.empresas_permitidas"},
        {"order items", "SELECT count(*) FROM quira_ven.item_pedido"},
    };
    for (const Case& k : masters) {
        SCOPED_TRACE(k.name);
        EXPECT_NE(c.value(k.where), "0");
    }
}

TEST_F(DemoData, CompanyLogosArePicturesAReportCanDraw)
{
    PgConnection c(*conninfo_);
    // The bytes travel as hex text and are turned back with fromHex below. Companies without a
    // logo are left out, as there would be no text to decode.
    const auto logos = c.column("SELECT encode(logotipo, 'hex') FROM quira_fis.empresa "
                                "WHERE logotipo IS NOT NULL ORDER BY codigo_empresa");
    ASSERT_EQ(logos.size(), 3u);
    for (const auto& hex : logos) {
        QImage image;
        // Decodes the whole picture with the format fixed to PNG, so a valid signature followed by
        // damaged data fails here although the signature check in the test above accepts it.
        ASSERT_TRUE(image.loadFromData(QByteArray::fromHex(QByteArray::fromStdString(*hex)), "PNG"));
        EXPECT_EQ(image.size(), QSize(180, 60));
    }
}

}  // namespace
