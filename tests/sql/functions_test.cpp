// Currency conversion, quotation, average cost, error translation and company permission on
// a tiny fixture.
#include "pg_connection.h"
#include "test_database.h"

#include <gtest/gtest.h>

using testsupport::PgConnection;
using testsupport::Value;

namespace {

// PostgreSQL's type number for timestamp without time zone. It goes in the list of parameter types
// beside the values; a 0 in that list leaves the server to infer the type of the parameter.
constexpr Oid kTimestampOid = 1114;

// National currency 1; dollar (2) quoted 5.00 on Friday 2026-12-11 and 5.20 on Monday
// 2026-12-14; guaraní (3) quoted 0.0008 from 2026-12-01; euro (4) never quoted.
void currencyFixture(PgConnection& c)
{
    // An UPDATE changes nothing in an empty table, so the scratch database must already hold the
    // configuration row. Without it the national currency would not be set to 1 for the tests that
    // use this fixture.
    c.exec("UPDATE quira.config_quira SET moeda_nacional = 1");
    c.exec("INSERT INTO quira_fin.indice VALUES (1, 'R$', 'Real'), (2, 'US$', 'Dólar'), "
           "(3, 'Gs', 'Guaraní'), (4, 'EUR', 'Euro')");
    // Nothing is quoted on Saturday the 12th or Sunday the 13th, the gap that the weekend cases
    // fall into. Index 1 has no row either, so its value of 1 must come from its being the
    // national currency, not from a quotation.
    c.exec("INSERT INTO quira_fin.cotacao_indice VALUES (2, '2026-12-11', 5.00), (2, '2026-12-14', 5.20), "
           "(3, '2026-12-01', 0.0008)");
}

TEST(Functions, ValorIndiceTakesTheLatestQuotationOnOrBeforeTheDate)
{
    PgConnection c(testsupport::scratchDatabase());
    currencyFixture(c);
    struct Case {
        const char* name;
        const char* index;
        const char* date;
        // Results are compared as text, and std::nullopt stands for SQL NULL.
        Value expected;
    };
    // For 13/12/2026 the row of the 14th is too late, so the one of the 11th gives 5.00. On the
    // 10th both dollar rows are still to come and the result is NULL, not an error. The text
    // "5.00" also pins the two decimals that the stored quotation comes back with.
    const Case cases[] = {
        {"national currency", "1", "15/12/2026", "1"},
        {"quoted that day", "2", "11/12/2026", "5.00"},
        {"weekend takes Friday", "2", "13/12/2026", "5.00"},
        {"next working day", "2", "14/12/2026", "5.20"},
        {"before any quotation", "2", "10/12/2026", std::nullopt},
        {"never quoted", "4", "14/12/2026", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The index and date are pasted into the SQL, with the date read day first. The explicit
        // format keeps 11/12/2026 from being taken as 12 November under another date setting of
        // the server.
        EXPECT_EQ(c.value(std::string("SELECT quira_fin.valor_indice(") + k.index + ", to_date('" + k.date +
                          "', 'DD/MM/YYYY')) FROM dual"),
                  k.expected);
    }
}

TEST(Functions, ConversaoMoedas2GivesTheFactorFromIndexOneToIndexTwo)
{
    PgConnection c(testsupport::scratchDatabase());
    currencyFixture(c);
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        Value date;
        Value value;
        const char* expected;  // rounded to 6 decimals
    };
    // The factor is the value of the first index divided by that of the second. On the 14th, real
    // to dollar is 1 / 5.20 = 0.192308, guaraní to dollar 0.0008 / 5.20 = 0.000154, and dollar to
    // guaraní 5.20 / 0.0008 = 6500. A given value takes the divisor's place: 5.00 / 0.001 = 5000
    // on the 11th, and 5.20 / 4 = 1.3. Equal indexes give 1 whatever the value, so guaraní to
    // guaraní with 7 is not 0.0008 / 7.
    const Case cases[] = {
        {"same index", "2", "2", std::string("2026-12-14"), std::nullopt, "1.000000"},
        {"same index ignores the value", "3", "3", std::nullopt, std::string("7"), "1.000000"},
        {"dollar to real", "2", "1", std::string("2026-12-14"), std::nullopt, "5.200000"},
        {"real to dollar", "1", "2", std::string("2026-12-14"), std::nullopt, "0.192308"},
        {"dollar to real on a Sunday", "2", "1", std::string("2026-12-13"), std::nullopt, "5.000000"},
        {"guarani to dollar", "3", "2", std::string("2026-12-14"), std::nullopt, "0.000154"},
        {"dollar to guarani", "2", "3", std::string("2026-12-14"), std::nullopt, "6500.000000"},
        // Without a date the quotation of the current date (on or after 2026-12-14) is used.
        {"given value replaces the target quotation", "2", "1", std::nullopt, std::string("4"), "1.300000"},
        {"given value with a date", "2", "3", std::string("2026-12-11"), std::string("0.001"), "5000.000000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Dates arrive as timestamps and nulls with no type, as the client binds them.
        EXPECT_EQ(c.value(std::string("SELECT round(quira_fin.conversao_moedas2(") + k.from + ", " + k.to +
                              ", $1, $2), 6)",
                          {k.date, k.value}, {k.date ? kTimestampOid : 0, 0}),
                  k.expected);
        // The same case again with a plain date in place of the timestamp, as the function must
        // accept both. The date is now part of the SQL text, so the value moves from $2 to $1.
        // Cases without a date are left out because there is no text to paste.
        if (k.date) {
            EXPECT_EQ(c.value(std::string("SELECT round(quira_fin.conversao_moedas2(") + k.from + ", " + k.to +
                                  ", date '" + *k.date + "', $1), 6)",
                              {k.value}),
                      k.expected);
        }
    }
    // Where valor_indice gives NULL for a missing quotation, the conversion raises an error naming
    // the index and the day. Euro has no quotation at all; the dollar below has its first one on
    // the 11th, after the day asked for.
    EXPECT_EQ(c.error("SELECT quira_fin.conversao_moedas2(4, 1, date '2026-12-14', NULL)"),
              "Cotação do índice 4 não encontrada até 14/12/2026.");
    EXPECT_EQ(c.error("SELECT quira_fin.conversao_moedas2(2, 1, date '2026-12-01', NULL)"),
              "Cotação do índice 2 não encontrada até 01/12/2026.");
}

// Product 1 costs 10 from January and 12 from February 2026 in company 1, warehouse 1.
TEST(Functions, CustoMedioCompostoTakesTheLatestCostOnOrBeforeTheMoment)
{
    PgConnection c(testsupport::scratchDatabase());
    c.exec("INSERT INTO quira_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'A'), (2, 'B')");
    c.exec("INSERT INTO quira_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, '1001', 'P')");
    c.exec("INSERT INTO quira_mat.almoxarifado (codigo_almoxarifado, nome) VALUES (1, 'A1'), (2, 'A2')");
    // The second value of each row is the company, so the last row gives company 2 its own cost of
    // 20 for the same product. There is no column list, so the values depend on the order of the
    // table's columns.
    c.exec("INSERT INTO quira_mat.custo_medio VALUES (1, 1, 1, '2026-01-01', 10), (1, 1, 1, '2026-02-01', 12.5), "
           "(1, 2, 1, '2026-01-01', 20)");
    struct Case {
        const char* name;
        const char* args;
        Value expected;
    };
    // The arguments are product, moment, company, warehouse and weight. The start of a cost is
    // inclusive to the second: 31 January 23:59:59 still gives 10, and 1 February 00:00 gives
    // 12.5. Weights of 100, 0 and NULL all leave the cost as it is. PostgreSQL would round 1.4 and
    // 0.6 to 1 when casting them to an integer, and so find the costs of product 1 in warehouse 1;
    // the NULL expected there shows that a fractional key must match nothing.
    const Case cases[] = {
        {"mid January", "1, timestamp '2026-01-15 10:00', 1, 1, 100", "10"},
        {"last second of January", "1, timestamp '2026-01-31 23:59:59', 1, 1, 100", "10"},
        {"first moment of February", "1, timestamp '2026-02-01 00:00', 1, 1, 100", "12.5"},
        {"much later", "1, timestamp '2027-06-30', 1, 1, 0", "12.5"},
        {"weight does not change the unit cost", "1, timestamp '2026-02-10', 1, 1, NULL", "12.5"},
        {"other company", "1, timestamp '2026-02-10', 2, 1, 1", "20"},
        {"before any cost", "1, timestamp '2025-12-31 23:59', 1, 1, 1", std::nullopt},
        {"warehouse without cost", "1, timestamp '2026-02-10', 1, 2, 1", std::nullopt},
        {"unknown product", "9, timestamp '2026-02-10', 1, 1, 1", std::nullopt},
        {"fractional product key", "1.4, timestamp '2026-02-10', 1, 1, 1", std::nullopt},
        {"fractional warehouse key", "1, timestamp '2026-02-10', 1, 0.6, 1", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(c.value(std::string("SELECT quira_mat.custo_medio_composto(") + k.args + ")"), k.expected);
    }
    // Bound as the client does: floats as numeric, the warehouse as int8, the date as timestamp.
    EXPECT_EQ(c.value("SELECT quira_mat.custo_medio_composto($1::numeric, $2, $3::numeric, $4::int8, $5::numeric)",
                      {std::string("1"), std::string("2026-02-10 08:00:00"), std::string("1"), std::string("1"),
                       std::string("3.5")},
                      {0, kTimestampOid, 0, 0, 0}),
              "12.5");
}

// The server's own texts for common failures come back as short Portuguese messages.
TEST(Functions, MensagemErroTranslatesCommonServerErrors)
{
    PgConnection c(testsupport::scratchDatabase());
    c.exec("CREATE TABLE pai (id int PRIMARY KEY)");
    c.exec("CREATE TABLE filho (id int REFERENCES pai)");
    // One parent with one child serves three failures: inserting 1 again breaks the primary key, a
    // child of 2 has no parent, and deleting parent 1 is blocked by its child. A failed statement
    // changes no rows, so the cases do not disturb each other.
    c.exec("INSERT INTO pai VALUES (1)");
    c.exec("INSERT INTO filho VALUES (1)");
    // Takes away whatever rights the role may hold on the new table, so that the SELECT run under
    // quira_user has to fail.
    c.exec("REVOKE ALL ON pai FROM quira_user");
    struct Case {
        const char* name;
        const char* failing;
        const char* expected;
        bool asQuiraUser = false;
    };
    const Case cases[] = {
        {"division by zero", "SELECT 1 / 0::numeric", "Divisão por zero em um cálculo. Verifique os valores informados."},
        {"unique violation", "INSERT INTO pai VALUES (1)", "Registro já existente: não é permitido gravar valores repetidos."},
        {"missing parent", "INSERT INTO filho VALUES (2)", "Registro relacionado não encontrado: verifique os códigos informados."},
        {"parent still referenced", "DELETE FROM pai",
         "O registro não pode ser excluído ou alterado porque é usado por outros registros."},
        {"invalid number", "SELECT 'abc'::numeric", "Valor numérico inválido."},
        {"permission denied", "SELECT * FROM pai", "Permissão negada: o usuário não tem acesso a esta operação.",
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.asQuiraUser)
            c.exec("SET ROLE quira_user");
        // The text is kept before the role is reset, and the translation below then runs under the
        // session's own role for each case.
        const std::string message = c.error(k.failing);
        // An empty text means that the statement succeeded. The whole test ends here, as there
        // would be no message to translate.
        ASSERT_NE(message, "") << "statement did not fail";
        c.exec("RESET ROLE");
        // The prefix, with its two spaces, is put back because clients receive the server's text
        // in that form. The translation must recognise the message behind it.
        EXPECT_EQ(c.value("SELECT pkg_erro.mensagem_erro($1) mensagem FROM dual", {"ERROR:  " + message}), k.expected);
    }
    // A text that matches none of the known failures comes back unchanged, so messages raised by
    // the application keep their wording. NULL stays NULL.
    EXPECT_EQ(c.value("SELECT pkg_erro.mensagem_erro('CTB_ONLINE: lançamento sem conta')"),
              "CTB_ONLINE: lançamento sem conta");
    EXPECT_EQ(c.value("SELECT pkg_erro.mensagem_erro(NULL)"), std::nullopt);
}

TEST(Functions, PermissaoEmpresaFollowsThePermissionList)
{
    PgConnection c(testsupport::scratchDatabase());
    // A row for PUBLIC counts for every user, and session_user names the role that logged in.
    // Company 3 belongs to another name and must stay closed.
    c.exec("INSERT INTO quira.permissao_usuario_empresa VALUES ('PUBLIC', 1), (session_user, 2), ('someone_else', 3)");
    EXPECT_EQ(c.value("SELECT quira.permissao_empresa(1)"), "1");
    EXPECT_EQ(c.value("SELECT quira.permissao_empresa(2)"), "1");
    EXPECT_EQ(c.value("SELECT quira.permissao_empresa(3)"), "0");
    // An unknown company is refused with 0 rather than NULL, so a caller that compares the result
    // with 1 or 0 gets a definite answer.
    EXPECT_EQ(c.value("SELECT quira.permissao_empresa(NULL)"), "0");
    EXPECT_EQ(c.column("SELECT codigo_empresa::text FROM quira.empresas_permitidas ORDER BY 1"),
              (std::vector<Value>{std::string("1"), std::string("2")}));
    // SET ROLE changes current_user but not session_user. Company 2 was granted to the login, so
    // it stays permitted only if the check goes by session_user.
    c.exec("SET ROLE quira_user");
    EXPECT_EQ(c.value("SELECT quira.permissao_empresa(2)"), "1");
}

}  // namespace
