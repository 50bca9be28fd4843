/*
 * Runs statements through libpq's asynchronous calls so that the wait for the server can be handed
 * to an installed object. execParams sends and leaves the reading to readResults, which calls the
 * waiter, or polls the socket itself, until a result is ready. The waiter pointer is process-wide,
 * and each scope restores the one it found, so scopes must end in reverse order of creation.
 */
#include "db/cancel.h"

#include <poll.h>

#include "db/errors.h"

namespace db {
namespace {

StatementWaiter*& installedWaiter()
{
    static StatementWaiter* waiter = nullptr;
    return waiter;
}

}  // namespace

StatementWaiter* statementWaiter()
{
    return installedWaiter();
}

StatementWaitScope::StatementWaitScope(StatementWaiter* waiter) : m_previous(installedWaiter())
{
    installedWaiter() = waiter;
}

StatementWaitScope::~StatementWaitScope()
{
    installedWaiter() = m_previous;
}

bool waitForSocket(PGconn* conn, int timeoutMs)
{
    pollfd fd{};
    fd.fd = PQsocket(conn);
    if (fd.fd < 0)
        return true;  // no socket: let libpq report the broken connection
    fd.events = POLLIN;
    // A poll error such as an interrupting signal also counts as readable; readResults then just
    // checks PQisBusy again. A timeout of -1 waits without limit.
    return ::poll(&fd, 1, timeoutMs) != 0;
}

PGresult* execParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                     const char* const* paramValues)
{
    if (!PQsendQueryParams(conn, command, nParams, paramTypes, paramValues, nullptr, nullptr, 0))
        return nullptr;
    PGresult* last = nullptr;
    PGresult* failure = readResults(conn, [&](PGresult* res) {
        // Each new result frees the one before it, so only the last survives; PQclear accepts the
        // initial null.
        PQclear(last);
        last = res;
    });
    if (!failure)
        return last;
    PQclear(last);
    return failure;
}

PGresult* readResults(PGconn* conn, const std::function<void(PGresult*)>& take)
{
    // Read once, so installing another waiter during the wait does not affect this statement.
    StatementWaiter* waiter = installedWaiter();
    PGresult* failure = nullptr;
    for (;;) {
        bool readable = true;
        while (readable && PQisBusy(conn)) {
            if (waiter)
                waiter->wait(conn);
            else
                waitForSocket(conn, -1);
            // A lost connection makes the next PQgetResult return the failure.
            readable = PQconsumeInput(conn) != 0;
        }
        PGresult* res = PQgetResult(conn);
        if (!res)
            break;
        const ExecStatusType status = PQresultStatus(res);
        // After the first failure the remaining results are still fetched and freed, because libpq
        // accepts no new command until PQgetResult has returned null.
        if (failure)
            PQclear(res);
        else if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE)
            failure = res;
        else
            take(res);
        if (PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    return failure;
}

bool requestCancel(PGconn* conn, QString* error)
{
    PGcancel* cancel = conn ? PQgetCancel(conn) : nullptr;
    if (!cancel) {
        if (error)
            *error = QStringLiteral("no connection to cancel");
        return false;
    }
    char buffer[256] = {};
    // Success means only that the request was sent; whether the statement stopped shows in the
    // result readResults gets.
    const bool sent = PQcancel(cancel, buffer, int(sizeof buffer)) != 0;
    PQfreeCancel(cancel);
    if (!sent && error)
        *error = QString::fromUtf8(buffer).trimmed();
    return sent;
}

bool isCancellation(const DatabaseError& error)
{
    return error.sqlstate() == "57014";
}

}  // namespace db
