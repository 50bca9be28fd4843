#pragma once
// Display formats of report elements: the engine's format strings, one module.
//
// Numbers ("#,0.00;-#,0.00", "#,0", "0.00 %", "000000", "Total:,0"):
//   sections      positive;negative;zero. A negative value uses the second section with its
//                 absolute value (the section writes its own sign); without one it gets a
//                 '-' in front of the first. A value that rounds to zero prints the zero
//                 section when there is one, else the first section, never with a sign.
//   0             a digit that always prints (leading or trailing zeros)
//   #             a digit that prints when significant
//   .             the decimal separator (the first one; digits after it set the decimals)
//   ,             anywhere before the decimal point: group thousands
//   'x' "x"       literal text; every other character is literal too ("%", "Total:")
// Separators come from QLocale() (the process locale unless a default was set). Rounding is
// half away from zero on the shortest decimal text of the double, so 2.675 prints 2,68 with
// "0.00" although the double is a hair below 2.675. Decimal text ("12.345", as the database
// sends numeric) is rounded exactly as written.
//
// Dates and times ("dd/mm/yyyy", "dd/mm/yyyy hh:nn", "hh:nn:ss"):
//   d dd ddd dddd       day, two-digit day, short and long day name
//   ddddd               the short date, dd/mm/yyyy
//   m mm mmm mmmm       month, two-digit month, short and long month name; right after an
//                       hour token m and mm are minutes
//   yy yyyy             year
//   h hh n nn s ss      hour, minutes, seconds; z zzz milliseconds
//   am/pm ampm          12-hour clock with a marker
//   c                   dd/mm/yyyy hh:nn:ss;  t hh:nn;  tt hh:nn:ss
//   'x' "x"             literal text
#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace report {

// `value` written with the number format `format`.
QString formatNumber(double value, const QString& format, const QLocale& locale = QLocale());
// Same for a decimal text ("-1234.5650", "1e3"); throws std::invalid_argument when the text
// is no number.
QString formatDecimalText(const QString& decimal, const QString& format,
                          const QLocale& locale = QLocale());
// formatNumber of the number a decimal text writes ("-1234.5650"), taken from the text itself
// when it has at most 15 significant digits, where that gives formatNumber's result for the
// nearest double without making it; std::nullopt for more digits or text that is no decimal.
std::optional<QString> formatDecimalTextExactly(QByteArrayView decimal, const QString& format,
                                                const QLocale& locale = QLocale());
QString formatDateTime(const QDateTime& value, const QString& format,
                       const QLocale& locale = QLocale());

// How an element prints a value: null prints nothing; numbers (and text that reads as a
// number) use the number format; dates and date-times the date format; texts print as they
// are. Without a format numbers print in their shortest form with the locale's decimal
// separator and no grouping, dates as dd/mm/yyyy (with hh:nn:ss when there is a time).
QString formatValue(const QVariant& value, const QString& format, const QLocale& locale = QLocale());

// The text a value prints without a format.
QString plainText(const QVariant& value, const QLocale& locale = QLocale());

// Half away from zero at `decimals` places, on the shortest decimal form of `value`.
double roundHalfAway(double value, int decimals);

// `value` in fixed notation with exactly `decimals` decimals, '.' as the point, no grouping,
// rounded like roundHalfAway (2.675 and 2 decimals give "2.68"). A value that rounds to
// zero has no sign. Infinities and NaN give an empty text.
QString fixedDecimalText(double value, int decimals);

}  // namespace report
