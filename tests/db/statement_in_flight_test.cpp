// One statement at a time on a connection: what a waiter's events try to send on the same
// connection is refused naming both statements, the statement under way ends normally, and
// what was put off until it ends runs afterwards, in order, on a free connection.
#include "db/statement_in_flight.h"

#include <QCoreApplication>
#include <functional>

#include "data_base.h"
#include "db/cancel.h"

namespace {

enum class Send { Open, ExecSql };

// Runs `sql` on Data_Base the way `how` says; the first column of an open as text.
QString send(Send how, const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    if (how == Send::ExecSql) {
        q.execSql();
        return {};
    }
    q.open();
    return q.field(0).asString();
}

// Runs `event` once, at the first wait, as a window's queued event would.
struct EventWhileWaiting : db::StatementWaiter {
    explicit EventWhileWaiting(std::function<void()> event) : event(std::move(event)) {}
    void wait(PGconn* conn) override
    {
        if (event)
            std::exchange(event, {})();
        db::waitForSocket(conn, 20);
    }
    std::function<void()> event;
};

class InFlight : public testsupport::DataBaseTest {};

TEST_F(InFlight, ASecondStatementIsRefusedNamingBothAndTheFirstEndsNormally)
{
    struct Case {
        const char* name;
        Send first;
        Send second;
    } cases[] = {
        {"open during open", Send::Open, Send::Open},
        {"execSql during open", Send::Open, Send::ExecSql},
        {"open during execSql", Send::ExecSql, Send::Open},
        {"execSql during execSql", Send::ExecSql, Send::ExecSql},
    };
    const QString firstSql = QStringLiteral("SELECT 'first statement' AS \"F\"");
    const QString secondSql = QStringLiteral("SELECT 'second statement' AS \"S\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        bool refusedAsUsage = false;
        EventWhileWaiting waiter([&] {
            try {
                send(c.second, secondSql);
            } catch (const db::UsageError& e) {
                refusedAsUsage = true;
                refusal = e.message();
            } catch (const std::exception& e) {
                refusal = QString::fromUtf8(e.what());
            }
        });
        QString firstResult;
        {
            db::StatementWaitScope scope(&waiter);
            firstResult = send(c.first, firstSql);
        }
        EXPECT_TRUE(refusedAsUsage) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(firstSql)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(secondSql)) << refusal.toStdString();
        if (c.first == Send::Open) {
            EXPECT_EQ(firstResult, QStringLiteral("first statement"));
        }
        EXPECT_EQ(PQtransactionStatus(host), PQTRANS_IDLE);
        EXPECT_FALSE(db::statementInFlight());
        EXPECT_EQ(send(Send::Open, secondSql), QStringLiteral("second statement"));
    }
}

TEST_F(InFlight, AnotherConnectionIsFreeMeanwhile)
{
    PGconn* otherConnection = testsupport::connectToShared();
    db::Database other(QStringLiteral("Other_Base"));
    other.adoptHandle(otherConnection);
    QString otherResult;
    EventWhileWaiting waiter([&] {
        db::Query q(QStringLiteral("Other_Base"));
        q.setSql(QStringLiteral("SELECT 'other connection' AS \"O\""));
        q.open();
        otherResult = q.field(0).asString();
    });
    db::StatementWaitScope scope(&waiter);
    EXPECT_EQ(send(Send::Open, QStringLiteral("SELECT 'data base' AS \"D\"")), QStringLiteral("data base"));
    EXPECT_EQ(otherResult, QStringLiteral("other connection"));
    other.close();
    PQfinish(otherConnection);
}

TEST_F(InFlight, WhatWaitsForTheStatementRunsAfterItInOrderOnAFreeConnection)
{
    QStringList ran;
    bool ranWhileUnderWay = false;
    EventWhileWaiting waiter([&] {
        db::afterStatements([&] { ran << send(Send::Open, QStringLiteral("SELECT 'one' AS \"N\"")); });
        db::afterStatements([&] { ran << send(Send::Open, QStringLiteral("SELECT 'two' AS \"N\"")); });
        ranWhileUnderWay = !ran.isEmpty();
    });
    {
        db::StatementWaitScope scope(&waiter);
        send(Send::Open, QStringLiteral("SELECT 1 AS \"X\""));
    }
    EXPECT_FALSE(ranWhileUnderWay);
    // Handed to the event loop, never run on the stack of the statement that ended.
    EXPECT_TRUE(ran.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    // With nothing under way it runs at once.
    bool now = false;
    db::afterStatements([&] { now = true; });
    EXPECT_TRUE(now);
}

}  // namespace
