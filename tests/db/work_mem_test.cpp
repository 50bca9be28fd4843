// A query that asks for more work_mem gets it for its own statement only: the host's session
// keeps its value, its transaction state and where the value came from, whether the
// statement succeeds or fails, inside the host's transaction or outside one.
#include "data_base.h"

#include "db/errors.h"

namespace {

using testsupport::rawValue;

constexpr int kMinimumKb = 64 * 1024;

class WorkMem : public testsupport::DataBaseTest {
protected:
    // work_mem as the statement itself sees it.
    std::string seenByStatement(int minimumKb, const char* sql = "select current_setting('work_mem') as w")
    {
        db::Query q;
        q.setSql(QString::fromLatin1(sql));
        q.setMinimumWorkMem(minimumKb);
        q.open();
        return q.field(0).asString().toStdString();
    }
    std::string source() { return rawValue(host, "select source from pg_settings where name = 'work_mem'"); }
};

TEST_F(WorkMem, RaisedForTheStatementOnlyAndNeverLowered)
{
    struct Case {
        const char* name;
        const char* hostSetting;  // nullptr: the server's own
        bool hostTransaction;
        int minimumKb;
        const char* seen;
    };
    const Case cases[] = {
        {"server default, idle", nullptr, false, kMinimumKb, "64MB"},
        {"host's 4MB, idle", "set work_mem = '4MB'", false, kMinimumKb, "64MB"},
        {"host's 4MB, in its transaction", "set work_mem = '4MB'", true, kMinimumKb, "64MB"},
        {"host's local 2MB in its transaction", "set local work_mem = '2MB'", true, kMinimumKb, "64MB"},
        {"host's 128MB is kept", "set work_mem = '128MB'", false, kMinimumKb, "128MB"},
        {"host's 128MB kept in its transaction", "set work_mem = '128MB'", true, kMinimumKb, "128MB"},
        {"no minimum asked", "set work_mem = '4MB'", false, 0, "4MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rawValue(host, "reset work_mem");
        if (c.hostTransaction)
            rawValue(host, "begin");
        if (c.hostSetting)
            rawValue(host, c.hostSetting);
        const std::string before = rawValue(host, "show work_mem");
        const std::string sourceBefore = source();
        const PGTransactionStatusType state = PQtransactionStatus(host);

        EXPECT_EQ(seenByStatement(c.minimumKb), c.seen);

        EXPECT_EQ(PQtransactionStatus(host), state);
        EXPECT_EQ(rawValue(host, "show work_mem"), before);
        EXPECT_EQ(source(), sourceBefore);
        if (c.hostTransaction)
            rawValue(host, "commit");
    }
    rawValue(host, "reset work_mem");
}

TEST_F(WorkMem, AFailedStatementLeavesTheSessionAsFound)
{
    rawValue(host, "set work_mem = '4MB'");
    // Outside a transaction: the error is reported and the connection is idle again.
    EXPECT_THROW(seenByStatement(kMinimumKb, "select 1 / 0 as w"), db::DatabaseError);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
    EXPECT_EQ(rawValue(host, "show work_mem"), "4MB");

    // Inside the host's transaction: it fails as the host's own statement would, and the
    // host's rollback takes the raised value with it.
    rawValue(host, "begin");
    EXPECT_THROW(seenByStatement(kMinimumKb, "select 1 / 0 as w"), db::DatabaseError);
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_INERROR);
    rawValue(host, "rollback");
    EXPECT_EQ(rawValue(host, "show work_mem"), "4MB");

    // After a savepoint: rolling back to it restores the value found there.
    rawValue(host, "begin");
    rawValue(host, "savepoint s");
    EXPECT_THROW(seenByStatement(kMinimumKb, "select 1 / 0 as w"), db::DatabaseError);
    rawValue(host, "rollback to savepoint s");
    EXPECT_EQ(rawValue(host, "show work_mem"), "4MB");
    EXPECT_EQ(seenByStatement(kMinimumKb), "64MB");
    EXPECT_EQ(rawValue(host, "show work_mem"), "4MB");
    rawValue(host, "commit");
    rawValue(host, "reset work_mem");
}

}  // namespace
