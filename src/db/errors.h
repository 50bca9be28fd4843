#pragma once
// Exceptions of the database layer.
//
// DatabaseError: the server (or libpq) refused something. what() is the server's primary
// message text ("division by zero"), so the error window can hand it to the server's
// translation function unchanged; fullMessage() keeps the server's complete report in
// libpq's verbose form (severity and SQLSTATE, then DETAIL, HINT, CONTEXT, LOCATION lines
// where present) for the technical view.
//
// UsageError: the caller handed the layer something it cannot use (an unknown parameter or
// field name, a parameter never set, reading with no current row, a malformed filter, a
// query on a database that is not connected). Its message names the culprit.
#include <QString>
#include <stdexcept>
#include <string>

namespace db {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, std::string sqlstate = {}, std::string fullMessage = {});

    // Five-character SQLSTATE ("22012" for division by zero); empty when libpq gave none
    // (for example a failed connection).
    const std::string& sqlstate() const noexcept { return m_sqlstate; }
    // libpq's whole error text; what() when libpq gave nothing more.
    const std::string& fullMessage() const noexcept { return m_fullMessage; }
    // what() as a QString (UTF-8).
    QString message() const { return QString::fromUtf8(what()); }

private:
    std::string m_sqlstate;
    std::string m_fullMessage;
};

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace db
