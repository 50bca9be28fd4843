// Display formats in a Brazilian locale: one table of (format, value, expected text).
#include "report/format.h"
#include "report/number_kind.h"
#include "report/pipeline.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace {

// Sets the default locale to Brazilian Portuguese for one test and puts the former one back
// afterwards, even when an assertion ends the test early. The expected comma decimals, dotted
// thousands and Portuguese day names depend on it.
class PtBrLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before setDefault() replaces it.
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

struct NumberCase {
    const char* name;
    // Up to three sections parted by semicolons: positive, negative and zero. Without a negative
    // section the first one is used with a minus sign in front.
    const char* format;
    double value;
    const char* expected;
};

// Rounding goes by the shortest decimal text of the value, not by its binary form: the double
// 2.675 lies slightly below the tie, yet prints 2,68. The section is settled after rounding, so
// 0.001 at two decimals takes the zero section and -0.004 loses its sign. A comma anywhere in the
// integer part turns on grouping by threes, even in "#,###0.000". A percent sign does not
// multiply: 12.345 gives 12,35 %. A 0 forces a digit while # drops it, so 0.5 with "#.##" prints
// ",5".
const NumberCase numberCases[] = {
    {"two decimals, grouping", "#,0.00;-#,0.00", 1234567.891, "1.234.567,89"},
    {"two decimals, negative section", "#,0.00;-#,0.00", -1234.5, "-1.234,50"},
    {"two decimals, zero", "#,0.00;-#,0.00", 0, "0,00"},
    {"tie rounds away from zero (2.675)", "#,0.00;-#,0.00", 2.675, "2,68"},
    {"negative tie rounds away from zero", "#,0.00;-#,0.00", -2.675, "-2,68"},
    {"tie at the last cent", "#,0.00;-#,0.00", 0.005, "0,01"},
    {"tie 1.005", "#,0.00;-#,0.00", 1.005, "1,01"},
    {"negative rounding to zero has no sign", "#,0.00;-#,0.00", -0.004, "0,00"},
    {"carry through the integer part", "#,0.00;-#,0.00", 999999.995, "1.000.000,00"},
    {"big number", "#,0.00;-#,0.00", 123456789012.345, "123.456.789.012,35"},
    {"very big number", "#,0;-#,0", 1e20, "100.000.000.000.000.000.000"},
    {"tiny number", "#,0.000;-#,0.000", 1e-7, "0,000"},
    {"three decimals tie", "#,0.000;-#,0.000", 1.0005, "1,001"},
    {"three decimals negative tie", "#,0.000;-#,0.000", -0.0005, "-0,001"},
    {"integer with grouping", "#,0;-#,0", 1234.5, "1.235"},
    {"integer negative tie", "#,0;-#,0", -1234.5, "-1.235"},
    {"integer small negative is zero", "#,0;-#,0", -0.4, "0"},
    {"#,##0.00 without a negative section", "#,##0.00", -1234.5, "-1.234,50"},
    {"#,##0.00 below one thousand", "#,##0.00", 12.3, "12,30"},
    {"#,###0.000", "#,###0.000", 1234567.8915, "1.234.567,892"},
    {"percent is a literal", "0.00 %", 12.345, "12,35 %"},
    {"percent negative", "0.00 %", -3.5, "-3,50 %"},
    {"percent zero", "0.00 %", 0, "0,00 %"},
    {"leading zeros", "000000", 42, "000042"},
    {"leading zeros, longer value", "000000", 1234567, "1234567"},
    {"leading zeros, negative", "000000", -42, "-000042"},
    {"plain two decimals", "0.00", 5.1, "5,10"},
    {"plain two decimals, no grouping", "0.00", 1234.5, "1234,50"},
    {"prefix literal", "Total:,0", 1234, "Total:1.234"},
    {"zero section", "#,0.00;(#,0.00);zero", 0.001, "zero"},
    {"own negative section", "#,0.00;(#,0.00);zero", -5, "(5,00)"},
    {"optional digits", "#.##", 0.5, ",5"},
    {"optional decimals trimmed", "0.0#", 2.5, "2,5"},
    {"quoted literal", "0 'kg'", 12, "12 kg"},
};

