// A failure handed over while a statement is under way reaches the handler (the error
// window, which runs SQL of its own) once the statement ended, on a free connection.
#include "core/guard.h"

#include <QCoreApplication>
#include <stdexcept>

#include "data_base.h"
#include "db/cancel.h"

namespace {

class Guard : public testsupport::DataBaseTest {
protected:
    void TearDown() override
    {
        quira::setExceptionHandler({});
        DataBaseTest::TearDown();
    }
};

struct FailWhileWaiting : db::StatementWaiter {
    void wait(PGconn* conn) override
    {
        if (!failed) {
            failed = true;
            quira::guarded([] { throw std::runtime_error("generation failed"); });
        }
        db::waitForSocket(conn, 20);
    }
    bool failed = false;
};

TEST_F(Guard, AFailureDuringAStatementReachesTheHandlerOnceItEnded)
{
    QStringList shown;
    quira::setExceptionHandler([&](std::exception_ptr failure) {
        // What the error window does first: a lookup on the same connection.
        shown << QString::fromUtf8(quira::exceptionText(failure)) + QLatin1Char('/') +
                     testsupport::column(QStringLiteral("SELECT 'translated'")).join(QString());
    });
    FailWhileWaiting waiter;
    {
        db::StatementWaitScope scope(&waiter);
        EXPECT_EQ(testsupport::column(QStringLiteral("SELECT 'read'")), QStringList{QStringLiteral("read")});
    }
    EXPECT_TRUE(waiter.failed);
    EXPECT_TRUE(shown.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{QStringLiteral("generation failed/translated")});
}

}  // namespace
