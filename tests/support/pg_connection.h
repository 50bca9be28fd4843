#pragma once
// A libpq connection for the catalogue tests: runs SQL and returns the first column of every
// row as text (an empty optional for a null), or the server's error message.
#include <libpq-fe.h>

#include <QString>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

using Value = std::optional<std::string>;

class PgConnection {
public:
    explicit PgConnection(const QString& conninfo)
        : conn_(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw std::runtime_error("connect: " + msg);
        }
    }
    ~PgConnection() { PQfinish(conn_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Rows of the statement (column 0 of each); throws with the server's message on failure.
    std::vector<Value> column(const std::string& sql, const std::vector<Value>& params = {},
                              const std::vector<Oid>& types = {})
    {
        std::string error;
        auto rows = run(sql, params, types, &error);
        if (!error.empty())
            throw std::runtime_error(error);
        return rows;
    }

    // The single value of a one-row statement.
    Value value(const std::string& sql, const std::vector<Value>& params = {},
                const std::vector<Oid>& types = {})
    {
        auto rows = column(sql, params, types);
        if (rows.size() != 1)
            throw std::runtime_error("expected one row from: " + sql);
        return rows.front();
    }

    void exec(const std::string& sql) { column(sql); }

    // The server's primary error message of a statement that must fail; empty when it succeeds.
    std::string error(const std::string& sql, const std::vector<Value>& params = {},
                      const std::vector<Oid>& types = {})
    {
        std::string error;
        run(sql, params, types, &error);
        return error;
    }

    int backendPid() const { return PQbackendPID(conn_); }

private:
    std::vector<Value> run(const std::string& sql, const std::vector<Value>& params,
                           const std::vector<Oid>& types, std::string* error)
    {
        std::vector<const char*> values;
        for (const Value& p : params)
            values.push_back(p ? p->c_str() : nullptr);
        PGresult* res = PQexecParams(conn_, sql.c_str(), int(values.size()),
                                     types.empty() ? nullptr : types.data(), values.data(),
                                     nullptr, nullptr, 0);
        std::vector<Value> rows;
        const ExecStatusType st = PQresultStatus(res);
        if (st == PGRES_TUPLES_OK) {
            for (int r = 0; r < PQntuples(res); ++r)
                rows.push_back(PQgetisnull(res, r, 0) ? Value{} : Value{PQgetvalue(res, r, 0)});
        } else if (st != PGRES_COMMAND_OK) {
            const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
            *error = primary ? primary : PQerrorMessage(conn_);
        }
        PQclear(res);
        return rows;
    }

    PGconn* conn_;
};

}  // namespace testsupport
