/*
 * Gives the run tests one scratch database and ways to disturb its session. database() builds it
 * on first use, and column(), setHeld() and HeldStatements all work on that same session.
 * HeldStatements blocks the session's statements with an advisory lock held on a second
 * connection, and watches them from there. A test usually pairs that with once(), which polls a
 * condition such as waiting() from the event loop and then acts.
 */
#include "run_fixture.h"

#include <QTimer>
#include <libpq-fe.h>
#include <stdexcept>

#include "db/query.h"
#include "test_database.h"

namespace runtest {

RunDatabase::RunDatabase() : m_conninfo(testsupport::scratchDatabase())
{
    const QString root = testsupport::sourceRoot();
    testsupport::runSqlFile(m_conninfo, root + QStringLiteral("/tests/statement/queries/cases/masters.sql"));
    testsupport::runSqlFile(m_conninfo, root + QStringLiteral("/tests/statement/run/run_fixture.sql"));
    m_database.setParams({QStringLiteral("SERVER NAME=") + m_conninfo});
    m_database.open();
}

RunDatabase::~RunDatabase()
{
    m_database.close();
    // Still null when reconnect() never ran; PQfinish accepts that.
    PQfinish(m_hostConnection);
}

void RunDatabase::terminateBackend()
{
    // The pid comes from the client's handle, so nothing has to run on a session that may be busy.
    const int pid = PQbackendPID(m_database.handle());
    testsupport::execSql(testsupport::adminConninfo(),
                         QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
}

void RunDatabase::reconnect()
{
    // Connects before touching the old connection: if this fails, the throw leaves the database as
    // it was.
    PGconn* conn = PQconnectdb(m_conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied first, because PQfinish frees the connection's message buffer.
        const std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(why);
    }
    PQsetClientEncoding(conn, "UTF8");
    m_database.close();
    PQfinish(m_hostConnection);
    m_hostConnection = conn;
    m_database.adoptHandle(conn);
}

RunDatabase& database()
{
    static RunDatabase d;
    return d;
}

namespace {

void setHeld(bool on)
{
    db::Query q;
    q.setSql(on ? QStringLiteral("SET quira_test.held = 'on'") : QStringLiteral("SET quira_test.held = 'off'"));
    q.execSql();
}

}  // namespace

HeldStatements::HeldStatements() : m_holder(database().conninfo())
{
    // A session-level lock outlasts transactions. It is taken before the setting goes on, so a
    // statement that sees the setting finds the lock taken.
    m_holder.exec("SELECT pg_advisory_lock(2801)");
    setHeld(true);
}

HeldStatements::~HeldStatements()
{
    release();
    // A test may have ended the backend; a new session starts without the setting.
    if (PQstatus(database().database().handle()) == CONNECTION_OK
        && PQtransactionStatus(database().database().handle()) == PQTRANS_IDLE)
        setHeld(false);
}

void HeldStatements::release()
{
    // The destructor calls release() again after a test did; the flag keeps the unlock to one.
    if (m_held)
        m_holder.exec("SELECT pg_advisory_unlock(2801)");
    m_held = false;
}

std::string HeldStatements::activity(const char* column)
{
    const int pid = PQbackendPID(database().database().handle());
    // The column is spliced in as SQL, so waiting() can pass an expression. The query runs on the
    // holder's connection because the watched session may be blocked.
    const auto rows = m_holder.column(std::string("SELECT ") + column
                                      + " FROM pg_stat_activity WHERE pid = " + std::to_string(pid));
    // A vanished backend gives no row, and one that waits for nothing gives a null wait event;
    // both become an empty string, so waiting() is false.
    return rows.empty() || !rows.front() ? std::string() : *rows.front();
}

bool HeldStatements::waiting()
{
    return activity("wait_event_type || ':' || wait_event") == "Lock:advisory";
}

bool HeldStatements::idle()
{
    // An open transaction between statements reads "idle in transaction" and does not count.
    return activity("state") == "idle";
}

std::unique_ptr<QTimer> once(std::function<bool()> ready, std::function<void()> act)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);  // how often to look, not how long to wait
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, ready = std::move(ready), act = std::move(act)] {
        if (!ready())
            return;
        // Stopped before acting: if act() runs an event loop, another tick must not call it again.
        t->stop();
        act();
    });
    timer->start();
    return timer;
}

QStringList column(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

quira::StatementOptions januaryOptions()
{
    quira::StatementOptions o;
    o.empresas = {QStringLiteral("1")};
    o.almoxarifado = 1;
    o.dataInicialTexto = QStringLiteral("01/01/2024");
    o.dataFinalTexto = QStringLiteral("31/01/2024");
    o.filtrarMoeda = 1;
    o.variante = quira::StatementVariant::Sintetico;
    return o;
}

}  // namespace runtest
