#include "run_fixture.h"

#include <libpq-fe.h>
#include <stdexcept>

#include "db/query.h"
#include "test_database.h"

namespace runtest {

RunDatabase::RunDatabase() : m_conninfo(testsupport::scratchDatabase())
{
    const QString root = testsupport::sourceRoot();
    testsupport::runSqlFile(m_conninfo, root + QStringLiteral("/tests/statement/queries/cases/masters.sql"));
    testsupport::runSqlFile(m_conninfo, root + QStringLiteral("/tests/statement/run/run_fixture.sql"));
    m_database.setParams({QStringLiteral("SERVER NAME=") + m_conninfo});
    m_database.open();
}

RunDatabase::~RunDatabase()
{
    m_database.close();
    PQfinish(m_hostConnection);
}

void RunDatabase::setSlow(bool on)
{
    db::Query q;
    q.setSql(on ? QStringLiteral("SET quira_test.slow = 'on'") : QStringLiteral("SET quira_test.slow = 'off'"));
    q.execSql();
}

void RunDatabase::terminateBackend()
{
    const int pid = PQbackendPID(m_database.handle());
    testsupport::execSql(testsupport::adminConninfo(),
                         QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
}

void RunDatabase::reconnect()
{
    PGconn* conn = PQconnectdb(m_conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(why);
    }
    PQsetClientEncoding(conn, "UTF8");
    m_database.close();
    PQfinish(m_hostConnection);
    m_hostConnection = conn;
    m_database.adoptHandle(conn);
}

RunDatabase& database()
{
    static RunDatabase d;
    return d;
}

QStringList column(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

quira::StatementOptions januaryOptions()
{
    quira::StatementOptions o;
    o.empresas = {QStringLiteral("1")};
    o.almoxarifado = 1;
    o.dataInicialTexto = QStringLiteral("01/01/2024");
    o.dataFinalTexto = QStringLiteral("31/01/2024");
    o.filtrarMoeda = 1;
    o.variante = quira::StatementVariant::Sintetico;
    return o;
}

}  // namespace runtest
