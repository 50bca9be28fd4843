#pragma once
// The tests' database fixture, part one (libpq only): a scratch database of its own (the
// server catalogue, no business rows, see test_database.h) and a libpq connection to it, as
// a host holds one.
//
//   testsupport::ScratchDatabase host;                    // a new database, connected
//   host.exec("INSERT INTO quira_fis.empresa ...");
//   EXPECT_EQ(host.value("SELECT count(*) FROM quira_fis.empresa"), "1");
//
// The "Data_Base" of the data layer over such a database is in data_base.h.
#include <QString>
#include <stdexcept>
#include <string>

#include <libpq-fe.h>

#include "test_database.h"

namespace testsupport {

class ScratchDatabase {
public:
    // A new scratch database; `setupSql`, when given, runs on it first.
    explicit ScratchDatabase(const QString& setupSql = {}) : conninfo(scratchDatabase())
    {
        if (!setupSql.isEmpty())
            execSql(conninfo, setupSql);
        conn = PQconnectdb(conninfo.toUtf8().constData());
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error(message);
        }
    }
    ~ScratchDatabase() { PQfinish(conn); }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // Runs SQL on the connection; throws with the server's message.
    void exec(const QString& sql) const
    {
        PGresult* res = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(res);
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw std::runtime_error(message);
    }
    // The first column of the first row as text ("<null>" for null, "<none>" without rows).
    QString value(const QString& sql) const
    {
        PGresult* res = PQexec(conn, sql.toUtf8().constData());
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(res);
            PQclear(res);
            throw std::runtime_error(message);
        }
        QString text = PQntuples(res) == 0 ? QStringLiteral("<none>")
                       : PQgetisnull(res, 0, 0) ? QStringLiteral("<null>")
                                                : QString::fromUtf8(PQgetvalue(res, 0, 0));
        PQclear(res);
        return text;
    }

    QString conninfo;
    PGconn* conn = nullptr;
};

// The scratch database a whole test binary shares, made at first use.
inline ScratchDatabase& sharedScratchDatabase()
{
    static ScratchDatabase database;
    return database;
}

// A new libpq connection to the shared scratch database; the caller finishes it.
inline PGconn* connectToShared()
{
    PGconn* conn = PQconnectdb(sharedScratchDatabase().conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    return conn;
}

// Runs SQL on a raw connection; the first cell of the result ("" when none), or
// "ERROR: <message>" when the server refuses it.
inline std::string rawValue(PGconn* conn, const char* sql)
{
    PGresult* res = PQexec(conn, sql);
    std::string out;
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        out = std::string("ERROR: ") + PQresultErrorMessage(res);
    else if (PQntuples(res) > 0)
        out = PQgetvalue(res, 0, 0);
    PQclear(res);
    return out;
}

}  // namespace testsupport
