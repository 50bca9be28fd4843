// Long runs and lost connections: Cancel while the server works stops the statement and
// leaves the connection usable; a backend ended before or during a run fails with the
// server's text, and a run on a fresh connection works.
#include <QProgressDialog>
#include <QPushButton>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <optional>

#include "db/query.h"
#include "run_fixture.h"
#include "statement/queries/statement_query_set.h"
#include "statement/preview/statement_progress.h"
#include "statement/run/statement_run.h"

using quira::StatementRunStatus;

namespace {

class LongRun : public ::testing::Test {
protected:
    void SetUp() override { runtest::database(); }
    void TearDown() override
    {
        if (PQstatus(runtest::database().database().handle()) != CONNECTION_OK)
            runtest::database().reconnect();
    }
    quira::StatementQuerySet queries;
};

TEST_F(LongRun, CancelStopsTheServerAndTheNextRunWorks)
{
    runtest::HeldStatements held;
    QString label;
    bool stoppedWhileHeld = false;
    {
        quira::StatementProgress progress(nullptr, {});
        // Cancel once the dialog shows and the server is inside the statement.
        const auto click = runtest::once([&] { return progress.shown() && held.waiting(); }, [&] {
            label = progress.dialog()->labelText();
            progress.dialog()->findChild<QPushButton*>()->click();
        });
        const auto r = quira::prepareStatementRun(runtest::januaryOptions(), queries, progress);
        EXPECT_EQ(r.status, StatementRunStatus::Cancelled);
        // The lock is still held: the statement cannot have finished, the server stopped it.
        stoppedWhileHeld = held.idle();
    }
    EXPECT_TRUE(stoppedWhileHeld);
    EXPECT_EQ(label, QStringLiteral("Consultando o banco de dados..."));
    EXPECT_FALSE(queries.Q_RelatorioSintetico.active());
    EXPECT_EQ(PQtransactionStatus(runtest::database().database().handle()), PQTRANS_IDLE);

    held.release();
    quira::StatementProgress progress(nullptr, {});
    const auto again = quira::prepareStatementRun(runtest::januaryOptions(), queries, progress);
    EXPECT_EQ(again.status, StatementRunStatus::Ready);
    EXPECT_TRUE(queries.Q_RelatorioSintetico.active());
}

// The dialog waits for its delay: a run that ends before it shows none, a run the server
// holds past a delay of 0 shows it while the statement is under way.
TEST_F(LongRun, TheDialogShowsOnceTheRunOutlastsItsDelay)
{
    // Longer than any run of the fixture, however busy the machine.
    constexpr int kLongerThanTheRun = 10 * 60 * 1000;
    struct Case {
        const char* name;
        int delayMs;
        bool held;  // the server holds the statement until the dialog was looked at
        bool shown;
    } cases[] = {
        {"quick run, delay beyond it", kLongerThanTheRun, false, false},
        {"held run, delay 0", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<runtest::HeldStatements> held;
        if (c.held)
            held.emplace();
        quira::StatementProgress progress(nullptr, {}, c.delayMs);
        bool shownWhileHeld = false;
        const auto look = runtest::once([&] { return held && held->waiting(); }, [&] {
            shownWhileHeld = progress.shown();
            held->release();
        });
        const auto r = quira::prepareStatementRun(runtest::januaryOptions(), queries, progress);
        EXPECT_EQ(r.status, StatementRunStatus::Ready);
        if (c.shown) {
            EXPECT_TRUE(shownWhileHeld);
            ASSERT_NE(progress.dialog(), nullptr);
            EXPECT_EQ(progress.dialog()->labelText(), QStringLiteral("Consultando o banco de dados..."));
        } else {
            EXPECT_EQ(progress.dialog(), nullptr);
        }
    }
}

TEST_F(LongRun, BackendEndedDuringTheRun)
{
    runtest::HeldStatements held;
    quira::StatementProgress progress(nullptr, {});
    const auto end = runtest::once([&] { return held.waiting(); }, [] { runtest::database().terminateBackend(); });
    try {
        quira::prepareStatementRun(runtest::januaryOptions(), queries, progress);
        FAIL() << "the run went on without its connection";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("terminating connection due to administrator command"));
    }
    EXPECT_FALSE(queries.Q_RelatorioSintetico.active());

    held.release();
    runtest::database().reconnect();
    const auto r = quira::prepareStatementRun(runtest::januaryOptions(), queries, progress);
    EXPECT_EQ(r.status, StatementRunStatus::Ready);
}

TEST_F(LongRun, BackendEndedBeforeTheRun)
{
    runtest::database().terminateBackend();
    try {
        // No window: the plain wait on the socket.
        quira::StatementRunNotices silent;
        quira::prepareStatementRun(runtest::januaryOptions(), queries, silent);
        FAIL() << "the run went on without its connection";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("terminating connection due to administrator command"));
    }
    runtest::database().reconnect();
    quira::StatementProgress progress(nullptr, {});
    const auto r = quira::prepareStatementRun(runtest::januaryOptions(), queries, progress);
    EXPECT_EQ(r.status, StatementRunStatus::Ready);
}

}  // namespace