TEST_F(PtBrLocale, NumberFormats)
{
    for (const NumberCase& c : numberCases) {
        SCOPED_TRACE(c.name);
        // Both sides are UTF-8 here; as std::string the result also shows as readable text when a
        // case fails.
        EXPECT_EQ(report::formatNumber(c.value, QString::fromUtf8(c.format)).toStdString(), c.expected);
    }
}

TEST_F(PtBrLocale, DecimalTextRoundsAsWritten)
{
    // The input always uses a point, whatever the locale; only the result is localized. Working on
    // the text keeps 2.675 an exact tie, so it goes up to 2,68.
    EXPECT_EQ(report::formatDecimalText("2.675", "0.00"), "2,68");
    EXPECT_EQ(report::formatDecimalText("-1234567.125", "#,0.00;-#,0.00"), "-1.234.567,13");
    EXPECT_EQ(report::formatDecimalText("12.50", "#,0.000;-#,0.000"), "12,500");
    // Text that is not a number throws here, whereas formatDecimalTextExactly below answers with
    // an empty optional.
    EXPECT_THROW(report::formatDecimalText("12,5x", "0.00"), std::invalid_argument);
}

const char* const formatsOfEveryKind[] = {
    "#,0.00;-#,0.00", "#,0.000;-#,0.000", "#,0;-#,0", "0.00 %", "000000", "#,0.00;(#,0.00);zero", "0.0#",
    "#.##", "0.000000000000000000000",  // every digit of the shortest text shows
};

// Numbers come to elements as the server's decimal text. Taken straight from the text they
// must print exactly as the double read from that text does; text with more digits than a
// double tells apart, or that is no decimal, is left to the double.
TEST_F(PtBrLocale, DecimalTextExactlyPrintsAsItsDouble)
{
    struct Case {
        const char* text;
        // True when the text is formatted directly; false when an empty optional must tell the
        // caller to go through the double.
        bool fromText;
    };
    // The limit is 15 significant digits, and leading zeros do not count: 0.000000000000001234 has
    // only four and is accepted. The text 2.6749999999999999999 shows why longer ones are refused:
    // cut to two decimals as written it gives 2,67, but the double read from it is the one for
    // 2.675 and prints 2,68.
    const Case cases[] = {
        {"12.50", true}, {"-1234567.125", true}, {"2.675", true}, {"-0.005", true}, {"0.0000", true},
        {"-0", true}, {"000123.4500", true}, {"999999999999999", true}, {"0.000000000000001234", true},
        {"123456789012.345", true}, {" 42 ", true}, {"1e3", true}, {"-2.5E-3", true},
        {"1234567890123456", false},    // 16 significant digits: the double is another number
        {"2.6749999999999999999", false}, {"0.1000000000000000055511", false},
        {"NaN", false}, {"Infinity", false}, {"", false}, {"12,5", false}, {"1.2.3", false},
    };
    for (const Case& c : cases) {
        for (const char* format : formatsOfEveryKind) {
            SCOPED_TRACE(std::string(c.text) + " with " + format);
            const std::optional<QString> text = report::formatDecimalTextExactly(c.text, QString::fromLatin1(format));
            // Checked before the text is used, and for each format, since the choice must depend
            // on the text alone and not on the format.
            ASSERT_EQ(text.has_value(), c.fromText);
            if (text)
                EXPECT_EQ(*text, report::formatNumber(QByteArray(c.text).trimmed().toDouble(), QString::fromLatin1(format)));
        }
    }
    // Money and quantities as the demo's sums have them: every cent up to a million and back.
    for (qint64 cents = -100000000; cents <= 100000000; cents += 99991) {
        // Division truncates toward zero and the remainder has the sign of the amount: -1234 gives
        // -12 and -34, and qAbs turns them into "-12.34". Padding makes 5 cents "05" rather than
        // "5".
        const QByteArray text = QByteArray::number(cents / 100) + '.' + QByteArray::number(qAbs(cents % 100)).rightJustified(2, '0');
        // Between -99 and -1 cents the whole part is 0 and has lost the sign, so it is put back:
        // -50 becomes "-0.50".
        const QByteArray signedText = cents < 0 && cents > -100 ? '-' + text : text;
        for (const char* format : {"#,0.00;-#,0.00", "#,0;-#,0", "0.0#"})
            EXPECT_EQ(report::formatDecimalTextExactly(signedText, QString::fromLatin1(format)),
                      report::formatNumber(signedText.toDouble(), QString::fromLatin1(format)))
                << signedText.constData() << " with " << format;
    }
}

