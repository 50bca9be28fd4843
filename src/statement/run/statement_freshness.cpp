/*
 * Asks the database server how far its data reaches and turns a lag that is too long into a
 * message. readDataFreshness fills a DataFreshness with one query, and lagRefusal judges it
 * without touching the database, so one reading can be both checked and printed.
 */
#include "statement/run/statement_freshness.h"

#include "db/query.h"

namespace quira {

QString DataFreshness::asOfText() const
{
    return asOf.isValid() ? asOf.toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("unknown");
}

DataFreshness readDataFreshness()
{
    // One clock reading serves both figures; the lag is never negative (a standby's clock
    // may run a little behind the primary that stamped the commit).
    db::Query q;
    // On a primary as_of is the clock reading itself, so the lag is 0. The time travels as text
    // with a trailing Z and is parsed back as UTC.
    q.sql() << QStringLiteral("SELECT CAST(f.standby AS integer) AS STANDBY,")
            << QStringLiteral("       to_char(f.as_of AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') AS AS_OF,")
            << QStringLiteral("       CAST(extract(epoch FROM greatest(f.now - f.as_of, interval '0')) AS numeric(12,3)) AS LAG")
            << QStringLiteral("FROM (SELECT pg_is_in_recovery() AS standby, n.now,")
            << QStringLiteral("             CASE WHEN pg_is_in_recovery() THEN pg_last_xact_replay_timestamp() ELSE n.now END AS as_of")
            << QStringLiteral("      FROM (SELECT clock_timestamp() AS now) n) f");
    q.open();
    DataFreshness f;
    f.standby = q.fieldByName(QStringLiteral("STANDBY")).asInteger() == 1;
    // AS_OF decides for both fields: greatest skips nulls, so LAG reads 0 when as_of is null and
    // would pass for fresh data.
    if (!q.fieldByName(QStringLiteral("AS_OF")).isNull()) {
        f.asOf = QDateTime::fromString(q.fieldByName(QStringLiteral("AS_OF")).asString(), Qt::ISODateWithMs);
        f.lagSeconds = q.fieldByName(QStringLiteral("LAG")).asFloat();
    }
    return f;
}

QString lagRefusal(const DataFreshness& freshness, double maxLagSeconds)
{
    // Comes first, as an unknown age can't be compared with a limit.
    if (!freshness.lagSeconds)
        return QStringLiteral("the standby has replayed no transaction since it started: the age of its data "
                              "is unknown (--max-lag %1)")
            .arg(maxLagSeconds);
    // The limit itself passes: with 60, a lag of 60.000 is accepted and 60.001 refused.
    if (*freshness.lagSeconds <= maxLagSeconds)
        return QString();
    return QStringLiteral("the standby's data is %1 s old (last replayed transaction %2), more than --max-lag %3 "
                          "allows: nothing written")
        .arg(*freshness.lagSeconds, 0, 'f', 0)
        .arg(freshness.asOfText())
        .arg(maxLagSeconds);
}

}  // namespace quira
