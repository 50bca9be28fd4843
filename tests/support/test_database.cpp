#include "test_database.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include <libpq-fe.h>

namespace testsupport {
namespace {

struct Cluster {
    QString dir;          // set when this process started the cluster
    QString baseConninfo; // without dbname
    std::vector<QString> scratch;

    ~Cluster()
    {
        if (dir.isEmpty()) {
            // A shared cluster outlives us: drop what we made.
            for (const QString& db : scratch) {
                try {
                    execSql(baseConninfo + " dbname=postgres",
                            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
                } catch (...) {
                }
            }
            return;
        }
        QProcess::execute(sourceRoot() + "/scripts/pg-throwaway", {"stop", dir});
    }
};

Cluster& cluster()
{
    static Cluster c;
    static std::once_flag once;
    std::call_once(once, [] {
        QString conninfo = qEnvironmentVariable("QUIRA_TEST_CONNINFO");
        if (conninfo.isEmpty()) {
            QProcess p;
            p.start(sourceRoot() + "/scripts/pg-throwaway", {"start"});
            if (!p.waitForFinished(180000) || p.exitCode() != 0)
                throw std::runtime_error("pg-throwaway start failed: " +
                                         p.readAllStandardError().toStdString());
            const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
            c.dir = lines.value(0).trimmed();
            conninfo = lines.value(1).trimmed();
        }
        // Strip the dbname so we can name our own.
        QStringList parts;
        for (const QString& part : conninfo.split(' ', Qt::SkipEmptyParts))
            if (!part.startsWith("dbname="))
                parts << part;
        c.baseConninfo = parts.join(' ');
    });
    return c;
}

}  // namespace

QString sourceRoot() { return QStringLiteral(QUIRA_SOURCE_ROOT); }

QString adminConninfo() { return cluster().baseConninfo + " dbname=postgres"; }

// The advisory lock key the copies of the template take turns under.
constexpr qint64 kTemplateCopyLock = 7'302'115;

QString scratchDatabase()
{
    static std::atomic<int> counter{0};
    Cluster& c = cluster();
    const QString name = QStringLiteral("t_%1_%2").arg(getpid()).arg(counter++);
    // CREATE DATABASE ... TEMPLATE fails while anyone else copies the same template: the
    // copies of every test process take turns under one advisory lock (a wait for the lock,
    // not a retry on a clock that a loaded machine outruns).
    PGconn* conn = PQconnectdb(adminConninfo().toUtf8().constData());
    const auto run = [conn](const QString& sql) {
        PGresult* res = PQexec(conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        if (!ok)
            throw std::runtime_error(message);
    };
    try {
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error("connect: " + std::string(PQerrorMessage(conn)));
        run(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kTemplateCopyLock));
        run(QStringLiteral("CREATE DATABASE %1 TEMPLATE quira_template").arg(name));
    } catch (...) {
        PQfinish(conn);  // ends the session and its lock
        throw;
    }
    PQfinish(conn);
    c.scratch.push_back(name);
    return c.baseConninfo + " dbname=" + name;
}

void execSql(const QString& conninfo, const QString& sql)
{
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("connect: " + msg);
    }
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(res);
    std::string msg = PQresultErrorMessage(res);
    PQclear(res);
    PQfinish(conn);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(msg);
}

void runSqlFile(const QString& conninfo, const QString& path)
{
    QProcess p;
    p.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", conninfo, "-f", path});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        throw std::runtime_error("psql -f " + path.toStdString() + ": " +
                                 p.readAllStandardError().toStdString());
}

}  // namespace testsupport
