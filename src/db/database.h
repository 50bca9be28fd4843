#pragma once
// db::Database: one named connection to the server.
//
// Every query names its database ("Data_Base"); the name is looked up in a process-wide
// registry without regard to case when the query opens. A database gets its connection in
// one of two ways:
//
//   - adoptHandle(conn): takes the host's open PGconn. The host keeps owning it: close(),
//     releaseHandle() and the destructor forget the handle, never PQfinish it. The
//     after-connect callback does not run.
//   - open(): connects by itself from its parameter list, then runs the after-connect
//     callback. A callback that throws makes open() fail: the connection is finished and
//     the exception reaches the caller.
//
// Parameter list: NAME=VALUE lines, replaced as a whole (setParams) and read by name
// (paramValue, names matched without regard to case; the value is everything after the
// first '=', so values may contain '=' themselves). open() reads only these entries:
//
//   SERVER NAME   a libpq conninfo ("host=/tmp port=5433 dbname=quira"), a postgresql://
//                 URI, or a plain database name
//   USER NAME     libpq user (overrides one given in SERVER NAME)
//   PASSWORD      libpq password (overrides one given in SERVER NAME)
//
// Empty entries are left out, so libpq's environment defaults (PGHOST, PGUSER, ...) apply.
// The connection always asks for client_encoding UTF8 and drops server notices. An adopted
// handle keeps the host's settings: queries run each statement in UTF8 and hand the host's
// client encoding back afterwards (see client_encoding.h). All other entries (LANGUAGE,
// DEFAULT COMPANY, driver settings) are only stored for whoever reads them.
//
// The queries attached to a database are the active ones that run on it; close() closes
// them first, so no query keeps rows of a connection that is gone.
//
// Example:
//   db::Database base;                                 // registers "Data_Base"
//   base.setParams({"SERVER NAME=dbname=quira", "DEFAULT COMPANY=1"});
//   base.setAfterConnect([](db::Database& d) { ... run the session commands ... });
//   base.open();
//
// Not thread-safe: the whole library runs on the host's UI thread.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include <libpq-fe.h>

#include "db/errors.h"

namespace db {

class Query;

class Database {
public:
    using AfterConnect = std::function<void(Database&)>;

    // Registers under `name`; throws UsageError when another live database already uses
    // that name (in any case) or the name is empty.
    explicit Database(const QString& name = QStringLiteral("Data_Base"));
    ~Database();  // close(), then leaves the registry
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The registered database of that name (case ignored), or nullptr.
    static Database* find(const QString& name);

    QString name() const { return m_name; }
    // Re-registers under another name; same rules as the constructor.
    void setName(const QString& name);

    // Parameter list.
    const QStringList& params() const { return m_params; }
    void setParams(const QStringList& lines);
    // Same, from text with one NAME=VALUE per line (CR LF or LF); empty lines are dropped.
    void setParamsText(const QString& text);
    // Value of the first line whose name equals `name` (case ignored); empty when missing.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;
    // Replaces the value of the first line of that name, or appends a line.
    void setParamValue(const QString& name, const QString& value);

    // Connection.
    // Closes what this database held, then takes `conn` without owning it. Throws
    // UsageError when conn is null or not connected.
    void adoptHandle(PGconn* conn);
    // Closes the attached queries and gives the handle up without closing it; returns it
    // (nullptr when not connected). The caller owns it from then on.
    PGconn* releaseHandle();
    // Connects from the parameter list and runs the after-connect callback. Does nothing
    // when already connected. Throws DatabaseError when the server refuses.
    void open();
    // Closes every attached query, then forgets an adopted handle or finishes its own
    // connection. Harmless when not connected.
    void close();
    bool connected() const { return m_conn != nullptr; }
    // True while the handle is the host's (adoptHandle), false for open()'s own connection.
    bool adopted() const { return m_conn != nullptr && !m_ownsConnection; }
    PGconn* handle() const { return m_conn; }

    void setAfterConnect(AfterConnect callback) { m_afterConnect = std::move(callback); }

    // The active queries running on this database, in the order they were opened.
    const std::vector<Query*>& queries() const { return m_queries; }

private:
    friend class Query;
    void attach(Query* query);
    void detach(Query* query);

    QString m_name;
    QStringList m_params;
    PGconn* m_conn = nullptr;
    bool m_ownsConnection = false;
    AfterConnect m_afterConnect;
    std::vector<Query*> m_queries;
};

}  // namespace db
