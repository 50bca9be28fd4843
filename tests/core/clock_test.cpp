// The clock comparison of the window export and the day counts.
#include <gtest/gtest.h>
#include <cstdlib>

#include "core/clock.h"

namespace {

// Checks that two date-times agree when they lie at most three hours apart in either direction,
// that a date-time and its count of days convert into each other, and that an environment variable
// can replace the running clock. The tests share no data, but the last one changes the process
// environment and must undo that before it ends.
TEST(Clock, AgreeWithinThreeHoursInclusive)
{
    const QDateTime server(QDate(2024, 5, 1), QTime(10, 0, 0));
    struct Case {
        const char* name;
        QDateTime local;
        bool agree;
    } cases[] = {
        {"same time", server, true},
        {"local exactly 0.125 day behind", server.addSecs(-3 * 3600), true},
        {"local exactly 0.125 day ahead", server.addSecs(3 * 3600), true},
        {"server ahead by 0.125 day plus one second", server.addSecs(-3 * 3600 - 1), false},
        {"server behind by 0.125 day plus one second", server.addSecs(3 * 3600 + 1), false},
        {"one millisecond over", server.addMSecs(3 * 3600 * 1000 + 1), false},
        {"five hours", server.addSecs(5 * 3600), false},
        {"another day", QDateTime(QDate(2024, 5, 2), QTime(10, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quira::clocksAgree(server, c.local), c.agree);
    }
    // Across midnight the date counts too.
    const QDateTime lateEvening(QDate(2024, 5, 1), QTime(22, 30));
    // 22:30 to 01:30 is exactly three hours; comparing the times of day alone would see 21 hours.
    EXPECT_TRUE(quira::clocksAgree(lateEvening, QDateTime(QDate(2024, 5, 2), QTime(1, 30))));
    EXPECT_FALSE(quira::clocksAgree(lateEvening, QDateTime(QDate(2024, 5, 2), QTime(1, 30, 1))));
}

TEST(Clock, DaysCountFromTheEpochWithTheTimeAsFraction)
{
    EXPECT_EQ(quira::toDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // Two days after 1899-12-30, plus 3/24 = 0.125. Eighths and quarters are exact in binary, so
    // plain equality holds.
    EXPECT_EQ(quira::toDays(QDateTime(QDate(1900, 1, 1), QTime(3, 0))), 2.125);
    EXPECT_EQ(quira::toDays(QDateTime(QDate(2024, 5, 1), QTime(18, 0))), 45413.75);
    EXPECT_EQ(quira::fromDays(45413.75), QDateTime(QDate(2024, 5, 1), QTime(18, 0)));
    // Negative counts run straight back: -1.25 is 30 hours before the epoch, hence 18:00 two dates
    // earlier.
    EXPECT_EQ(quira::fromDays(-1.25), QDateTime(QDate(1899, 12, 28), QTime(18, 0)));
}

TEST(Clock, TheLocalClockCanBeFixedForTests)
{
    setenv("QUIRA_LOCAL_CLOCK", "2024-05-01T07:00:00", 1);
    EXPECT_EQ(quira::localNow(), QDateTime(QDate(2024, 5, 1), QTime(7, 0)));
    unsetenv("QUIRA_LOCAL_CLOCK");
    // The running clock again: between two readings taken around it, however long it took.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = quira::localNow();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

}  // namespace
