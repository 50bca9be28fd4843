/*
 * Keeps a process-wide list of live, uniquely named databases, each with its parameter lines, at
 * most one libpq connection and the queries attached to it. open() makes a connection from the
 * parameters, while adoptHandle() borrows one; m_ownsConnection records which, and so whether
 * close() finishes it. Whenever a connection is given up, the attached queries are closed first.
 */
#include "db/database.h"

#include <algorithm>

#include "db/query.h"

namespace db {
namespace {

// Live databases; a handful at most, so a plain list.
std::vector<Database*>& registry()
{
    // Created on first use, so a database that is itself a global finds the list ready whatever
    // the initialization order.
    static std::vector<Database*> list;
    return list;
}

// Only the first '=' splits: "SERVER NAME=host=/tmp port=5433" has the name "SERVER NAME" and the
// value "host=/tmp port=5433". A line without '=' is all name, with an empty value.
QString lineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString lineValue(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Server notices (RAISE NOTICE, implicit index creation, ...) are not for the user and the
// library logs nothing; libpq would print them on stderr.
void ignoreNotice(void*, const char*) {}

// Passing self lets a database be renamed to its own name in another case. Blanks are trimmed only
// for the empty test, so names differing in outer blanks count as different.
void checkName(const QString& name, const Database* self)
{
    if (name.trimmed().isEmpty())
        throw UsageError(QStringLiteral("A database needs a name."));
    Database* other = Database::find(name);
    if (other && other != self)
        throw UsageError(QStringLiteral("A database named \"%1\" already exists.").arg(other->name()));
}

}  // namespace

Database::Database(const QString& name) : m_name(name)
{
    // The check must come before registering: when a constructor throws, the destructor does not
    // run, and the list would keep a dangling pointer.
    checkName(name, this);
    registry().push_back(this);
}

Database::~Database()
{
    close();
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Database* Database::find(const QString& name)
{
    for (Database* d : registry())
        if (d->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void Database::setName(const QString& name)
{
    checkName(name, this);
    m_name = name;
}

void Database::setParams(const QStringList& lines) { m_params = lines; }

void Database::setParamsText(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    m_params = lines;
}

// An empty result can mean a missing line or an empty value; hasParam() tells them apart. With
// duplicate names the first line wins, even when its value is empty.
QString Database::paramValue(const QString& name) const
{
    for (const QString& line : m_params)
        if (lineName(line).compare(name, Qt::CaseInsensitive) == 0)
            return lineValue(line);
    return {};
}

bool Database::hasParam(const QString& name) const
{
    return std::any_of(m_params.begin(), m_params.end(), [&](const QString& line) {
        return lineName(line).compare(name, Qt::CaseInsensitive) == 0;
    });
}

void Database::setParamValue(const QString& name, const QString& value)
{
    for (QString& line : m_params) {
        if (lineName(line).compare(name, Qt::CaseInsensitive) == 0) {
            // The line keeps its own spelling of the name: setting "language" to "2" turns
            // "LANGUAGE=1" into "LANGUAGE=2".
            line = lineName(line) + QLatin1Char('=') + value;
            return;
        }
    }
    m_params.append(name + QLatin1Char('=') + value);
}

void Database::adoptHandle(PGconn* conn)
{
    // Both checks come before close(), so a refused handle leaves the current connection and its
    // queries as they were.
    if (!conn)
        throw UsageError(QStringLiteral("Database \"%1\": no connection handle to adopt.").arg(m_name));
    if (PQstatus(conn) != CONNECTION_OK)
        throw UsageError(QStringLiteral("Database \"%1\": the handle to adopt is not connected: %2")
                             .arg(m_name, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    // Adopting the borrowed handle again returns early, since close() would shut the queries
    // running on it.
    if (conn == m_conn && !m_ownsConnection)
        return;
    close();
    m_conn = conn;
    m_ownsConnection = false;
}

PGconn* Database::releaseHandle()
{
    // The list is read afresh on each turn because it changes underneath: the loop ends only once
    // each closed query has been removed through detach(). Iterators would not survive that
    // removal.
    while (!m_queries.empty())
        m_queries.back()->close();
    PGconn* conn = m_conn;
    m_conn = nullptr;
    m_ownsConnection = false;
    return conn;
}

void Database::open()
{
    // A borrowed handle counts as connected too, so open() then neither connects nor runs the
    // callback.
    if (m_conn)
        return;
    // libpq keywords; expand_dbname lets SERVER NAME carry a whole conninfo or URI, and
    // the later user/password entries override what it says.
    const QByteArray server = paramValue(QStringLiteral("SERVER NAME")).toUtf8();
    const QByteArray user = paramValue(QStringLiteral("USER NAME")).toUtf8();
    const QByteArray password = paramValue(QStringLiteral("PASSWORD")).toUtf8();
    // These hold bare pointers into the byte arrays, which must therefore stay alive and unchanged
    // until PQconnectdbParams returns.
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    auto add = [&](const char* key, const QByteArray& value) {
        if (!value.isEmpty()) {
            keywords.push_back(key);
            values.push_back(value.constData());
        }
    };
    add("dbname", server);
    add("user", user);
    add("password", password);
    static const QByteArray utf8("UTF8");
    // Added last, so it also overrides a client_encoding given inside SERVER NAME.
    add("client_encoding", utf8);
    // libpq takes no count; the null keyword marks the end of the list.
    keywords.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!conn)
        throw DatabaseError("out of memory while connecting");
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is copied first because PQfinish frees the text PQerrorMessage points to.
        const std::string message = QString::fromUtf8(PQerrorMessage(conn)).trimmed().toStdString();
        PQfinish(conn);
        throw DatabaseError(message);
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    // The handle is stored before the callback runs, so the callback can already use this
    // database, and a nested open() returns at once.
    m_conn = conn;
    m_ownsConnection = true;
    if (m_afterConnect) {
        try {
            m_afterConnect(*this);
        } catch (...) {
            // This also closes queries the callback left attached before the exception goes on to
            // the caller.
            close();
            throw;
        }
    }
}

void Database::close()
{
    while (!m_queries.empty())
        m_queries.back()->close();
    if (m_conn && m_ownsConnection)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_ownsConnection = false;
}

void Database::attach(Query* query)
{
    // A query already attached keeps its place and is not listed twice.
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end())
        m_queries.push_back(query);
}

void Database::detach(Query* query)
{
    // Detaching a query that is not in the list does nothing.
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), query), m_queries.end());
}

}  // namespace db
