#pragma once
// Throwaway PostgreSQL for tests.
//
// The cluster comes from scripts/pg-throwaway: when QUIRA_TEST_CONNINFO is set (the test
// command runs under `pg-throwaway run`), that cluster is used; otherwise the first call
// starts a private one and stops it when the test process exits. Tests never touch the
// `quira` database itself: each asks for a scratch database cloned from `quira_template`
// (the server catalogue, no data), so test binaries running side by side never see each
// other's rows.
#include <QString>

namespace testsupport {

// Conninfo of a new empty-catalogue database, unique to this call; dropped at exit.
QString scratchDatabase();

// Conninfo of the cluster's maintenance database (postgres), for admin statements.
QString adminConninfo();

// Runs a SQL script file (psql -v ON_ERROR_STOP=1 -f) on a conninfo; throws on failure.
void runSqlFile(const QString& conninfo, const QString& path);

// Runs SQL text through libpq on a fresh connection; throws std::runtime_error with the
// server's message on failure.
void execSql(const QString& conninfo, const QString& sql);

// The repository root, for reaching scripts/ and sql/.
QString sourceRoot();

}  // namespace testsupport
