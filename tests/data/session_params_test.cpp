// The hand-off read: order, prefix removal, deletion, and the two parameters read by name.
#include <gtest/gtest.h>

#include "data/session_params.h"
#include "db/database.h"
#include "scratch_database.h"

namespace {

// Checks how session parameters handed over in a database table become the text and values the
// library uses. LeParametrosSessao reads the prefixed rows of the adopted connection, joins them
// as name=value lines and deletes what it read. The languageParameter and defaultCompanyParameter
// tests need no connection, as they look only at the parameter list of a Database. In the fixture,
// base is declared after host and so is destroyed first, while the connection it adopted still
// exists.
class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override { base.adoptHandle(host.conn); }
    testsupport::ScratchDatabase host;
    db::Database base{QStringLiteral("Data_Base")};
};

TEST_F(HandOffTest, LinesComeInNValueOrderWithTheExactPrefixRemoved)
{
    // The rows go in out of order, so the result shows the sort by n_value. Each exact *BDE* is
    // removed, which turns *BDE*USER*BDE* NAME into USER NAME, while the lower-case *bde* inside
    // Misto stays. The two rows with n_value 0 would come first if they were read at all.
    host.exec("insert into quira.quira_session (name, c_value, n_value) values "
              "('*BDE*LANGUAGE', '3', 3), "
              "('*BDE*SERVER NAME', 'host=/tmp dbname=x', 1), "
              "('*BDE*USER*BDE* NAME', 'ana', 2), "
              "('*BDE*FILTRO', 'a=b=c', 5), "
              "('*BDE*Misto*bde*x', 'v', 4), "
              "('*bde*MINUSCULO', 'nao lido', 0), "
              "('OUTRO', 'nao lido', 0)");
    EXPECT_EQ(LeParametrosSessao(), QStringLiteral("SERVER NAME=host=/tmp dbname=x\r\n"
                                                   "USER NAME=ana\r\n"
                                                   "LANGUAGE=3\r\n"
                                                   "Misto*bde*x=v\r\n"
                                                   "FILTRO=a=b=c\r\n"));
    // Only the rows read are deleted.
    EXPECT_EQ(host.value("select string_agg(name, ',' order by name) from quira.quira_session"),
              QStringLiteral("*bde*MINUSCULO,OUTRO"));
}

TEST_F(HandOffTest, NoRowsGiveAnEmptyText)
{
    EXPECT_EQ(LeParametrosSessao(), QString());
}

TEST_F(HandOffTest, RowsOfAnotherSessionStayInvisible)
{
    // The second connection commits its row at once, so the empty text below is not a matter of an
    // open transaction. The count of 1 then shows that the read did not delete the other session's
    // row either.
    PGconn* other = PQconnectdb(host.conninfo.toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "insert into quira.quira_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)"));
    EXPECT_EQ(LeParametrosSessao(), QString());
    PGresult* res = PQexec(other, "select count(*) from quira.quira_session");
    EXPECT_STREQ(PQgetvalue(res, 0, 0), "1");
    PQclear(res);
    PQfinish(other);
}

TEST(HandOffParameters, LanguageAndDefaultCompany)
{
    db::Database base(QStringLiteral("Parametros"));
    // Missing, empty and non-numeric values fall back to language 1 and company 1. A number is
    // passed on without a range check, as with 7, so callers must be ready for a language outside
    // the ones they know.
    struct Case {
        const char* name;
        QStringList params;
        int language;
        double company;
    } cases[] = {
        {"empty list", {}, 1, 1.0},
        {"English and company 12", {"LANGUAGE=3", "DEFAULT COMPANY=12"}, 3, 12.0},
        {"letters", {"LANGUAGE=abc", "DEFAULT COMPANY=doze"}, 1, 1.0},
        {"out of range passes unchanged", {"LANGUAGE=7"}, 7, 1.0},
        {"case of the name ignored", {"language=2", "default company=5.5"}, 2, 5.5},
        {"empty values", {"LANGUAGE=", "DEFAULT COMPANY="}, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // setParams replaces the whole list, so no value of one case leaks into the next.
        base.setParams(c.params);
        EXPECT_EQ(quira::languageParameter(base), c.language);
        EXPECT_EQ(quira::defaultCompanyParameter(base), c.company);
    }
}

}  // namespace
