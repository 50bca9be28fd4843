// The zero and sign rules of a compared figure's change, printed in the three languages.
#include <gtest/gtest.h>

#include "statement/layouts/comparison_change.h"

namespace {

using quira::ChangeKind;
using quira::Decimal;

// The figures are kept as text and parsed into Decimal, so that a value such as 0.330149 is exact
// and the rounding cases are not blurred by binary fractions.
struct Case {
    const char* name;
    const char* base;     // the compare period's figure
    const char* current;  // the current period's figure
    ChangeKind kind;
    const char* portuguese;
    const char* spanish;
    const char* english;
};

// The base decides first. With a base of 0, a current 0 is 0 % and anything else, even -3, is new.
// A negative base, or a fall from profit to loss, has no meaningful percentage. Otherwise the
// change is (current - base) / base, rounded to one decimal: 3 to 2 gives -33.3 %, and 0.3 to
// 0.330149 gives 10.0497 %, printed as 10.0 %. A fall of 0.01 on 100000 rounds to zero and loses
// its minus sign.
const Case kCases[] = {
    {"nothing in either period", "0", "0", ChangeKind::Percent, "0,0 %", "0,0 %", "0.0 %"},
    {"sold only now", "0", "12.50", ChangeKind::New, "novo", "nuevo", "new"},
    {"negative only now", "0", "-3", ChangeKind::New, "novo", "nuevo", "new"},
    {"dropped to zero", "250.00", "0", ChangeKind::Percent, "-100,0 %", "-100,0 %", "-100.0 %"},
    {"unchanged", "80", "80.000", ChangeKind::Percent, "0,0 %", "0,0 %", "0.0 %"},
    {"grew a quarter", "80", "100", ChangeKind::Percent, "25,0 %", "25,0 %", "25.0 %"},
    {"fell a third", "3", "2", ChangeKind::Percent, "-33,3 %", "-33,3 %", "-33.3 %"},
    {"doubled and a bit", "1000", "2000.50", ChangeKind::Percent, "100,1 %", "100,1 %", "100.1 %"},
    // 2.01 / 20 = 10.05 %: the half goes away from zero, in both directions.
    {"half away from zero", "20", "22.01", ChangeKind::Percent, "10,1 %", "10,1 %", "10.1 %"},
    {"negative half away from zero", "20", "17.99", ChangeKind::Percent, "-10,1 %", "-10,1 %", "-10.1 %"},
    {"a hair below the half", "0.3", "0.330149", ChangeKind::Percent, "10,0 %", "10,0 %", "10.0 %"},
    {"tiny drop prints no sign", "100000", "99999.99", ChangeKind::Percent, "0,0 %", "0,0 %", "0.0 %"},
    {"loss to profit", "-50", "100", ChangeKind::NotMeaningful, "n/s", "n/s", "n/m"},
    {"loss to smaller loss", "-50", "-10", ChangeKind::NotMeaningful, "n/s", "n/s", "n/m"},
    {"loss to zero", "-50", "0", ChangeKind::NotMeaningful, "n/s", "n/s", "n/m"},
    {"profit to loss", "50", "-10", ChangeKind::NotMeaningful, "n/s", "n/s", "n/m"},
    {"large figures stay exact", "123456789012.34", "246913578024.68", ChangeKind::Percent, "100,0 %",
     "100,0 %", "100.0 %"},
};

TEST(PercentChange, FollowsTheZeroAndSignRules)
{
    // The language number and the locale are separate arguments of percentChangeText and have to
    // agree: 1 goes with Portuguese, 2 with Spanish and 3 with English.
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const quira::PercentChange change = quira::percentChange(Decimal::parse(QString::fromUtf8(c.base)),
                                                                 Decimal::parse(QString::fromUtf8(c.current)));
        // The kind is checked apart from the texts, so a wrong rule shows up as such and not just
        // as three wrong texts.
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(quira::percentChangeText(change, 1, portuguese).toStdString(), c.portuguese);
        EXPECT_EQ(quira::percentChangeText(change, 2, spanish).toStdString(), c.spanish);
        EXPECT_EQ(quira::percentChangeText(change, 3, english).toStdString(), c.english);
    }
}

// A total's change comes from its summed figures: two rows of +100 % and -50 % on bases of
// 10 and 90 are a total of 20 + 45 = 65 against 100, -35 %, not the average +25 %.
TEST(PercentChange, TotalsComeFromSummedFigures)
{
    // The figures are added as Decimals before percentChange is called once on the two sums; the
    // rows' own percentages do not enter.
    const Decimal base = Decimal::parse("10") + Decimal::parse("90");
    const Decimal current = Decimal::parse("20") + Decimal::parse("45");
    EXPECT_EQ(quira::percentChangeText(quira::percentChange(base, current), 1,
                                       QLocale(QLocale::Portuguese, QLocale::Brazil)),
              QStringLiteral("-35,0 %"));
}

}  // namespace
