#pragma once
// A scratch database with the query cases' master rows and the run's billing rows, connected
// as "Data_Base"; options that pass every check.
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include <libpq-fe.h>

#include "db/database.h"
#include "pg_connection.h"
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

// While it lives, every statement of Data_Base's session that reaches the unit cost stays
// under way on the server: it waits for a lock this object holds from a connection of its
// own, until release(). So a test acts on a statement that certainly runs, and a statement
// that ends while the lock is still held was stopped, not finished.
class HeldStatements {
public:
    HeldStatements();
    ~HeldStatements();
    HeldStatements(const HeldStatements&) = delete;
    HeldStatements& operator=(const HeldStatements&) = delete;

    // Data_Base's backend waits for the lock now.
    bool waiting();
    // Data_Base's backend runs no statement now.
    bool idle();
    // Lets held and later statements go on.
    void release();

private:
    std::string activity(const char* column);
    testsupport::PgConnection m_holder;
    bool m_held = true;
};

// Calls `act` once, from the event loop, as soon as `ready` holds; checks whenever timers
// run (the run's progress lets them while the server works). Stops when destroyed.
std::unique_ptr<QTimer> once(std::function<bool()> ready, std::function<void()> act);

// First column of a statement's rows on Data_Base, as text.
QStringList column(const QString& sql);

// Warehouse 1, January 2024, currency 1, company 1, every line and table, synthetic.
quira::StatementOptions januaryOptions();

}  // namespace runtest
