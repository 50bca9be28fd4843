/*
 * Converts between date-times and fractional day counts, and compares wall clocks, through whole
 * milliseconds since a fixed epoch; it also holds the short date format.
 */
#include "core/clock.h"

#include <QTimeZone>
#include <cmath>

namespace quira {
namespace {

constexpr QDate kEpoch = QDate::fromJulianDay(2415019);  // 30/12/1899, day 0
constexpr qint64 kMsecsPerDay = 86'400'000;

// Wall-clock milliseconds since the epoch, ignoring the reading's time zone.
qint64 wallMsecs(const QDateTime& dateTime)
{
    return kEpoch.daysTo(dateTime.date()) * kMsecsPerDay + dateTime.time().msecsSinceStartOfDay();
}

QString& shortDateFormatSetting()
{
    static QString format = QStringLiteral("dd/MM/yyyy");
    return format;
}

}  // namespace

double toDays(const QDateTime& dateTime)
{
    return double(wallMsecs(dateTime)) / double(kMsecsPerDay);
}

QDateTime fromDays(double days)
{
    // Rounded, not truncated, so a product just below a whole millisecond does not lose it.
    const qint64 msecs = qint64(std::llround(days * double(kMsecsPerDay)));
    qint64 whole = msecs / kMsecsPerDay;
    qint64 rest = msecs % kMsecsPerDay;
    // Division truncates toward zero, so times before the epoch need a borrow: -0.25 gives 0 and
    // -21,600,000, which become day -1 and 64,800,000, or 18:00 on 29/12/1899.
    if (rest < 0) {
        rest += kMsecsPerDay;
        --whole;
    }
    return QDateTime(kEpoch.addDays(whole), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

QDateTime localNow()
{
    const QString fixed = qEnvironmentVariable("QUIRA_LOCAL_CLOCK");
    if (!fixed.isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(fixed, Qt::ISODateWithMs);
        // Rebuilt from date and time alone, which drops any offset in the text; text that does not
        // parse falls through to the machine's clock.
        if (parsed.isValid())
            return QDateTime(parsed.date(), parsed.time());
    }
    return QDateTime::currentDateTime();
}

bool clocksAgree(const QDateTime& server, const QDateTime& local)
{
    // 0.125 days is exactly 10,800,000 ms: that difference agrees, one more does not.
    const qint64 tolerance = qint64(ClockToleranceDays * double(kMsecsPerDay));
    const qint64 difference = wallMsecs(server) - wallMsecs(local);
    return difference <= tolerance && difference >= -tolerance;
}

QString shortDateFormat() { return shortDateFormatSetting(); }

void setShortDateFormat(const QString& qtFormat) { shortDateFormatSetting() = qtFormat; }

}  // namespace quira
