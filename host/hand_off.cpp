/*
 * Passes session parameters to the plug-in through a database table, using the host's own libpq
 * connection. connectionParameters reads the live connection's settings into an ordered list, and
 * writeHandOff inserts such a list row by row. The two functions that send SQL turn a failed
 * result into an exception carrying libpq's message.
 */
#include "hand_off.h"

#include <QStringList>
#include <stdexcept>
#include <string>

namespace host {
namespace {

// Quotes a value for a conninfo string, so that spaces and quotes inside it stay part of it: it's
// becomes 'it\'s'.
QString quoteConninfoValue(const QString& value)
{
    QString quoted = value;
    // Backslashes go first; the other order would double the ones added before quotes.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

void exec(PGconn* conn, const QString& sql)
{
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    // Copied before PQclear, which frees the text.
    const std::string message = PQresultErrorMessage(res);
    PQclear(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message);
}

void writeHandOff(PGconn* conn, const std::vector<Parameter>& parameters)
{
    int order = 0;
    for (const Parameter& parameter : parameters) {
        // The byte arrays are named locals so that the pointers in values stay valid through the
        // call.
        const QByteArray name = (QStringLiteral("*BDE*") + parameter.first).toUtf8();
        const QByteArray value = parameter.second.toUtf8();
        const QByteArray number = QByteArray::number(++order);
        const char* values[] = {name.constData(), value.constData(), number.constData()};
        PGresult* res = PQexecParams(conn,
                                     "insert into quira.quira_session (name, c_value, n_value) values ($1, $2, $3)",
                                     3, nullptr, values, nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(res);
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        if (status != PGRES_COMMAND_OK)
            throw std::runtime_error(message);
    }
}

std::vector<Parameter> connectionParameters(PGconn* conn, int language, int company)
{
    QStringList server;
    PQconninfoOption* options = PQconninfo(conn);
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        const QByteArray keyword = option->keyword;
        // Unset and empty settings are left out, and the user travels in a row of its own.
        if (!option->val || !*option->val || keyword == "user" || keyword == "password" || keyword == "passfile")
            continue;
        server << QString::fromUtf8(keyword) + QLatin1Char('=') + quoteConninfoValue(QString::fromUtf8(option->val));
    }
    PQconninfoFree(options);
    return {
        {QStringLiteral("SERVER NAME"), server.join(QLatin1Char(' '))},
        {QStringLiteral("USER NAME"), QString::fromUtf8(PQuser(conn))},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
    };
}

}  // namespace host
