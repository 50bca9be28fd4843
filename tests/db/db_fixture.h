#pragma once
// A scratch database per test binary, and a host connection adopted by "Data_Base".
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QString>
#include <memory>

#include "db/database.h"
#include "db/query.h"
#include "test_database.h"

namespace dbtest {

inline const QString& conninfo()
{
    static const QString info = testsupport::scratchDatabase();
    return info;
}

inline PGconn* connect()
{
    PGconn* conn = PQconnectdb(conninfo().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK)
        ADD_FAILURE() << PQerrorMessage(conn);
    return conn;
}

// Runs SQL on a raw connection; returns the first cell of the result ("" when none).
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

// The host's connection, adopted by a Database named "Data_Base".
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = connect();
        base = std::make_unique<db::Database>();
        base->adoptHandle(host);
    }
    void TearDown() override
    {
        base.reset();
        PQfinish(host);
    }

    // A query opened on Data_Base with the given statement.
    std::unique_ptr<db::Query> openQuery(const QString& sql)
    {
        auto q = std::make_unique<db::Query>();
        q->setSql(sql);
        q->open();
        return q;
    }

    PGconn* host = nullptr;
    std::unique_ptr<db::Database> base;
};

}  // namespace dbtest
