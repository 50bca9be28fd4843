#pragma once
// The library's statements speak UTF-8 on any connection.
//
// Every text the library sends or reads (statements, parameter values, rows, column names,
// the server's messages) is UTF-8, but a host's connection may use another client encoding
// (LATIN1, WIN1252, ...). Utf8Statement switches the connection to UTF8 for the lifetime of
// one statement and gives the host its own encoding back when it ends, so the host finds its
// session as it left it after every call. On a connection already in UTF8 it does nothing
// and costs no round trip.
//
// When the statement fails inside the host's transaction, the server undoes the switch with
// the failed transaction (or subtransaction) and reports the host's encoding again before the
// restore runs: the restore then has nothing left to do. The host's transaction state is
// never touched.
//
//   db::Utf8Statement utf8(conn);       // throws DatabaseError when the server refuses
//   PGresult* res = PQexecParams(conn, ...);
#include <QByteArray>

#include <libpq-fe.h>

namespace db {

class Utf8Statement {
public:
    explicit Utf8Statement(PGconn* conn);
    ~Utf8Statement();
    Utf8Statement(const Utf8Statement&) = delete;
    Utf8Statement& operator=(const Utf8Statement&) = delete;

private:
    PGconn* m_conn = nullptr;
    QByteArray m_hostEncoding;  // empty when nothing was switched
};

}  // namespace db
