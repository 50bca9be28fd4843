#pragma once
// Both clocks the window's clock check compares, fixed from one reading: the server's
// clock_timestamp() on the host's connection (a function of the same name earlier on the
// search path, until the caller rolls back) and the local clock (QUIRA_LOCAL_CLOCK).
// Two live readings can fall on either side of a second and turn "exactly three hours"
// into three hours and one second.
//
//   freezeClocks(host, 3 * 3600);   // begins a transaction; the local clock 3 h ahead
//   ...                             // open the window
//   host.exec("rollback");          // the server's clock runs again
//   unsetenv("QUIRA_LOCAL_CLOCK");
#include <QDateTime>
#include <cstdlib>

#include "scratch_database.h"

namespace testsupport {

inline void freezeClocks(const ScratchDatabase& host, int localOffsetSecs)
{
    const QDateTime server(QDate(2026, 3, 10), QTime(12, 0));
    host.exec("begin");
    host.exec("create schema quira_test_clock");
    host.exec("create function quira_test_clock.clock_timestamp() returns timestamptz language sql "
              "as $$ select timestamptz '" + server.toString(Qt::ISODate) + "' $$");
    host.exec("select set_config('search_path', 'quira_test_clock, pg_catalog, ' || current_setting('search_path'), true)");
    setenv("QUIRA_LOCAL_CLOCK", server.addSecs(localOffsetSecs).toString(Qt::ISODate).toLatin1().constData(), 1);
}

}  // namespace testsupport
