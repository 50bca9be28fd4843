/*
 * Prepares the surroundings of the saved statement tests: a filled scratch database with a fixed
 * clock, and a private configuration folder. The database is loaded first, then its clock is
 * replaced, and only then is the connection opened. The configuration folder is swapped through
 * the process environment and put back when its object dies.
 */
#include "saved_fixture.h"

#include "db/query.h"
#include "statement/saved/saved_store.h"
#include "test_database.h"

namespace savedtest {

SavedDatabase::SavedDatabase() : m_conninfo(testsupport::scratchDatabase())
{
    const QString root = testsupport::sourceRoot();
    testsupport::runSqlFile(m_conninfo, root + QStringLiteral("/tests/statement/queries/cases/masters.sql"));
    testsupport::runSqlFile(m_conninfo, root + QStringLiteral("/tests/statement/run/run_fixture.sql"));
    // Customer 100 is a head office with its group's name.
    testsupport::execSql(m_conninfo, QStringLiteral(
        "INSERT INTO quira_ven.entidade (id_entidade, nome) VALUES (1, 'GRUPO CEM');"
        "UPDATE quira_fin.cliente SET id_entidade = 1 WHERE codigo_cliente = 100;"));
    // The server's clock as the plug-in reads it, fixed for every new session of this
    // database: public comes before pg_catalog on the search path.
    testsupport::execSql(m_conninfo, QStringLiteral(
        "CREATE FUNCTION public.clock_timestamp() RETURNS timestamptz LANGUAGE sql STABLE "
        "AS $$ SELECT timestamptz '2024-02-15 10:00:00' $$;"
        "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = public, pg_catalog', "
        "current_database()); END $$;"));
    // Opened last, because a setting made with ALTER DATABASE reaches only sessions that start
    // afterwards; an earlier connection would go on reading the real clock.
    m_database.setParams({QStringLiteral("SERVER NAME=") + m_conninfo});
    m_database.open();
}

SavedDatabase& database()
{
    static SavedDatabase d;
    return d;
}

// The flag is needed beside the old value: qgetenv gives an empty array both for an unset variable
// and for one set to nothing, and the destructor has to restore the right one.
ConfigFolder::ConfigFolder() : m_previous(qgetenv("XDG_CONFIG_HOME")), m_wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
}

ConfigFolder::~ConfigFolder()
{
    if (m_wasSet)
        qputenv("XDG_CONFIG_HOME", m_previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString ConfigFolder::savedFile() const
{
    return m_dir.path() + QStringLiteral("/quira/saved-statements.json");
}

void exec(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.execSql();
}

}  // namespace savedtest
