#pragma once
// The password of the database role quira_user: a deployment setting, never a constant of
// the code. Looked up in this order:
//
//   1. the environment variable QUIRA_ROLE_PASSWORD;
//   2. the first line of the file named by QUIRA_ROLE_PASSWORD_FILE;
//   3. the first line of /etc/quira/role-password.
//
// The value is only ever bound as a query parameter; it is never logged, shown or put into
// an error message.
#include <QString>

namespace quira {

// Throws std::runtime_error (without the secret) when no setting holds a password.
QString rolePassword();

inline constexpr const char* DefaultRolePasswordFile = "/etc/quira/role-password";

}  // namespace quira
