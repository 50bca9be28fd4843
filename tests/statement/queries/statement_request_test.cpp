// The engine of the statement-query tool: CSV output and the errors for bad input.
#include <QTextStream>
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/query.h"
#include "statement/queries/comparison_parameters.h"
#include "statement/queries/statement_composition.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_request.h"
#include "statement/queries/statement_sql.h"
#include "test_database.h"

namespace {

// Tests share one scratch database but not a connection: gtest builds a new fixture object for
// each test, and SetUp opens its own database member. Rows a test commits stay for the tests that
// run after it, so a test should not count on finding only the rows inserted by SetUpTestSuite.
class StatementRequestTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite and before any fixture object exists, which is
    // why the connection string lives in a static member.
    static void SetUpTestSuite()
    {
        conninfo = new QString(testsupport::scratchDatabase());
        // The minimum of master data: one company, the permission that opens it to PUBLIC, and the
        // warehouse that the requests name with codigo_almoxarifado 1.
        testsupport::execSql(*conninfo,
                             "INSERT INTO quira_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'ALFA');"
                             "INSERT INTO quira.permissao_usuario_empresa VALUES ('PUBLIC', 1);"
                             "INSERT INTO quira_mat.almoxarifado (codigo_almoxarifado, nome) VALUES (1, 'CENTRAL')");
    }
    void SetUp() override
    {
        // Reads the string that SetUpTestSuite stored, so it depends on the suite set-up having
        // succeeded.
        database.setParams({QStringLiteral("SERVER NAME=") + *conninfo});
        database.open();
    }
    static QString* conninfo;
    db::Database database;
};
QString* StatementRequestTest::conninfo = nullptr;

// Expects a query that is already open. No column list is passed, so the output covers the query's
// whole result, header line included.
QString csvOf(db::Query& q)
{
    QString text;
    QTextStream out(&text);
    quira::writeCsv(out, q);
    out.flush();
    return text;
}

TEST_F(StatementRequestTest, CsvQuotesNullsNumbersAndTimestamps)
{
    db::Query q;
    // One column for each formatting rule: a comma, a quote or a line break puts the field in
    // quotes, with inner quotes doubled; a null becomes an empty field; 1.50 keeps its trailing
    // zero; a date has no time part. Names come out in upper case, and the second x becomes X_1 so
    // that the header stays unambiguous.
    q.setSql(QStringLiteral(
        "SELECT 'a,b' AS x, 'say \"hi\"' AS y, NULL::numeric AS z, 1.50 AS n, "
        "timestamp '2024-01-02 03:04:05' AS t, date '2024-01-02' AS d, 'two\nlines' AS l, 1 AS x"));
    q.open();
    EXPECT_EQ(csvOf(q), QStringLiteral("X,Y,Z,N,T,D,L,X_1\n"
                                       "\"a,b\",\"say \"\"hi\"\"\",,1.50,2024-01-02 03:04:05,2024-01-02,\"two\nlines\",1\n"));
}

