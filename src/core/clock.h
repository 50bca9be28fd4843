#pragma once
// Date-times as the library counts them, and the two clocks the window export compares.
//
// A date-time is a count of days since 30/12/1899 with the time of day as the fraction
// (0.125 is three hours). Server and local clocks are wall-clock readings without a time
// zone; they are compared as such.
#include <QDateTime>
#include <QString>

namespace quira {

// Three hours: the largest difference between the server's and the local clock at which a
// modal statement window is still shown (inclusive).
inline constexpr double ClockToleranceDays = 0.125;

double toDays(const QDateTime& dateTime);
QDateTime fromDays(double days);

// The local wall clock. The environment variable QUIRA_LOCAL_CLOCK, when it holds an ISO
// date-time ("2024-05-01T10:00:00"), fixes it: tests use it instead of waiting or changing
// the machine's clock. The machine's clock is under the user's control anyway, so this
// opens nothing.
QDateTime localNow();

// True when the two clocks are at most ClockToleranceDays apart, both sides inclusive.
// Compared in whole milliseconds, so the limit itself never falls on a rounding error.
bool clocksAgree(const QDateTime& server, const QDateTime& local);

// The library's short date format ("dd/mm/yyyy", as Qt writes it "dd/MM/yyyy"), set at load
// and used by every date-to-text conversion of the library.
QString shortDateFormat();
void setShortDateFormat(const QString& qtFormat);

}  // namespace quira
