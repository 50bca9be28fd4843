// Waiting for the server through a waiter, and cancelling the statement under way.
#include "db/cancel.h"

#include <QElapsedTimer>

#include "data_base.h"

namespace {

// Cancels the statement once it has waited `afterMs`; counts its calls.
struct CancellingWaiter : db::StatementWaiter {
    // The clock starts at construction, not when the statement is sent, so build the waiter right
    // before the query runs.
    explicit CancellingWaiter(int afterMs) : afterMs(afterMs) { clock.start(); }
    void wait(PGconn* conn) override
    {
        ++calls;
        // Once a request has gone out, sent stops further ones; if the request fails, sent stays
        // false and the next call tries again.
        if (!sent && clock.elapsed() >= afterMs)
            sent = db::requestCancel(conn, &error);
        // This wait has to end by itself while the server is silent. Otherwise the clock would not
        // be looked at again and the cancel would never be sent.
        db::waitForSocket(conn, 20);
    }
    int afterMs;
    QElapsedTimer clock;
    int calls = 0;
    bool sent = false;
    QString error;
};

class Cancel : public testsupport::DataBaseTest {};

TEST_F(Cancel, WaiterRunsWhileTheServerWorksAndCancelStopsTheStatement)
{
    // The waiter is declared before the scope that points to it, so the scope ends first and never
    // refers to a destroyed waiter.
    CancellingWaiter waiter(200);
    db::StatementWaitScope scope(&waiter);
    db::Query q;
    // The sleep of 20 seconds is far longer than the 200 ms before the cancel, so the statement
    // cannot finish first.
    q.setSql(QStringLiteral("SELECT pg_sleep(20) AS \"S\", :p AS \"P\""));
    q.paramByName(QStringLiteral("p")).asString(QStringLiteral("x"));
    try {
        q.open();
        FAIL() << "the statement was not cancelled";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(db::isCancellation(e)) << e.what();
    }
    EXPECT_TRUE(waiter.sent) << waiter.error.toStdString();
    // Several calls prove that the waiter runs repeatedly during the statement, not just once at
    // its start.
    EXPECT_GT(waiter.calls, 3);
    EXPECT_FALSE(q.active());
    // The connection is still the host's and usable.
    EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
    db::Query again;
    again.setSql(QStringLiteral("SELECT 41 + 1 AS \"N\""));
    again.open();
    EXPECT_EQ(again.fieldByName(QStringLiteral("N")).asInteger(), 42);
}

TEST_F(Cancel, WithoutAWaiterResultsAndErrorsAreTheBlockingOnes)
{
    EXPECT_EQ(db::statementWaiter(), nullptr);
    db::Query q;
    q.setSql(QStringLiteral("SELECT 1 / 0 AS \"X\""));
    try {
        q.open();
        FAIL();
    } catch (const db::DatabaseError& e) {
        // Division by zero has its own SQLSTATE, 22012, so isCancellation must tell it apart from
        // a cancelled statement.
        EXPECT_STREQ(e.what(), "division by zero");
        EXPECT_EQ(e.sqlstate(), "22012");
        EXPECT_FALSE(db::isCancellation(e));
    }
    db::Query multi;
    multi.setSql(QStringLiteral("SELECT 1 AS \"A\" UNION ALL SELECT 2"));
    multi.open();
    EXPECT_EQ(multi.recordCount(), 2);
}

TEST_F(Cancel, ScopesNestAndRestore)
{
    // No statement runs here, so the large delay is never reached; only which waiter is current
    // matters.
    CancellingWaiter outer(1000000), inner(1000000);
    {
        db::StatementWaitScope a(&outer);
        {
            db::StatementWaitScope b(&inner);
            EXPECT_EQ(db::statementWaiter(), &inner);
        }
        EXPECT_EQ(db::statementWaiter(), &outer);
    }
    EXPECT_EQ(db::statementWaiter(), nullptr);
}

TEST_F(Cancel, CancelWithNothingRunningIsHarmless)
{
    QString error;
    EXPECT_TRUE(db::requestCancel(host, &error)) << error.toStdString();
    EXPECT_FALSE(db::requestCancel(nullptr, &error));
    db::Query q;
    // The request sent to the idle connection must not strike the statement that comes after it.
    q.setSql(QStringLiteral("SELECT 7 AS \"N\""));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 7);
}

}  // namespace
