#include "db/client_encoding.h"

#include <QString>

#include "db/errors.h"

namespace db {
namespace {

QByteArray encodingName(int encoding) { return QByteArray(pg_encoding_to_char(encoding)); }

}  // namespace

Utf8Statement::Utf8Statement(PGconn* conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return;  // running the statement reports the broken connection
    const int encoding = PQclientEncoding(conn);
    static const int utf8 = pg_char_to_encoding("UTF8");
    if (encoding < 0 || encoding == utf8)
        return;
    const QByteArray host = encodingName(encoding);
    if (PQsetClientEncoding(conn, "UTF8") != 0) {
        // The refusal is written in the host's encoding; its text is the server's own
        // (usually "current transaction is aborted"), plain ASCII in practice.
        const QString text = host == "LATIN1" ? QString::fromLatin1(PQerrorMessage(conn))
                                              : QString::fromUtf8(PQerrorMessage(conn));
        throw DatabaseError(text.trimmed().toStdString());
    }
    m_conn = conn;
    m_hostEncoding = host;
}

Utf8Statement::~Utf8Statement()
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (encodingName(PQclientEncoding(m_conn)) == m_hostEncoding)
        return;  // a failed transaction already undid the switch
    PQsetClientEncoding(m_conn, m_hostEncoding.constData());
}

}  // namespace db
