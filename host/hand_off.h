#pragma once
// The host's side of the parameter hand-off: rows "*BDE*<NAME>" in quira.quira_session,
// written on the host's own connection before it calls DBSync.
#include <QString>
#include <utility>
#include <vector>

#include <libpq-fe.h>

namespace host {

using Parameter = std::pair<QString, QString>;  // name (without the prefix), value

// Inserts one row per parameter, n_value 1, 2, ... in list order; the values are bound.
// Throws std::runtime_error with the server's message.
void writeHandOff(PGconn* conn, const std::vector<Parameter>& parameters);

// The parameters a host hands over for its connection: SERVER NAME (the conninfo without
// user and password), USER NAME, LANGUAGE and DEFAULT COMPANY. The password is never
// written to the server: the plug-in works on the adopted connection and never needs it.
std::vector<Parameter> connectionParameters(PGconn* conn, int language, int company);

// Runs a statement on the connection; throws std::runtime_error with the server's message.
void exec(PGconn* conn, const QString& sql);

}  // namespace host