// The shortest text of a double is made without Qt's own conversion: both must give the same
// digits, or a value would round differently at some format.
TEST_F(PtBrLocale, ShortestDigitsAgreeWithQt)
{
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    // Edges of the conversion: 0.2 + 0.1 needs 17 digits, 5e-324 is the smallest positive double
    // and 1.7976931348623157e308 the largest, and 9007199254740993 has no double of its own and is
    // stored as its even neighbour.
    std::vector<double> values = {0.1, 0.2 + 0.1, 2.675, 1e20, 1e21, 1e-7, 5e-324, 1.7976931348623157e308,
                                  123456789.125, 9007199254740993.0, -0.0};
    std::uniform_real_distribution<double> money(-1e9, 1e9);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(money(random));
        values.push_back(std::round(money(random) * 100) / 100);  // cents, as sums of decimals leave them
        double bits;
        // Random bit patterns reach exponents that the money range never does. The bytes are
        // copied with memcpy because reading them through a cast pointer would be undefined;
        // infinities and NaN have no digits to compare and are skipped.
        const quint64 word = random();
        std::memcpy(&bits, &word, sizeof bits);
        if (std::isfinite(bits))
            values.push_back(bits);
    }
    const QString format = QStringLiteral("0.000000000000000000000000000000");
    for (double v : values) {
        // Qt's shortest digits go through formatDecimalText, which also has to read exponent forms
        // such as 1.7976931348623157e+308.
        const QString reference = report::formatDecimalText(
            QString::fromLatin1(QByteArray::number(v, 'g', QLocale::FloatingPointShortest)), format);
        // ASSERT stops at the first difference instead of reporting thousands; 17 significant
        // digits identify the double exactly.
        ASSERT_EQ(report::formatNumber(v, format), reference) << QByteArray::number(v, 'g', 17).constData();
    }
}

