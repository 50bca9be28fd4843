// Text through a host connection in another client encoding: the library reads and writes
// UTF-8 text correctly and the host's session keeps its encoding and its transaction.
#include "data_base.h"

#include "db/errors.h"

namespace {

using testsupport::rawValue;

// Latin-1 letters, and a euro sign that neither LATIN1 nor the C locale can carry.
const QString kAccented = QString::fromUtf8("Divisão por zero no cálculo: João, Ñandú, € 5");

struct Encoding {
    const char* name;
};
const Encoding kEncodings[] = {{"UTF8"}, {"LATIN1"}, {"WIN1252"}};

class ClientEncoding : public testsupport::DataBaseTest {
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        rawValue(host, "create table if not exists public.encoding_probe (id int primary key, t text)");
        rawValue(host, "delete from public.encoding_probe");
    }
    void useHostEncoding(const char* name) { ASSERT_EQ(PQsetClientEncoding(host, name), 0) << name; }
    std::string hostEncoding() const { return pg_encoding_to_char(PQclientEncoding(host)); }
};

TEST_F(ClientEncoding, TextCrossesEveryHostEncodingUnchanged)
{
    int id = 0;
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        useHostEncoding(e.name);
        ++id;

        // Parameter values and statement text go out as written.
        db::Query insert;
        insert.setSql(QStringLiteral("insert into public.encoding_probe values (:id, :t)"));
        insert.paramByName("id").asInteger(id);
        insert.paramByName("t").asString(kAccented);
        insert.execSql();
        db::Query literal;
        literal.setSql(QStringLiteral("insert into public.encoding_probe values (%1, '%2')").arg(id + 100).arg(kAccented));
        literal.execSql();

        // Rows and column names come back as the server holds them.
        auto q = openQuery(QStringLiteral("select t as \"Descrição\", (t = '%1')::int as same from public.encoding_probe "
                                          "where id in (%2, %3) order by id")
                               .arg(kAccented)
                               .arg(id)
                               .arg(id + 100));
        ASSERT_EQ(q->recordCount(), 2);
        EXPECT_EQ(q->field(0).serverName(), QString::fromUtf8("Descrição"));
        for (int row = 1; row <= 2; ++row) {
            q->setRecNo(row);
            EXPECT_EQ(q->fieldByName(QString::fromUtf8("DESCRIÇÃO")).asString(), kAccented);
            EXPECT_EQ(q->fieldByName("SAME").asInteger(), 1);
        }

        // The server's messages too.
        db::Query failing;
        failing.setSql(QStringLiteral("do $$ begin raise exception '%1'; end $$").arg(kAccented));
        try {
            failing.execSql();
            ADD_FAILURE() << "no error";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.message(), kAccented);
            EXPECT_TRUE(QString::fromUtf8(error.fullMessage()).contains(kAccented)) << error.fullMessage();
        }

        EXPECT_EQ(hostEncoding(), e.name);
        EXPECT_EQ(rawValue(host, "show client_encoding"), e.name);
    }
    // What the server stored, read on a UTF8 connection of its own.
    PGconn* check = testsupport::connectToShared();
    const std::string count = "select count(*) from public.encoding_probe where t = '" + kAccented.toStdString() + "'";
    EXPECT_EQ(rawValue(check, count.c_str()), "6");
    PQfinish(check);
}

// The switch lives and dies with each statement, inside the host's transaction as well,
// failing or not.
TEST_F(ClientEncoding, HostTransactionAndEncodingSurviveSuccessAndFailure)
{
    useHostEncoding("LATIN1");
    rawValue(host, "begin");
    rawValue(host, "insert into public.encoding_probe values (1, 'host row')");

    auto q = openQuery(QString::fromUtf8("select 'ação' as t"));
    EXPECT_EQ(q->field(0).asString(), QString::fromUtf8("ação"));
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_INTRANS);
    EXPECT_EQ(hostEncoding(), "LATIN1");

    db::Query failing;
    failing.setSql(QString::fromUtf8("select 1 / 0 as \"divisão\""));
    EXPECT_THROW(failing.open(), db::DatabaseError);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_INERROR);
    EXPECT_EQ(hostEncoding(), "LATIN1");

    // In the aborted transaction the library's statement fails with the server's reason.
    try {
        openQuery("select 1");
        ADD_FAILURE() << "ran in an aborted transaction";
    } catch (const db::DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("aborted"), std::string::npos) << error.what();
    }
    rawValue(host, "rollback");
    EXPECT_EQ(hostEncoding(), "LATIN1");
    EXPECT_EQ(rawValue(host, "show client_encoding"), "LATIN1");
    EXPECT_EQ(rawValue(host, "select count(*) from public.encoding_probe"), "0");
}

}  // namespace
