#pragma once
// A scratch database with the catalogue and a libpq connection to it, as a host holds one.
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include <libpq-fe.h>

#include "test_database.h"

class HostConnection {
public:
    HostConnection() : conninfo(testsupport::scratchDatabase())
    {
        conn = PQconnectdb(conninfo.toUtf8().constData());
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
    }
    ~HostConnection() { PQfinish(conn); }
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    // Runs SQL on the host's connection; throws with the server's message.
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
