#pragma once
// A scratch database connected as "Data_Base", with a small table to search.
#include <memory>

#include "db/database.h"

namespace searchtest {

// Opens a fresh scratch database as "Data_Base" (once per test binary is enough: every test
// reads the same fixture rows) and creates the table search_fixture.
class ScratchDatabase {
public:
    ScratchDatabase();
    db::Database& database() { return m_database; }
    QString conninfo() const { return m_conninfo; }

private:
    QString m_conninfo;
    db::Database m_database;
};

// The process-wide scratch database, made at first use.
ScratchDatabase& scratch();

// Runs a statement on Data_Base and returns the first column of its rows as text.
QStringList column(const QString& sql);

}  // namespace searchtest
