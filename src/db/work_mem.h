#pragma once
// A statement that needs more memory per sort or hash than the session gives.
//
// A server's work_mem is often its default (4 MB), under which a large grouping spills to
// disk and takes several times longer. The connection is the host's, whose settings are its
// own: WorkMemStatement raises work_mem for one statement only, as a transaction-local
// setting, and never lowers it.
//   - No transaction open: the statement runs in a transaction of its own (BEGIN, the local
//     setting, the statement, COMMIT, or ROLLBACK after a failure), so the setting ends with
//     it and the session is as it was found.
//   - Inside the host's transaction: the local setting is made, and the value found is set
//     back right after the statement. A failed statement aborts the host's transaction (or
//     subtransaction), whose rollback undoes the setting with everything else.
//   - A failed transaction, or a statement already running: nothing is changed.
//
//   db::WorkMemStatement memory(conn, 65536);   // at least 64 MB for what follows
//   ... run one statement ...
#include <QByteArray>

#include <libpq-fe.h>

namespace db {

class WorkMemStatement {
public:
    // `minimumKb` 0 (or less) does nothing. Throws DatabaseError when the server refuses.
    WorkMemStatement(PGconn* conn, int minimumKb);
    ~WorkMemStatement();
    WorkMemStatement(const WorkMemStatement&) = delete;
    WorkMemStatement& operator=(const WorkMemStatement&) = delete;

private:
    PGconn* m_conn = nullptr;
    bool m_ownTransaction = false;
    QByteArray m_restore;  // the host transaction's value to set back; empty: none
};

}  // namespace db
