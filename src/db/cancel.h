#pragma once
// Long statements: waiting for the server without freezing the caller, and stopping it.
//
// Statements are sent without blocking and their answer awaited on the socket. While a
// waiter is installed (StatementWaitScope), it is called each time the layer has to wait for
// the server's answer instead: a window
// uses it to keep its progress dialog painted and to offer Cancel, which asks the server to
// stop the statement (requestCancel). The cancelled statement then fails with SQLSTATE 57014
// like any other server error, and the connection stays usable.
//
//   struct Ui : db::StatementWaiter {
//       void wait(PGconn* conn) override { pollSocket(conn, 30); processEvents(); ... }
//   } ui;
//   db::StatementWaitScope scope(&ui);
//   query.open();                       // ui.wait runs until the rows arrive
//
// A waiter must not run statements on the connection it waits for.
#include <QString>
#include <functional>

#include <libpq-fe.h>

namespace db {

class DatabaseError;

class StatementWaiter {
public:
    virtual ~StatementWaiter() = default;
    // Called while a statement on `conn` has no answer yet; returns when the socket may
    // have data or after a short while (the layer calls again while it waits).
    virtual void wait(PGconn* conn) = 0;
};

// The installed waiter, or nullptr.
StatementWaiter* statementWaiter();

// Installs `waiter` for the lifetime of the scope; restores the previous one after.
class StatementWaitScope {
public:
    explicit StatementWaitScope(StatementWaiter* waiter);
    ~StatementWaitScope();
    StatementWaitScope(const StatementWaitScope&) = delete;
    StatementWaitScope& operator=(const StatementWaitScope&) = delete;

private:
    StatementWaiter* m_previous;
};

// PQexecParams (text results), waiting through the installed waiter when there is one.
// Returns the last result, or the first failed one (so a backend that ends reports the
// server's own text, not only that the socket closed); nullptr when nothing could be sent
// (the reason is in PQerrorMessage).
PGresult* execParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                     const char* const* paramValues);

// Reads the results of the statement just sent on `conn` until the connection is idle
// again, waiting through the installed waiter when there is one. Each result before the
// first failure goes to `take`, which owns it; the first failure is returned (the caller
// clears it; it is the server's own text, libpq's note that the socket closed comes after
// it), nullptr when there is none.
PGresult* readResults(PGconn* conn, const std::function<void(PGresult*)>& take);

// Blocks up to `timeoutMs` until the connection's socket is readable; false on timeout.
bool waitForSocket(PGconn* conn, int timeoutMs);

// Asks the server to cancel the statement `conn` is running (a separate short connection,
// PQgetCancel + PQcancel). False with the reason in `error` when the request could not be
// sent. Harmless when nothing runs.
bool requestCancel(PGconn* conn, QString* error = nullptr);

// True for the failure of a statement the server cancelled (SQLSTATE 57014).
bool isCancellation(const DatabaseError& error);

}  // namespace db
