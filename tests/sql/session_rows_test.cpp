// Hand-off rows, keyed lists and accounting inconsistencies are private to the database
// session that wrote them: concurrent sessions never see each other's rows, and a later
// session never sees an earlier one's, even with the same backend pid.
#include "pg_connection.h"
#include "test_database.h"

#include <gtest/gtest.h>
#include <memory>

using testsupport::PgConnection;
using testsupport::Value;

namespace {

const char* kWrite[] = {
    "INSERT INTO quira.clausula_in (chave, numero) VALUES (2, $1)",
    "INSERT INTO quira.quira_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', $1, 1)",
    "INSERT INTO quira_fis.inconsistencia_contabilizacao (codigo_empresa, documento) VALUES (1, $1)",
};
const char* kRead[] = {
    "SELECT numero::text FROM quira.clausula_in ORDER BY 1",
    "SELECT c_value FROM quira.quira_session ORDER BY 1",
    "SELECT documento FROM quira_fis.inconsistencia_contabilizacao ORDER BY 1",
};

void writeAll(PgConnection& c, const std::string& value)
{
    for (const char* sql : kWrite)
        c.column(sql, {value});
}

std::vector<Value> rowsOf(const std::string& a) { return {Value{a}}; }

TEST(SessionRows, ConcurrentSessionsSeeOnlyTheirOwnRows)
{
    const QString db = testsupport::scratchDatabase();
    PgConnection a(db), b(db);
    writeAll(a, "11");
    writeAll(b, "22");
    for (const char* sql : kRead) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(a.column(sql), rowsOf("11"));
        EXPECT_EQ(b.column(sql), rowsOf("22"));
    }

    // Deleting by key alone, as the plug-in does, leaves the other session's list alone.
    a.exec("DELETE FROM quira.clausula_in WHERE chave = 2");
    a.exec("DELETE FROM quira.quira_session WHERE name LIKE '*BDE*%'");
    EXPECT_TRUE(a.column(kRead[0]).empty());
    EXPECT_TRUE(a.column(kRead[1]).empty());
    EXPECT_EQ(b.column(kRead[0]), rowsOf("22"));
    EXPECT_EQ(b.column(kRead[1]), rowsOf("22"));

    a.exec("SELECT pkg_inconsistencia_contabil.zera_inconsistencia()");
    EXPECT_TRUE(a.column(kRead[2]).empty());
    EXPECT_EQ(b.column(kRead[2]), rowsOf("22"));

    // The error window's clearing block deletes the whole table: only the session's rows go.
    EXPECT_EQ(a.value("SELECT pkg_inconsistencia_contabil.grava_inconsistencia(1, date '2026-12-14', 7, "
                      "'NF', '88', 'Conta contábil não encontrada')"),
              "1");
    EXPECT_EQ(a.value("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"), "1");
    b.exec("DELETE FROM quira_fis.inconsistencia_contabilizacao");
    EXPECT_TRUE(b.column(kRead[2]).empty());
    EXPECT_EQ(a.column(kRead[2]), rowsOf("88"));
}

TEST(SessionRows, RowsStayVisibleAfterSetRoleQuiraUser)
{
    PgConnection c(testsupport::scratchDatabase());
    writeAll(c, "33");
    c.exec("SET ROLE quira_user");
    for (const char* sql : kRead) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(c.column(sql), rowsOf("33"));
    }
    writeAll(c, "44");
    EXPECT_EQ(c.column(kRead[0]).size(), 2u);
    // The rows of every session are out of reach for the role.
    EXPECT_NE(c.error("SELECT count(*) FROM quira_priv.clausula_in"), "");
}

TEST(SessionRows, LaterSessionNeverSeesRowsOfAnEndedOne)
{
    const QString db = testsupport::scratchDatabase();
    {
        PgConnection early(db);
        writeAll(early, "55");
    }
    PgConnection later(db);
    // A dead session that had the later session's pid, started at another time.
    later.exec("INSERT INTO quira_priv.clausula_in (sessao, chave, numero) "
               "VALUES (pg_backend_pid()::text || '.20000101000000000000', 2, 66)");
    for (const char* sql : kRead) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(later.column(sql).empty());
    }
    EXPECT_EQ(later.value("SELECT count(*) FROM quira_priv.clausula_in"), "2");

    // The clean-up removes dead sessions' rows and keeps the live session's.
    writeAll(later, "77");
    later.exec("SELECT quira.limpa_sessoes_encerradas()");
    EXPECT_EQ(later.value("SELECT count(*) FROM quira_priv.clausula_in"), "1");
    EXPECT_EQ(later.column(kRead[0]), rowsOf("77"));
}

TEST(SessionRows, CurrentCompanyIsPerSession)
{
    const QString db = testsupport::scratchDatabase();
    PgConnection a(db), b(db);
    EXPECT_EQ(a.value("SELECT pkg_quira.get_empresa()"), std::nullopt);
    a.exec("SELECT pkg_quira.set_empresa(12)");
    EXPECT_EQ(a.value("SELECT pkg_quira.get_empresa()"), "12");
    EXPECT_EQ(b.value("SELECT pkg_quira.get_empresa()"), std::nullopt);
}

TEST(SessionRows, RolePasswordIsCheckedAgainstAStoredHash)
{
    PgConnection c(testsupport::scratchDatabase());
    EXPECT_EQ(c.error("SELECT quira.verifica_senha_papel($1)", {std::string("Q7UIRA2026DEMONSTRATIVOVENDAS")}), "");
    EXPECT_EQ(c.error("SELECT quira.verifica_senha_papel($1)", {std::string("q7uira2026demonstrativovendas")}),
              "Senha do papel quira_user inválida.");
    EXPECT_EQ(c.error("SELECT quira.verifica_senha_papel($1)", {Value{}}), "Senha do papel quira_user inválida.");
    EXPECT_EQ(c.value("SELECT count(*) FROM quira_priv.senha_papel "
                      "WHERE position('Q7UIRA2026' in sal || encode(hash, 'escape')) > 0"),
              "0");
    c.exec("SET ROLE quira_user");
    EXPECT_NE(c.error("SELECT * FROM quira_priv.senha_papel"), "");
    EXPECT_EQ(c.error("SELECT quira.verifica_senha_papel($1)", {std::string("Q7UIRA2026DEMONSTRATIVOVENDAS")}), "");
}

}  // namespace
