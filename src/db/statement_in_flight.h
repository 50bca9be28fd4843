#pragma once
// One statement at a time on a connection.
//
// libpq runs one statement per connection. While a statement waits for its answer, the
// installed waiter (db/cancel.h) lets the window's events run; one of them may try to send a
// statement of its own on the same connection (a translation lookup of the error window, a
// drill-down). The layer refuses that with a UsageError naming both statements, instead of
// letting libpq fail half-way or mix the two answers.
//
//   db::StatementInFlight sending(conn, text);   // UsageError when another one is under way
//   ... send, read to the end ...                // the scope ends: the connection is free
//
// What must run SQL but may be reached while a statement is under way (the error window)
// waits for it: afterStatements(fn) runs fn at once when no statement is under way, else
// queues it; once the last one ends, the queue goes to the event loop in order (run there,
// never on the stack of the statement that ended). Without a QCoreApplication the queue
// runs when the last statement ends.
//
// The registry is process-wide and locked: a connection of another thread registers too.
#include <QByteArray>
#include <functional>

#include <libpq-fe.h>

namespace db {

class StatementInFlight {
public:
    // Registers `text` as under way on `conn`; UsageError when one already is.
    StatementInFlight(PGconn* conn, const QByteArray& text);
    ~StatementInFlight();
    StatementInFlight(const StatementInFlight&) = delete;
    StatementInFlight& operator=(const StatementInFlight&) = delete;

private:
    PGconn* m_conn;
};

// True while a statement is under way on `conn` (on any connection when null).
bool statementInFlight(PGconn* conn = nullptr);

// Runs `fn` now when no statement is under way on any connection, else after the last ends.
void afterStatements(std::function<void()> fn);

}  // namespace db
