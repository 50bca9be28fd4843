// The period rules resolved on fixed server dates: month ends, 29 February, quarter and year
// boundaries, one table.
#include <QSet>
#include <gtest/gtest.h>

#include "statement/saved/period_rule.h"

namespace {

using quira::PeriodKind;

// Builds a relative rule. The day count matters to LastDays alone, and the fixed texts stay at
// their defaults, so a rule of kind Fixed made here would have no dates typed in.
quira::PeriodRule rule(PeriodKind kind, int days = 30)
{
    quira::PeriodRule r;
    r.kind = kind;
    r.days = days;
    return r;
}

// The rows pin two families of rule. The "This" kinds start at the calendar boundary and stop at
// today, so ThisQuarter on 2024-02-29 ends on that day and not on 31 March. LastMonth,
// LastQuarter, LastYear and MonthAYearAgo give whole calendar periods, whatever the day within the
// month.
TEST(PeriodRule, RelativeRulesOnFixedServerDates)
{
    struct Case {
        const char* today;
        PeriodKind kind;
        // Read for LastDays, where today counts as one of the days: the start is today minus (days
        // - 1). 30 days up to 2024-02-29 are 29 in February plus 31 January, and 1 day is today
        // alone. The other kinds carry 0 to show that they do not need it.
        int days;
        const char* from;
        const char* to;
    } cases[] = {
        // 29 February of a leap year.
        {"2024-02-29", PeriodKind::Today, 0, "2024-02-29", "2024-02-29"},
        {"2024-02-29", PeriodKind::Yesterday, 0, "2024-02-28", "2024-02-28"},
        {"2024-02-29", PeriodKind::ThisMonth, 0, "2024-02-01", "2024-02-29"},
        {"2024-02-29", PeriodKind::LastMonth, 0, "2024-01-01", "2024-01-31"},
        {"2024-02-29", PeriodKind::ThisQuarter, 0, "2024-01-01", "2024-02-29"},
        {"2024-02-29", PeriodKind::LastQuarter, 0, "2023-10-01", "2023-12-31"},
        {"2024-02-29", PeriodKind::ThisYear, 0, "2024-01-01", "2024-02-29"},
        {"2024-02-29", PeriodKind::LastYear, 0, "2023-01-01", "2023-12-31"},
        {"2024-02-29", PeriodKind::LastDays, 30, "2024-01-31", "2024-02-29"},
        {"2024-02-29", PeriodKind::MonthAYearAgo, 0, "2023-02-01", "2023-02-28"},
        // The day after: last month ends on the 29th.
        {"2024-03-01", PeriodKind::Yesterday, 0, "2024-02-29", "2024-02-29"},
        {"2024-03-01", PeriodKind::LastMonth, 0, "2024-02-01", "2024-02-29"},
        {"2024-03-01", PeriodKind::ThisMonth, 0, "2024-03-01", "2024-03-01"},
        {"2024-03-01", PeriodKind::LastDays, 1, "2024-03-01", "2024-03-01"},
        {"2024-03-01", PeriodKind::LastDays, 2, "2024-02-29", "2024-03-01"},
        // A month end of a common year; the same month a year ago reaches a 29 February.
        {"2025-03-31", PeriodKind::LastMonth, 0, "2025-02-01", "2025-02-28"},
        {"2025-03-31", PeriodKind::ThisQuarter, 0, "2025-01-01", "2025-03-31"},
        {"2025-02-28", PeriodKind::MonthAYearAgo, 0, "2024-02-01", "2024-02-29"},
        {"2025-02-28", PeriodKind::LastDays, 366, "2024-02-29", "2025-02-28"},
        // 31st after a 30-day month, 30th after a 31-day one.
        {"2024-05-31", PeriodKind::LastMonth, 0, "2024-04-01", "2024-04-30"},
        {"2024-07-31", PeriodKind::LastMonth, 0, "2024-06-01", "2024-06-30"},
        // Quarter boundaries.
        {"2024-04-01", PeriodKind::ThisQuarter, 0, "2024-04-01", "2024-04-01"},
        {"2024-04-01", PeriodKind::LastQuarter, 0, "2024-01-01", "2024-03-31"},
        {"2024-06-30", PeriodKind::ThisQuarter, 0, "2024-04-01", "2024-06-30"},
        {"2024-06-30", PeriodKind::LastQuarter, 0, "2024-01-01", "2024-03-31"},
        {"2024-07-01", PeriodKind::LastQuarter, 0, "2024-04-01", "2024-06-30"},
        {"2024-09-30", PeriodKind::ThisQuarter, 0, "2024-07-01", "2024-09-30"},
        {"2024-10-31", PeriodKind::LastQuarter, 0, "2024-07-01", "2024-09-30"},
        {"2024-12-31", PeriodKind::ThisQuarter, 0, "2024-10-01", "2024-12-31"},
        // Year boundaries.
        {"2025-01-01", PeriodKind::Yesterday, 0, "2024-12-31", "2024-12-31"},
        {"2025-01-01", PeriodKind::LastMonth, 0, "2024-12-01", "2024-12-31"},
        {"2025-01-01", PeriodKind::LastQuarter, 0, "2024-10-01", "2024-12-31"},
        {"2025-01-01", PeriodKind::ThisYear, 0, "2025-01-01", "2025-01-01"},
        {"2025-01-01", PeriodKind::LastYear, 0, "2024-01-01", "2024-12-31"},
        {"2025-01-01", PeriodKind::LastDays, 7, "2024-12-26", "2025-01-01"},
        {"2025-01-15", PeriodKind::MonthAYearAgo, 0, "2024-01-01", "2024-01-31"},
        {"2024-12-31", PeriodKind::ThisYear, 0, "2024-01-01", "2024-12-31"},
        {"2024-12-31", PeriodKind::ThisMonth, 0, "2024-12-01", "2024-12-31"},
    };
    for (const Case& c : cases) {
        const QDate today = QDate::fromString(QString::fromLatin1(c.today), Qt::ISODate);
        const quira::PeriodRule r = rule(c.kind, c.days);
        // The rows share one loop body, so a failure has to name its date, rule key and day count
        // to be found in the table.
        SCOPED_TRACE(std::string(c.today) + " " + quira::periodRuleRow(c.kind).key + " " + std::to_string(c.days));
        const quira::Period p = quira::resolvePeriod(r, today);
        // An invalid date formats as an empty string, so a rule that failed to resolve also fails
        // here.
        EXPECT_EQ(p.from.toString(Qt::ISODate).toStdString(), c.from);
        EXPECT_EQ(p.to.toString(Qt::ISODate).toStdString(), c.to);
        // The texts put into the date fields and the resolved dates come from two functions.
        // Comparing them on each row keeps what the user sees equal to the period that is used.
        const quira::PeriodTexts texts = quira::periodFieldTexts(r, today);
        EXPECT_EQ(texts.from, p.from.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(texts.to, p.to.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

TEST(PeriodRule, FixedDatesStayAsTyped)
{
    struct Case {
        const char* from;
        const char* to;
        const char* resolvedFrom;  // "" = no real date
        const char* resolvedTo;
    } cases[] = {
        {"01/06/2026", "30/06/2026", "2026-06-01", "2026-06-30"},
        {"29/02/2024", "31/02/2024", "2024-02-29", ""},
        {"  /  /    ", "15/01/2025", "", "2025-01-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The kind is left alone on purpose: a default rule has to behave as fixed dates, or the
        // typed texts below would be ignored in favour of a period around 2030.
        quira::PeriodRule r;
        r.fixedFrom = QString::fromLatin1(c.from);
        r.fixedTo = QString::fromLatin1(c.to);
        // Whatever the server's date, the typed texts.
        const quira::PeriodTexts texts = quira::periodFieldTexts(r, QDate(2030, 1, 1));
        EXPECT_EQ(texts.from, r.fixedFrom);
        EXPECT_EQ(texts.to, r.fixedTo);
        const quira::Period p = quira::resolvePeriod(r, QDate(2030, 1, 1));
        // The two ends resolve independently. 31/02/2024 is no real date and gives an invalid
        // QDate, which formats as "", while the 29/02/2024 beside it still resolves. The blank
        // mask in the third row behaves the same way at the start.
        EXPECT_EQ(p.from.toString(Qt::ISODate).toStdString(), c.resolvedFrom);
        EXPECT_EQ(p.to.toString(Qt::ISODate).toStdString(), c.resolvedTo);
    }
}

TEST(PeriodRule, EveryKindHasOneKeyAndThreeCaptions)
{
    QSet<QString> keys;
    for (const quira::PeriodRuleRow& row : quira::periodRules()) {
        SCOPED_TRACE(row.key);
        const QString key = QString::fromLatin1(row.key);
        // Checked before the insert, because the set would swallow a duplicate without a sign.
        EXPECT_FALSE(keys.contains(key));
        keys.insert(key);
        // The key is what identifies a rule in text, so looking it up has to lead back to the same
        // row's kind.
        EXPECT_EQ(quira::periodKindForKey(key), row.kind);
        QSet<QString> captions;
        for (int language : {1, 2, 3})
            captions.insert(row.caption(language));
        // The captions of the three languages go into one set, so a single lookup finds a missing
        // translation in any of them. Two languages may share a caption.
        EXPECT_FALSE(captions.contains(QString()));
    }
    // The number of kinds is taken from the last enumerator, which works while MonthAYearAgo stays
    // last and the values run from 0 without gaps. A kind added without a table row, or the
    // reverse, shows up here.
    EXPECT_EQ(keys.size(), int(PeriodKind::MonthAYearAgo) + 1);
    // An unknown key gives an empty result and not some default kind, so a caller can tell it
    // apart.
    EXPECT_FALSE(quira::periodKindForKey(QStringLiteral("next-month")));
    // For LastDays the caption carries the rule's own day count, here in language 1 and then in
    // language 3.
    EXPECT_EQ(quira::periodRuleCaption(rule(PeriodKind::LastDays, 45), 1), QStringLiteral("Últimos 45 dias"));
    EXPECT_EQ(quira::periodRuleCaption(rule(PeriodKind::LastDays, 7), 3), QStringLiteral("Last 7 days"));
}

}  // namespace
