#pragma once
// Both clocks the window's clock check compares, fixed from one reading: the server's
// clock_timestamp() on the host's connection (a function of the same name earlier on the
// search path, until the caller rolls back) and the local clock (QUIRA_LOCAL_CLOCK).
// Two live readings can fall on either side of a second and turn "exactly three hours"
// into three hours and one second.
//
//   freezeClocks(host, 3 * 3600);   // begins a transaction; the local clock 3 h ahead
//   freezeServerClock(exec, at);    // the server's clock alone, on any session
//   ...                             // open the window
//   host.exec("rollback");          // the server's clock runs again
//   unsetenv("QUIRA_LOCAL_CLOCK");
#include <QDateTime>
#include <QString>
#include <cstdlib>

#include "scratch_database.h"

namespace testsupport {

// Begins a transaction on the session `exec` runs SQL on, in which clock_timestamp() reads
// `at` until the caller rolls back.
template <class Exec>
void freezeServerClock(Exec exec, const QDateTime& at)
{
    exec(QStringLiteral("begin"));
    exec(QStringLiteral("create schema quira_test_clock"));
    exec(QStringLiteral("create function quira_test_clock.clock_timestamp() returns timestamptz language sql "
                        "as $$ select timestamptz '%1' $$")
             .arg(at.toString(Qt::ISODate)));
    exec(QStringLiteral("select set_config('search_path', 'quira_test_clock, pg_catalog, ' || "
                        "current_setting('search_path'), true)"));
}

inline void freezeClocks(const ScratchDatabase& host, int localOffsetSecs)
{
    const QDateTime server(QDate(2026, 3, 10), QTime(12, 0));
    freezeServerClock([&](const QString& sql) { host.exec(sql); }, server);
    setenv("QUIRA_LOCAL_CLOCK", server.addSecs(localOffsetSecs).toString(Qt::ISODate).toLatin1().constData(), 1);
}

}  // namespace testsupport
