// The server catalogue installs on an empty database, installs again over itself, and has
// every object, column and signature the plug-in relies on.
#include "pg_connection.h"
#include "test_database.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::PgConnection;

namespace {

QString installScript() { return testsupport::sourceRoot() + "/sql/server/install.sql"; }

// An empty database (not a clone of the catalogue), dropped when the test ends.
class EmptyDatabase {
public:
    // The process id keeps test binaries running side by side apart, but the name is the same
    // throughout one process, so only one EmptyDatabase may live at a time: a second would drop
    // the first.
    EmptyDatabase() : name_(QStringLiteral("t_empty_%1").arg(getpid()))
    {
        // Clears what a killed run with the same process id may have left. DROP and CREATE go in
        // separate calls because PostgreSQL refuses either inside a transaction block, and
        // statements sent together share one.
        testsupport::execSql(testsupport::adminConninfo(), "DROP DATABASE IF EXISTS " + name_);
        // template0 holds only what PostgreSQL itself ships, so objects someone added to template1
        // cannot hide a gap in the install script.
        testsupport::execSql(testsupport::adminConninfo(), "CREATE DATABASE " + name_ + " TEMPLATE template0");
    }
    ~EmptyDatabase()
    {
        // An exception leaving a destructor would end the whole test program, so a failed drop is
        // swallowed; the worst result is a leftover database. FORCE ends sessions still connected,
        // which would otherwise make the drop fail.
        try {
            testsupport::execSql(testsupport::adminConninfo(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (...) {
        }
    }
    QString conninfo() const
    {
        // Works on a copy, since replace() changes the string in place. The admin conninfo has to
        // contain exactly dbname=postgres; host, user and the other settings carry over unchanged.
        QString admin = testsupport::adminConninfo();
        return admin.replace("dbname=postgres", "dbname=" + name_);
    }

private:
    QString name_;
};

// psql -f install.sql from another folder, with extra psql arguments.
void install(const QString& conninfo, const QStringList& extra = {})
{
    // Running from the temp folder proves that the script finds what it needs without depending on
    // the current directory. The arguments go to psql as a list with no shell between, so blanks
    // and quotes in them arrive as written.
    QProcess p;
    p.setWorkingDirectory(QDir::tempPath());
    // -X skips the user's own psqlrc, which could change the outcome. Without ON_ERROR_STOP psql
    // carries on after a failed statement and still exits with 0, so the exit code check below
    // would prove nothing.
    p.start("psql", QStringList{"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", conninfo} + extra +
                        QStringList{"-f", installScript()});
    // Waits up to five minutes. A failed ASSERT returns from this helper only, so the calling test
    // goes on to its next statement with the failure already recorded.
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(Catalogue, InstallsOnEmptyDatabaseAndAgainOverItself)
{
    EmptyDatabase db;
    install(db.conninfo());
    {
        // The inner block closes this connection before the second install, so no open session of
        // the test can stand in the way of its changes.
        PgConnection c(db.conninfo());
        // One added row and one changed setting: an install that recreated the tables or wrote its
        // defaults again would lose one or the other.
        c.exec("INSERT INTO quira_fin.indice VALUES (7, 'X', 'kept across installs')");
        c.exec("UPDATE quira.config_quira SET moeda_nacional = 7");
    }
    install(db.conninfo());
    PgConnection c(db.conninfo());
    EXPECT_EQ(c.value("SELECT descricao FROM quira_fin.indice WHERE codigo_indice = 7"), "kept across installs");
    EXPECT_EQ(c.value("SELECT moeda_nacional FROM quira.config_quira"), "7");
    // The configuration is a single row. A second install that inserted its defaults again would
    // make this 2, and queries that read the table without a condition would then get two rows.
    EXPECT_EQ(c.value("SELECT count(*) FROM quira.config_quira"), "1");
}

// The role password is a setting of the install: given, it replaces the stored one; left
// out on a later install, the stored one stays.
TEST(Catalogue, RolePasswordComesFromTheInstallSetting)
{
    EmptyDatabase db;
    // The blanks and single quotes are deliberate: the value passes from a psql variable into SQL
    // and is stored correctly only if the script quotes it as a literal.
    install(db.conninfo(), {"-v", "role_password=Senha 'de' teste"});
    // The function reports a wrong password by raising an error, so the tests compare the error
    // text: empty means accepted. The password is bound as $1 and needs no quoting here.
    const std::string check = "SELECT quira.verifica_senha_papel($1)";
    {
        PgConnection c(db.conninfo());
        EXPECT_EQ(c.error(check, {std::string("Senha 'de' teste")}), "");
        // Once the install was given a password, another one must be refused; this also shows that
        // the check does not simply accept everything.
        EXPECT_NE(c.error(check, {std::string("Q7UIRA2026DEMONSTRATIVOVENDAS")}), "");
    }
    // Installs again without the setting. The password given the first time must still pass, so
    // the script may not overwrite it with a default.
    install(db.conninfo());
    PgConnection c(db.conninfo());
    EXPECT_EQ(c.error(check, {std::string("Senha 'de' teste")}), "");
}

TEST(Catalogue, HasEveryObjectOfTheServerContract)
{
    PgConnection c(testsupport::scratchDatabase());
    const char* relations[] = {
        "quira.quira_session", "quira.clausula_in", "quira.config_quira", "quira.empresas_permitidas",
        "public.dual", "quira_fis.inconsistencia_contabilizacao", "quira_fis.empresa",
        "quira_fin.representante", "quira_fin.cliente", "quira_ven.entidade", "quira_ven.pedido",
        "quira_ven.item_pedido", "quira_ven.linha", "quira_ven.produto", "quira_mat.almoxarifado",
        "quira_fin.regiao_venda", "quira_ven.categoria_pedido", "quira_fin.tipo_cliente",
        "quira_ven.tabela_preco", "quira_fin.indice", "quira_ven.motivo_devolucao_venda",
        "quira_fin.titulo_receber", "quira_fin.relacionamento_titulo_receber",
        "quira_ven.v_relacao_faturamento"};
    for (const char* r : relations) {
        SCOPED_TRACE(r);
        // to_regclass gives NULL for an unknown name instead of an error, so a missing relation
        // reads as f. EXPECT lets the loop go on, and one run lists all the missing names through
        // the trace.
        EXPECT_TRUE(c.value("SELECT to_regclass($1) IS NOT NULL", {std::string(r)}) == "t");
    }
    // The argument types are part of the name looked up: to_regprocedure finds a routine only when
    // its input types match exactly, so a changed parameter fails here although a routine of that
    // name still exists. Type aliases are resolved, so timestamp stands for timestamp without time
    // zone.
    const char* routines[] = {
        "quira.set_nls_parameters()", "quira.verifica_senha_papel(text)",
        "pkg_quira.set_empresa(numeric)", "pkg_quira.get_empresa()", "pkg_erro.mensagem_erro(text)",
        "pkg_inconsistencia_contabil.grava_inconsistencia()",
        "pkg_inconsistencia_contabil.zera_inconsistencia()", "quira.permissao_empresa(numeric)",
        "quira_fin.conversao_moedas2(numeric,numeric,date,numeric)",
        "quira_fin.valor_indice(numeric,date)",
        "quira_mat.custo_medio_composto(numeric,timestamp,numeric,numeric,numeric)"};
    for (const char* r : routines) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(c.value("SELECT to_regprocedure($1) IS NOT NULL", {std::string(r)}) == "t");
    }
    // Callers select expressions from dual and expect one row back; an empty table would give them
    // none and a second row would double the result.
    EXPECT_EQ(c.value("SELECT count(*) FROM public.dual"), "1");
    // The cast makes the server spell the boolean out as false; without it the value would arrive
    // as f. The role must exist, since an absent one gives no row to compare.
    EXPECT_EQ(c.value("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = 'quira_user'"), "false");
}

// Every column the statement and the lookups read, with the type callers depend on where
// it matters ("" = any).
TEST(Catalogue, TablesAndBillingViewHaveTheColumnsCallersRead)
{
    // Types are spelled as information_schema spells them, so character varying and not varchar.
    // Length and precision are not part of data_type: a varchar(10) widened to varchar(80) still
    // passes.
    struct Case {
        const char* table;
        const char* column;
        const char* type;
    };
    const Case cases[] = {
        {"quira_ven.v_relacao_faturamento", "codigo_empresa", "numeric"},
        {"quira_ven.v_relacao_faturamento", "razao_social_empresa", ""},
        {"quira_ven.v_relacao_faturamento", "data_faturamento", "timestamp without time zone"},
        {"quira_ven.v_relacao_faturamento", "codigo_representante", "numeric"},
        {"quira_ven.v_relacao_faturamento", "razao_social_representante", ""},
        {"quira_ven.v_relacao_faturamento", "codigo_produto", "character varying"},
        {"quira_ven.v_relacao_faturamento", "descricao_produto", ""},
        {"quira_ven.v_relacao_faturamento", "sequencial_produto", "numeric"},
        {"quira_ven.v_relacao_faturamento", "codigo_unidade_medida", "character varying"},
        {"quira_ven.v_relacao_faturamento", "quantidade_unitaria", "numeric"},
        {"quira_ven.v_relacao_faturamento", "quantidade_peso", "numeric"},
        {"quira_ven.v_relacao_faturamento", "quantidade_devolvida", "numeric"},
        {"quira_ven.v_relacao_faturamento", "peso_devolvido", "numeric"},
        {"quira_ven.v_relacao_faturamento", "valor_produto_item", "numeric"},
        {"quira_ven.v_relacao_faturamento", "comissao", "numeric"},
        {"quira_ven.v_relacao_faturamento", "valor_frete", "numeric"},
        {"quira_ven.v_relacao_faturamento", "valor_icms", "numeric"},
        {"quira_ven.v_relacao_faturamento", "icms_st", "numeric"},
        {"quira_ven.v_relacao_faturamento", "valor_ipi", "numeric"},
        {"quira_ven.v_relacao_faturamento", "valor_pis", "numeric"},
        {"quira_ven.v_relacao_faturamento", "valor_cofins", "numeric"},
        {"quira_ven.v_relacao_faturamento", "desconto_item", "numeric"},
        {"quira_ven.v_relacao_faturamento", "despesas_acessorias", "numeric"},
        {"quira_ven.v_relacao_faturamento", "codigo_cliente", "numeric"},
        {"quira_ven.v_relacao_faturamento", "nome_fantasia_cliente", ""},
        {"quira_ven.v_relacao_faturamento", "razao_social_cliente", ""},
        {"quira_ven.v_relacao_faturamento", "cgc_matriz_cliente", ""},
        {"quira_ven.v_relacao_faturamento", "numero_nota_fiscal", ""},
        {"quira_ven.v_relacao_faturamento", "serie_nota_fiscal", ""},
        {"quira_ven.v_relacao_faturamento", "sequencial_nota_saida", "numeric"},
        {"quira_ven.v_relacao_faturamento", "codigo_indice", "numeric"},
        {"quira_ven.v_relacao_faturamento", "numero_tabela", "numeric"},
        {"quira_ven.v_relacao_faturamento", "sequencial_tabela_preco", "numeric"},
        {"quira_ven.v_relacao_faturamento", "categoria_saida", "numeric"},
        {"quira_ven.v_relacao_faturamento", "descricao_categoria", ""},
        {"quira_ven.v_relacao_faturamento", "operacao_categoria", ""},
        {"quira_ven.v_relacao_faturamento", "situacao_nota", ""},
        {"quira_ven.v_relacao_faturamento", "sequencial_pedido", "numeric"},
        {"quira_ven.v_relacao_faturamento", "sequencial_linha", "numeric"},
        {"quira_ven.v_relacao_faturamento", "sequencial_regiao_venda", "numeric"},
        {"quira_ven.v_relacao_faturamento", "sequencial_tipo_cliente", "numeric"},
        {"quira_ven.v_relacao_faturamento", "codigo_motivo_devolucao_venda", "numeric"},
        {"quira.quira_session", "name", "character varying"},
        {"quira.quira_session", "c_value", "character varying"},
        {"quira.quira_session", "n_value", "numeric"},
        {"quira.clausula_in", "chave", "numeric"},
        {"quira.clausula_in", "numero", "numeric"},
        {"quira.clausula_in", "data", "date"},
        {"quira.clausula_in", "caracter", "character varying"},
        {"quira.config_quira", "codigo_pais_empresa", "numeric"},
        {"quira.config_quira", "moeda_nacional", "numeric"},
        {"quira.config_quira", "nomenclatura_registro_exterior", "character varying"},
        {"quira.empresas_permitidas", "codigo_empresa", "numeric"},
        {"quira_fis.inconsistencia_contabilizacao", "codigo_empresa", ""},
        {"quira_fis.inconsistencia_contabilizacao", "data", ""},
        {"quira_fis.inconsistencia_contabilizacao", "chave", ""},
        {"quira_fis.inconsistencia_contabilizacao", "especie", ""},
        {"quira_fis.inconsistencia_contabilizacao", "documento", ""},
        {"quira_fis.inconsistencia_contabilizacao", "descricao_erro", ""},
        {"quira_fis.empresa", "codigo_empresa", "numeric"},
        {"quira_fis.empresa", "razao_social", ""},
        {"quira_fis.empresa", "uf", ""},
        {"quira_fis.empresa", "logotipo", "bytea"},
        {"quira_fin.representante", "codigo_representante", "numeric"},
        {"quira_fin.representante", "razao_social", ""},
        {"quira_fin.representante", "uf", ""},
        {"quira_fin.cliente", "codigo_cliente", "numeric"},
        {"quira_fin.cliente", "razao_social", ""},
        {"quira_fin.cliente", "nome_fantazia", ""},
        {"quira_fin.cliente", "cgc", ""},
        {"quira_fin.cliente", "cgc_matriz", ""},
        {"quira_fin.cliente", "id_entidade", ""},
        {"quira_ven.entidade", "id_entidade", ""},
        {"quira_ven.entidade", "nome", ""},
        {"quira_ven.pedido", "sequencial_pedido", "numeric"},
        {"quira_ven.pedido", "data_faturamento", ""},
        {"quira_ven.pedido", "codigo_empresa", ""},
        {"quira_ven.pedido", "sequencial_romaneio", ""},
        {"quira_ven.pedido", "codigo_representante", ""},
        {"quira_ven.pedido", "codigo_cliente", ""},
        {"quira_ven.item_pedido", "sequencial_pedido", ""},
        {"quira_ven.item_pedido", "codigo_produto", "character varying"},
        {"quira_ven.linha", "sequencial_linha", "numeric"},
        {"quira_ven.linha", "codigo_linha", "character varying"},
        {"quira_ven.linha", "descricao", ""},
        {"quira_ven.produto", "codigo_produto", "character varying"},
        {"quira_ven.produto", "descricao", ""},
        {"quira_ven.produto", "sequencial_linha", ""},
        {"quira_mat.almoxarifado", "codigo_almoxarifado", "numeric"},
        {"quira_mat.almoxarifado", "nome", ""},
        {"quira_mat.almoxarifado", "ativo", "numeric"},
        {"quira_fin.regiao_venda", "sequencial_regiao_venda", "numeric"},
        {"quira_fin.regiao_venda", "nome", ""},
        {"quira_ven.categoria_pedido", "sequencial_categoria_pedido", "numeric"},
        {"quira_ven.categoria_pedido", "descricao", ""},
        {"quira_ven.categoria_pedido", "ativa", "numeric"},
        {"quira_ven.categoria_pedido", "nota_complemento", "numeric"},
        {"quira_fin.tipo_cliente", "sequencial_tipo_cliente", "numeric"},
        {"quira_fin.tipo_cliente", "codigo_tipo_cliente", "numeric"},
        {"quira_fin.tipo_cliente", "descricao", ""},
        {"quira_ven.tabela_preco", "sequencial_tabela_preco", "numeric"},
        {"quira_ven.tabela_preco", "numero_tabela", "numeric"},
        {"quira_ven.tabela_preco", "descricao", ""},
        {"quira_ven.tabela_preco", "cancelado", "numeric"},
        {"quira_fin.indice", "codigo_indice", "numeric"},
        {"quira_fin.indice", "cifra", "character varying"},
        {"quira_fin.indice", "descricao", ""},
        {"quira_ven.motivo_devolucao_venda", "codigo_motivo_devolucao_venda", "numeric"},
        {"quira_ven.motivo_devolucao_venda", "descricao", ""},
        {"quira_ven.motivo_devolucao_venda", "quebra_peso", "numeric"},
        {"quira_fin.titulo_receber", "sequencial_titulo_receber", ""},
        {"quira_fin.titulo_receber", "data_vencimento_original", "date"},
        {"quira_fin.titulo_receber", "data_emissao", "date"},
        {"quira_fin.relacionamento_titulo_receber", "sequencial_titulo_receber", ""},
        {"quira_fin.relacionamento_titulo_receber", "sequencial_nota_saida", ""},
    };
    // information_schema.columns lists views as well as tables, so the billing view is checked by
    // the same query. It shows only columns the connected role owns or has some privilege on, so a
    // column without any would also count as missing.
    PgConnection c(testsupport::scratchDatabase());
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.table) + "." + k.column);
        const std::string table = k.table;
        // Splits at the first dot: quira_ven.linha has it at index 9, which gives schema quira_ven
        // and table linha. Entries in the list must therefore carry their schema.
        const auto dot = table.find('.');
        const auto type = c.column(
            "SELECT data_type FROM information_schema.columns "
            "WHERE table_schema = $1 AND table_name = $2 AND column_name = $3",
            {table.substr(0, dot), table.substr(dot + 1), std::string(k.column)});
        // Has to be an ASSERT, because front() on an empty result is undefined. A missing column
        // thus ends the test at once, while a wrong type below is recorded and the loop goes on.
        ASSERT_EQ(type.size(), 1u) << "column missing";
        // Looks at the first character: the empty string starts with its terminator, so such an
        // entry checks only that the column exists.
        if (*k.type) {
            EXPECT_EQ(type.front(), k.type);
        }
    }
}

// A reporting query over a period starts from the invoice header's period index.
TEST(Catalogue, PeriodFilterOnTheBillingViewUsesThePeriodIndex)
{
    PgConnection c(testsupport::scratchDatabase());
    // On a table with few rows the planner prefers a sequential scan even when an index fits. This
    // setting makes such scans look very costly, so the index appears if the condition can use it.
    // It lasts for the session, so the EXPLAIN must run on the same connection.
    c.exec("SET enable_seqscan = off");
    std::string plan;
    // EXPLAIN plans the query without running it and returns one row per plan line, joined here to
    // search them as one text. The range is half-open, so the last second of the month counts and
    // the next month's first moment does not.
    for (const auto& line : c.column(
             "EXPLAIN SELECT sum(valor_produto_item) FROM quira_ven.v_relacao_faturamento "
             "WHERE data_faturamento >= timestamp '2026-12-01' AND data_faturamento < timestamp '2027-01-01'"))
        plan += *line + "\n";
    // The view has to pass the invoice date through in a form the index covers; wrapped in some
    // other expression it would no longer match and the name would vanish from the plan. The plan
    // is printed on failure.
    EXPECT_NE(plan.find("nota_saida_periodo_idx"), std::string::npos) << plan;
}

}  // namespace