TEST_F(PtBrLocale, RoundHalfAwayFromZero)
{
    // The double 1.005 is a little below the tie, and 1.005 * 100 comes to 100.49999999999999, so
    // scaling and rounding would give 1.00. The expected 1.01 needs the decimal text.
    EXPECT_DOUBLE_EQ(report::roundHalfAway(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(report::roundHalfAway(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(report::roundHalfAway(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(report::roundHalfAway(0.4999, 0), 0);
}

struct FixedCase {
    const char* name;
    double value;
    int decimals;
    const char* expected;
};

// Results have a point and no grouping. A carry may lengthen the integer part, as 9.995 becomes
// 10.00, and large or tiny values are written out without an exponent.
const FixedCase fixedCases[] = {
    {"half up on the shortest text", 2.675, 2, "2.68"},
    {"half away from zero below zero", -2.5, 0, "-3"},
    {"carry into the integer", 9.995, 2, "10.00"},
    {"padded with zeros", 1.5, 3, "1.500"},
    {"no decimals, no point", 1234.4, 0, "1234"},
    {"below one keeps its zero", 0.125, 2, "0.13"},
    {"rounds to zero without a sign", -0.004, 2, "0.00"},
    {"large value in fixed notation", 1e20, 1, "100000000000000000000.0"},
    {"small value in fixed notation", 1.5e-7, 8, "0.00000015"},
};

// Uses no locale fixture, because this text must not depend on the default locale.
TEST(FixedDecimalText, RoundsTheShortestTextHalfAwayFromZero)
{
    for (const FixedCase& c : fixedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report::fixedDecimalText(c.value, c.decimals), QString::fromLatin1(c.expected));
    }
    // A value without digits yields an empty string, not a word such as "inf".
    EXPECT_TRUE(report::fixedDecimalText(std::numeric_limits<double>::infinity(), 2).isEmpty());
}

struct DateCase {
    const char* name;
    const char* format;
    const char* expected;
};

// The m is a month except right after the hours, where it means minutes; nn is minutes everywhere.
// Day 5 and month 1 differ, so a swap would show. Quoted parts are copied, and am/pm turns hour 14
// into 02.
const DateCase dateCases[] = {
    {"short date", "dd/mm/yyyy", "05/01/2024"},
    {"date and time", "dd/mm/yyyy hh:nn", "05/01/2024 14:07"},
    {"time with seconds", "hh:nn:ss", "14:07:09"},
    {"m after h means minutes", "hh:mm", "14:07"},
    {"short forms", "d/m/yy", "5/1/24"},
    {"names and literals", "dddd, d 'de' mmmm 'de' yyyy", "sexta-feira, 5 de janeiro de 2024"},
    {"12-hour clock", "hh:nn am/pm", "02:07 pm"},
    {"c", "c", "05/01/2024 14:07:09"},
};

TEST_F(PtBrLocale, DateFormats)
{
    const QDateTime when(QDate(2024, 1, 5), QTime(14, 7, 9));
    for (const DateCase& c : dateCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report::formatDateTime(when, QString::fromUtf8(c.format)).toStdString(), c.expected);
    }
}

TEST_F(PtBrLocale, ValuesByType)
{
    // Null prints as nothing, even with a number format. Text that reads as a number is formatted
    // as one, while other text passes through unchanged.
    EXPECT_EQ(report::formatValue(QVariant(), "#,0.00"), "");
    EXPECT_EQ(report::formatValue(QVariant::fromValue<qint64>(1234567), "#,0"), "1.234.567");
    EXPECT_EQ(report::formatValue(QString("1234.5"), "#,0.00"), "1.234,50");
    EXPECT_EQ(report::formatValue(QString("ABC"), "#,0.00"), "ABC");
    EXPECT_EQ(report::formatValue(QDate(2024, 1, 5), "dd/mm/yyyy"), "05/01/2024");
    EXPECT_EQ(report::formatValue(12.5, ""), "12,5");
    // With no format a time of midnight is left out, so a plain date stored as a date-time prints
    // as a date; other times print with seconds.
    EXPECT_EQ(report::formatValue(QDateTime(QDate(2024, 1, 5), QTime(0, 0)), ""), "05/01/2024");
    EXPECT_EQ(report::formatValue(QDateTime(QDate(2024, 1, 5), QTime(8, 30)), ""), "05/01/2024 08:30:00");
}

// Every number type a row may hold prints with the number format and compares as the number
// it is (a filter on 1234 finds the row whichever integer type the value came as); texts and
// dates are no numbers.
TEST_F(PtBrLocale, EveryNumberTypeFormatsAndComparesAsANumber)
{
    using report::NumberKind;
    // The value is 1234 in every case, so one expected text and one comparison serve them all. Qt
    // keeps long apart from int and qlonglong even where the sizes match, so code that switches on
    // the type needs them all.
    struct Case {
        const char* name;
        QVariant value;
        NumberKind kind;
    } cases[] = {
        {"double", QVariant(1234.0), NumberKind::Floating},
        {"float", QVariant::fromValue<float>(1234.0f), NumberKind::Floating},
        {"int", QVariant::fromValue<int>(1234), NumberKind::Whole},
        {"uint", QVariant::fromValue<uint>(1234), NumberKind::Whole},
        {"long", QVariant::fromValue<long>(1234), NumberKind::Whole},
        {"ulong", QVariant::fromValue<ulong>(1234), NumberKind::Whole},
        {"qlonglong", QVariant::fromValue<qlonglong>(1234), NumberKind::Whole},
        {"qulonglong", QVariant::fromValue<qulonglong>(1234), NumberKind::Whole},
        {"short", QVariant::fromValue<short>(1234), NumberKind::Whole},
        {"ushort", QVariant::fromValue<ushort>(1234), NumberKind::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report::numberKind(c.value), c.kind);
        EXPECT_EQ(report::formatValue(c.value, "#,0.00"), "1.234,00");
        EXPECT_TRUE(report::sameValue(c.value, QVariant(1234.0)));
        // The near miss shows that the comparison looks at the value and not only at the kind.
        EXPECT_FALSE(report::sameValue(c.value, QVariant(1235.0)));
    }
    // Text of digits has no number kind, although formatValue above formats such text as a number:
    // the kind follows the stored type, not the content.
    EXPECT_EQ(report::numberKind(QString("1234")), NumberKind::None);
    EXPECT_EQ(report::numberKind(QDate(2024, 1, 5)), NumberKind::None);
    EXPECT_EQ(report::numberKind(QVariant()), NumberKind::None);
}

}  // namespace