TEST_F(StatementRequestTest, BadInputNamesTheCulprit)
{
    // A valid base that the rows below extend with the one entry under test, so the error can only
    // come from that entry. The "not a date" row writes its list out instead, because it must
    // replace p_data_inicial rather than add a second one.
    const QList<QPair<QString, QString>> dates = {{"codigo_almoxarifado", "1"}, {"p_data_inicial", "2024-01-01"},
                                                  {"p_data_final", "2024-01-31"}, {"codigo_moeda", "1"}};
    struct Case {
        const char* name;
        // Initialised in the order query name, parameters, lists. The "missing required" and
        // "lookup key" rows leave entries out on purpose.
        quira::StatementRequest request;
        // Matched as a part of the message, so a row may stop before the end of the full wording.
        const char* message;
    } cases[] = {
        {"unknown query", {"Q_Nada", {}, {}}, "Unknown statement query \"Q_Nada\""},
        {"unknown parameter", {"Q_Total", dates + QList<QPair<QString, QString>>{{"filial", "1"}}, {}},
         "Unknown parameter filial for Q_Total"},
        {"missing required", {"Q_Relatorio", {{"codigo_almoxarifado", "1"}, {"codigo_moeda", "1"}}, {}},
         "Missing required parameter p_data_inicial"},
        {"not a number", {"Q_Devolucoes", dates + QList<QPair<QString, QString>>{{"codigo_cliente", "abc"}}, {}},
         "Parameter codigo_cliente needs a number, got \"abc\""},
        {"not a date", {"Q_Devolucoes", QList<QPair<QString, QString>>{{"codigo_almoxarifado", "1"},
                                                                        {"p_data_inicial", "31/01/2024"},
                                                                        {"p_data_final", "2024-01-31"},
                                                                        {"codigo_moeda", "1"}}, {}},
         "Parameter p_data_inicial needs a date"},
        {"list value", {"Q_Relatorio", dates, {{"2", "1,x"}}}, "List 2 needs a number, got \"x\""},
        {"list key", {"Q_Relatorio", dates, {{"3", "1"}}}, "Unknown list 3 for Q_Relatorio"},
        {"list for a lookup", {"Q_Empresa", {{"codigo_empresa", "1"}}, {{"2", "1"}}}, "Q_Empresa takes no lists"},
        {"lookup key", {"Q_Empresa", {}, {}}, "Missing required parameter CODIGO_EMPRESA"},
        {"compare period", {"Q_ComparacaoSintetico", dates + QList<QPair<QString, QString>>{
                                                          {"p_data_inicial_comparacao", "2023-01-01"}}, {}},
         "Missing required parameter p_data_final_comparacao for Q_ComparacaoSintetico"},
        {"compare date", {"Q_ComparacaoResumo", dates + QList<QPair<QString, QString>>{
                                                       {"p_data_inicial_comparacao", "2023-01-01"},
                                                       {"p_data_final_comparacao", "31/01/2023"}}, {}},
         "Parameter p_data_final_comparacao needs a date"},
        {"compare period for a plain query", {"Q_RelatorioSintetico", dates + QList<QPair<QString, QString>>{
                                                                        {"p_data_inicial_comparacao", "2023-01-01"}}, {}},
         "Unknown parameter p_data_inicial_comparacao for Q_RelatorioSintetico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new query for each case, so nothing left by a refused request can affect the next one.
        db::Query q;
        try {
            // Bad input must surface as UsageError. An exception that this handler does not match,
            // such as one raised for a server failure, leaves the loop and fails the test.
            quira::openStatementRequest(q, c.request);
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const db::UsageError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

TEST_F(StatementRequestTest, ServerErrorsKeepTheServerMessage)
{
    db::Query q;
    // The key 1x is not refused as a UsageError, unlike the text abc for codigo_cliente above; it
    // reaches the server, whose conversion to numeric fails.
    quira::StatementRequest r{QStringLiteral("Q_Empresa"), {{QStringLiteral("codigo_empresa"), QStringLiteral("1x")}}, {}};
    try {
        quira::openStatementRequest(q, r);
        ADD_FAILURE() << "no error";
    } catch (const db::DatabaseError& e) {
        // The text is PostgreSQL's own English wording, so the test needs a server whose messages
        // are in English.
        EXPECT_TRUE(e.message().contains(QStringLiteral("invalid input syntax for type numeric"))) << e.what();
    }
}

// Every statement query declares the whole shared set and no name of its own (but Q_Total's
// sales totals and Q_Composicao's line keys), so the binding routine fits all; what it binds
// is what the server gets.
TEST_F(StatementRequestTest, EveryStatementQueryTakesTheSharedSet)
{
    // Written out, so a name dropped from the set or misspelt in a statement fails here.
    QStringList shared{"P_CODIGO_REPRESENTANTE", "CODIGO_CLIENTE",  "SEQUENCIAL_PEDIDO",     "CODIGO_PRODUTO",
                       "CODIGO_ALMOXARIFADO",    "P_DATA_INICIAL",  "P_DATA_FINAL",          "CLIENTE_MATRIZ",
                       "EMPRESA",                "SEQUENCIAL_LINHA", "TABELAPRECO",          "SEQUENCIAL_REGIAO_VENDA",
                       "CATEGORIA_SAIDA",        "SEQUENCIAL_TIPO_CLIENTE", "VENDAS",        "TRANSFERENCIA",
                       "FILTRA_MOEDA",           "CODIGO_MOEDA",    "DATA_COTACAO",          "VALOR_COTACAO",
                       "UTILIZA_QUEBRA_MOTIVO",  "LISTA_TABELA_PRECO", "EMPRESAS",           "LINHAS_PRODUTO",
                       "TABELAS_PRECO"};
    // The statements declare names in their own order, so both lists are sorted before they are
    // compared. Duplicates still count: a name declared twice would make the lists differ.
    shared.sort();
    // Only some fields are set. The rest keep their defaults, and the table below checks some of
    // those too: VENDAS must arrive as V and DATA_COTACAO as null.
    quira::StatementParameters p;
    p.codigo_almoxarifado = 1;
    p.p_data_inicial = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    p.p_data_final = QDateTime(QDate(2024, 1, 31), QTime(0, 0));
    p.codigo_moeda = 1;
    p.codigo_cliente = 100;
    p.cliente_matriz = QStringLiteral("111");
    p.valor_cotacao = 5.25;
    p.empresa = 1;
    p.empresas = {1, 3};
    // Each kind of value as the server gets it; a null has no text.
    struct Bound {
        const char* name;
        db::Param::Kind kind;
        // Text form of the bound value: times carry milliseconds, and lists are PostgreSQL array
        // literals. The empty LINHAS_PRODUTO is {} and not null, so a statement can tell an empty
        // list by its length.
        const char* text;
    } bound[] = {
        {"CODIGO_ALMOXARIFADO", db::Param::Kind::Float, "1"},
        {"CODIGO_CLIENTE", db::Param::Kind::Float, "100"},
        {"P_DATA_INICIAL", db::Param::Kind::DateTime, "2024-01-01 00:00:00.000"},
        {"P_DATA_FINAL", db::Param::Kind::DateTime, "2024-01-31 00:00:00.000"},
        {"CLIENTE_MATRIZ", db::Param::Kind::String, "111"},
        {"VENDAS", db::Param::Kind::String, "V"},
        {"VALOR_COTACAO", db::Param::Kind::Float, "5.25"},
        {"DATA_COTACAO", db::Param::Kind::Null, ""},
        {"EMPRESA", db::Param::Kind::Float, "1"},
        {"EMPRESAS", db::Param::Kind::FloatArray, "{1,3}"},
        {"LINHAS_PRODUTO", db::Param::Kind::FloatArray, "{}"},
    };
    // The two queries skipped here do not take the shared set; Q_Empresa, for example, is opened
    // by codigo_empresa alone.
    for (const QString& name : quira::statementQueryNames()) {
        if (name == QLatin1String("Q_Empresa") || name == QLatin1String("Q_TabelaPreco"))
            continue;
        SCOPED_TRACE(name.toStdString());
        db::Query q;
        q.setSql(quira::statementSql(name));
        // The names this query declares beyond the shared set; it stays empty for queries that
        // have none.
        QStringList own;
        if (name == QLatin1String("Q_Total"))
            for (const QString& total : quira::salesTotalNames())
                own << total.toUpper() + QStringLiteral("_V");
        // The line's keys; its flags travel together in K_CHAVES.
        if (name == QLatin1String("Q_Composicao"))
            own = QStringList{"K_CHAVES", "K_DATA",  "K_EMPRESA", "K_REPRESENTANTE", "K_CLIENTE", "K_CODIGO_CLIENTE",
                              "K_NOTA",   "K_SERIE", "K_PRODUTO", "K_DESCRICAO_PRODUTO", "K_UNIDADE", "K_INDICE",
                              "K_TABELA", "K_LINHA", "K_TIPO",    "K_MOTIVO", "K_LADO", "K_GRUPO"};
        QStringList declared = q.paramNames();
        // The compared period of the comparison queries.
        if (name.startsWith(QLatin1String("Q_Comparacao")))
            own = QStringList{"P_DATA_INICIAL_COMPARACAO", "P_DATA_FINAL_COMPARACAO", "DATA_COTACAO_COMPARACAO"};
        // removeAll returns how many entries it took out, so 1 proves that the name is declared
        // exactly once. What remains must be the shared set: a comparison query declares 28 names,
        // loses its 3 own ones and leaves the 25 listed above.
        for (const QString& n : own)
            EXPECT_EQ(declared.removeAll(n), 1) << n.toStdString();
        declared.sort();
        EXPECT_EQ(declared, shared);

        // An assertion rather than an expectation, because the checks and the opening below make
        // no sense on a query whose binding failed.
        ASSERT_NO_THROW(quira::bindStatementParameters(q, p));
        for (const Bound& b : bound) {
            SCOPED_TRACE(b.name);
            const db::Param& param = q.paramByName(QString::fromLatin1(b.name));
            EXPECT_EQ(param.kind(), b.kind);
            if (b.kind != db::Param::Kind::Null)
                EXPECT_EQ(param.text().toStdString(), b.text);
        }
        // The sales totals lie outside the shared set, so they are cleared here before the query
        // opens.
        for (const QString& total : own)
            if (name == QLatin1String("Q_Total"))
                q.paramByName(total).clear();
        // The line keys have their own binding routine, and default keys are enough for a query
        // that only has to open.
        if (name == QLatin1String("Q_Composicao"))
            quira::bindCompositionKeys(q, {});
        // The compared period is bound separately as well: December 2023 against the January 2024
        // set above, with the optional last value left out.
        if (name.startsWith(QLatin1String("Q_Comparacao")))
            quira::bindComparisonParameters(q, {QDateTime(QDate(2023, 12, 1), QTime(0, 0)),
                                                QDateTime(QDate(2023, 12, 31), QTime(0, 0)), std::nullopt});
        // Opening sends the statement to the server, so an SQL error or a parameter of the wrong
        // type shows up here. The rows themselves are not checked.
        EXPECT_NO_THROW(q.open());
    }
}

// Lists are bound, never written: every statement query runs with its three lists in a
// session that refuses writes, and the session's keyed lists stay as they were.
TEST_F(StatementRequestTest, ListsAreBoundInAReadOnlySession)
{
    const QList<QPair<QString, QString>> params = {
        {"codigo_almoxarifado", "1"}, {"p_data_inicial", "2024-01-01"}, {"p_data_final", "2024-01-31"},
        {"codigo_moeda", "1"},        {"empresa", "1"},                  {"sequencial_linha", "1"},
        {"tabelapreco", "1"}};
    // Key 4 comes twice, first empty and then with values, so the requests must cope with an empty
    // list and with a repeated key.
    const QList<QPair<QString, QString>> lists = {{"2", "1,3"}, {"5", "1"}, {"4", ""}, {"4", "2,7"}};
    db::Query session;
    // Marker row under key 2, which the requests also use. It must be inserted before the session
    // turns read-only, or the server would refuse it.
    session.setSql(QStringLiteral("INSERT INTO quira.clausula_in (chave, numero) VALUES (2, 9)"));
    session.execSql();
    // Applies to transactions that start after it, so a query that tried to store its lists in a
    // table would now fail with a server error.
    session.setSql(QStringLiteral("SET default_transaction_read_only = on"));
    session.execSql();
    for (const QString& name : quira::statementQueryNames()) {
        if (name == QLatin1String("Q_Empresa") || name == QLatin1String("Q_TabelaPreco"))
            continue;
        SCOPED_TRACE(name.toStdString());
        db::Query q;
        // Copied for each query because only the comparison queries get the compared period; a
        // plain query rejects those names as unknown parameters.
        auto queryParams = params;
        if (name.startsWith(QLatin1String("Q_Comparacao")))
            queryParams << qMakePair(QStringLiteral("p_data_inicial_comparacao"), QStringLiteral("2023-12-01"))
                        << qMakePair(QStringLiteral("p_data_final_comparacao"), QStringLiteral("2023-12-31"));
        EXPECT_NO_THROW(quira::openStatementRequest(q, {name, queryParams, lists}));
    }
    session.setSql(QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) AS n FROM quira.clausula_in"));
    session.open();
    // The rows are joined whatever their key, so any change shows: list 2 stored beside the marker
    // would read 1,3,9, and an emptied table would give null instead of 9.
    EXPECT_EQ(session.field(0).asString(), QStringLiteral("9"));
}

// The lists as --param texts: numbers separated by commas, none when empty.
TEST_F(StatementRequestTest, ListParametersReadFromText)
{
    struct Case {
        const char* name;
        const char* text;
        QList<double> values;
    } cases[] = {
        {"two", "1, 3", {1, 3}},
        {"one with decimals", "2.5", {2.5}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quira::StatementParameters p;
        // A value already in place shows that the text replaces the list rather than adding to it:
        // "1, 3" must give 1 and 3 without the 99, and an empty text must leave nothing.
        p.linhas_produto = {99};
        EXPECT_TRUE(quira::setStatementParameter(p, QStringLiteral("LINHAS_PRODUTO"), QString::fromUtf8(c.text)));
        EXPECT_EQ(p.linhas_produto, c.values);
    }
    quira::StatementParameters p;
    // One bad element rejects the whole text. The name is in lower case here and in upper case
    // above, so both spellings must be accepted.
    EXPECT_THROW(quira::setStatementParameter(p, QStringLiteral("empresas"), QStringLiteral("1,x")), db::UsageError);
}

// A host connection in LATIN1 adopted by the database: the statement's accented names read
// as the server holds them, and the host's encoding stays.
TEST_F(StatementRequestTest, AccentedNamesOnAHostConnectionInLatin1)
{
    // Written through the connection string rather than the fixture's database, with ON CONFLICT
    // so that a repeated run on the same scratch database does no harm.
    testsupport::execSql(*conninfo, QString::fromUtf8(
                                        "INSERT INTO quira_fis.empresa (codigo_empresa, razao_social, uf) "
                                        "VALUES (7, 'Comércio São João', 'PÁ') ON CONFLICT DO NOTHING;"
                                        "INSERT INTO quira.permissao_usuario_empresa VALUES ('PUBLIC', 7) "
                                        "ON CONFLICT DO NOTHING"));
    // In LATIN1 é is one byte and in UTF-8 two, so reading the server's bytes in the wrong
    // encoding would garble the names. Appending the option this way requires a connection string
    // in keyword=value form.
    PGconn* host = PQconnectdb((*conninfo + QStringLiteral(" client_encoding=LATIN1")).toUtf8().constData());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    // SetUp has already opened a connection of the fixture's own, which is closed before the
    // host's handle takes its place.
    database.close();
    database.adoptHandle(host);
    db::Query q;
    quira::StatementRequest r{QStringLiteral("Q_Empresa"), {{QStringLiteral("codigo_empresa"), QStringLiteral("7")}}, {}};
    quira::openStatementRequest(q, r);
    // The query puts the company's code before the name, in brackets and padded to two digits, so
    // company 7 reads "( 07)".
    EXPECT_EQ(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QString::fromUtf8("( 07) Comércio São João"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("UF")).asString(), QString::fromUtf8("PÁ"));
    // The query is closed before the database it ran on, and both before the host's encoding is
    // examined.
    q.close();
    database.close();
    // Uses the handle after database.close(), so closing must neither finish an adopted connection
    // nor leave it in another encoding.
    EXPECT_STREQ(pg_encoding_to_char(PQclientEncoding(host)), "LATIN1");
    // The test opened this connection and still owns it after the adoption, so it is the one to
    // finish it.
    PQfinish(host);
}

}  // namespace
