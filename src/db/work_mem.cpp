/*
 * Raises work_mem with a transaction-local set_config before a statement and ends that setting in
 * the destructor. The constructor records in m_conn and m_ownTransaction what has to be undone; a
 * null m_conn means nothing.
 */
#include "db/work_mem.h"

#include <QString>

#include "db/errors.h"

namespace db {
namespace {

// Raises work_mem to `kb` for the current transaction unless it is already as high; returns
// the value found.
const char* const kRaise =
    "SELECT current_setting('work_mem'), "
    "set_config('work_mem', CASE WHEN pg_size_bytes(current_setting('work_mem')) < $1::bigint * 1024 "
    "THEN $1 || 'kB' ELSE current_setting('work_mem') END, true)";

PGresult* exec(PGconn* conn, const char* sql, const char* parameter = nullptr)
{
    return PQexecParams(conn, sql, parameter ? 1 : 0, nullptr, parameter ? &parameter : nullptr, nullptr, nullptr, 0);
}

// Takes over a failed result: it copies the message, clears the result and throws. After a normal
// return the caller still has to clear it.
void check(PGconn* conn, PGresult* res)
{
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return;
    const QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    PQclear(res);
    throw DatabaseError(text.toStdString());
}

}  // namespace

WorkMemStatement::WorkMemStatement(PGconn* conn, int minimumKb)
{
    if (minimumKb <= 0 || !conn || PQstatus(conn) != CONNECTION_OK)
        return;
    const PGTransactionStatusType state = PQtransactionStatus(conn);
    if (state != PQTRANS_IDLE && state != PQTRANS_INTRANS)
        return;
    const QByteArray kb = QByteArray::number(minimumKb);
    if (state == PQTRANS_IDLE) {
        PGresult* begin = exec(conn, "BEGIN");
        check(conn, begin);
        PQclear(begin);
        m_conn = conn;
        m_ownTransaction = true;
    }
    PGresult* res = exec(conn, kRaise, kb.constData());
    try {
        check(conn, res);
    } catch (...) {
        // A throwing constructor gets no destructor call, so the transaction opened above is
        // rolled back here.
        if (m_ownTransaction)
            PQclear(exec(conn, "ROLLBACK"));
        throw;
    }
    if (!m_ownTransaction) {
        const QByteArray found = PQgetvalue(res, 0, 0);
        // Equal columns mean the value was already high enough, say 128MB against 65536 kB; m_conn
        // then stays null and the destructor does nothing.
        if (found != PQgetvalue(res, 0, 1)) {
            m_conn = conn;
            m_restore = found;
        }
    }
    PQclear(res);
}

WorkMemStatement::~WorkMemStatement()
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    // The transaction's state on the connection decides, not whether an exception is passing. If
    // the statement ended the transaction itself, the state is idle and nothing is sent.
    const PGTransactionStatusType state = PQtransactionStatus(m_conn);
    if (m_ownTransaction) {
        if (state == PQTRANS_INTRANS)
            PQclear(exec(m_conn, "COMMIT"));
        else if (state == PQTRANS_INERROR)
            PQclear(exec(m_conn, "ROLLBACK"));
    } else if (state == PQTRANS_INTRANS) {
        PQclear(exec(m_conn, "SELECT set_config('work_mem', $1, true)", m_restore.constData()));
    }
}

}  // namespace db
