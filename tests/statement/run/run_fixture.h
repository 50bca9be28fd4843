#pragma once
// A scratch database with the query cases' master rows and the run's billing rows, connected
// as "Data_Base"; options that pass every check.
#include <QString>
#include <QStringList>

#include <libpq-fe.h>

#include "db/database.h"
#include "statement/options/statement_options.h"

namespace runtest {

class RunDatabase {
public:
    RunDatabase();
    ~RunDatabase();
    RunDatabase(const RunDatabase&) = delete;
    RunDatabase& operator=(const RunDatabase&) = delete;
    db::Database& database() { return m_database; }
    QString conninfo() const { return m_conninfo; }
    // Makes the unit cost sleep 3 s per row in this session (or stop sleeping).
    void setSlow(bool on);
    // Terminates the backend of Data_Base from another connection.
    void terminateBackend();
    // Replaces Data_Base's connection by a new one, as the host's DBSync would. The fixture
    // plays the host: it owns the connection it hands over and finishes the one replaced.
    void reconnect();

private:
    QString m_conninfo;
    db::Database m_database;
    PGconn* m_hostConnection = nullptr;  // the last one reconnect() handed over
};

// The process-wide fixture database, made at first use.
RunDatabase& database();

// First column of a statement's rows on Data_Base, as text.
QStringList column(const QString& sql);

// Warehouse 1, January 2024, currency 1, company 1, every line and table, synthetic.
quira::StatementOptions januaryOptions();

}  // namespace runtest
