// The compare period of each choice: whole months, month ends, 29 February, typed periods.
#include <gtest/gtest.h>

#include "statement/filters/compare_period.h"

namespace {

using quira::filters::CompareKind;
using quira::filters::DateRange;

// A text that is no real day, such as "30/02/2025" or "", gives an invalid QDate. The tests use
// this for bad input and for "no date", and two such invalid dates compare equal.
QDate d(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}

// Neither the order nor the validity of the two days is checked, so the tests can also build
// reversed and impossible periods.
DateRange range(const char* from, const char* to)
{
    return {d(from), d(to)};
}

struct Case {
    const char* name;
    CompareKind kind;
    const char* from;  // the current period
    const char* to;
    const char* compareFrom;  // expected
    const char* compareTo;
};

// A period from the first of a month to the end of a month moves by its number of months: December
// to January is two, giving 01/10/2025 to 30/11/2025. Any other period moves by its length in days
// and ends the day before it starts. So 01/03/2025 to 30/03/2025 is 30 days and gives 30/01/2025
// to 28/02/2025: two days of January and 28 of February.
const Case kCases[] = {
    {"a month with the month before", CompareKind::PreviousPeriod, "01/03/2025", "31/03/2025", "01/02/2025",
     "28/02/2025"},
    {"March of a leap year", CompareKind::PreviousPeriod, "01/03/2024", "31/03/2024", "01/02/2024", "29/02/2024"},
    {"a 30-day month with a 31-day one", CompareKind::PreviousPeriod, "01/04/2025", "30/04/2025", "01/03/2025",
     "31/03/2025"},
    {"January with December", CompareKind::PreviousPeriod, "01/01/2026", "31/01/2026", "01/12/2025", "31/12/2025"},
    {"a quarter with the one before", CompareKind::PreviousPeriod, "01/01/2025", "31/03/2025", "01/10/2024",
     "31/12/2024"},
    {"two months across a year", CompareKind::PreviousPeriod, "01/12/2025", "31/01/2026", "01/10/2025",
     "30/11/2025"},
    {"a week with the week before", CompareKind::PreviousPeriod, "10/03/2025", "16/03/2025", "03/03/2025",
     "09/03/2025"},
    {"one day with the day before", CompareKind::PreviousPeriod, "01/03/2024", "01/03/2024", "29/02/2024",
     "29/02/2024"},
    {"a month up to yesterday is days, not a month", CompareKind::PreviousPeriod, "01/03/2025", "30/03/2025",
     "30/01/2025", "28/02/2025"},
    {"a month from the 2nd is days", CompareKind::PreviousPeriod, "02/03/2025", "31/03/2025", "31/01/2025",
     "01/03/2025"},
    {"February with all of the leap February", CompareKind::PreviousYear, "01/02/2025", "28/02/2025", "01/02/2024",
     "29/02/2024"},
    {"leap February with the common one", CompareKind::PreviousYear, "01/02/2024", "29/02/2024", "01/02/2023",
     "28/02/2023"},
    {"March a year back", CompareKind::PreviousYear, "01/03/2026", "31/03/2026", "01/03/2025", "31/03/2025"},
    {"a quarter a year back", CompareKind::PreviousYear, "01/10/2025", "31/12/2025", "01/10/2024", "31/12/2024"},
    {"29 February alone moves to 28", CompareKind::PreviousYear, "29/02/2024", "29/02/2024", "28/02/2023",
     "28/02/2023"},
    {"days up to 29 February", CompareKind::PreviousYear, "15/02/2024", "29/02/2024", "15/02/2023", "28/02/2023"},
    {"days from 29 February", CompareKind::PreviousYear, "29/02/2024", "10/03/2024", "28/02/2023", "10/03/2023"},
    {"days a year back", CompareKind::PreviousYear, "10/03/2025", "16/03/2025", "10/03/2024", "16/03/2024"},
};

// A year back, whole months keep whole months, so 28/02/2025 as a month's end becomes 29/02/2024.
// In a period of loose days each end moves by itself, and 29 February becomes the 28th: 15/02/2024
// to 29/02/2024 gives 15/02/2023 to 28/02/2023.
TEST(ComparePeriod, RelativeRules)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto result = quira::filters::comparePeriod(c.kind, range(c.from, c.to));
        // Stops the test before the range is read below, since reading an empty optional is
        // undefined.
        ASSERT_TRUE(result.range.has_value());
        EXPECT_TRUE(result.message.isEmpty());
        // The dates are turned back into text so that a failure prints them in the form used in
        // the table.
        EXPECT_EQ(result.range->from.toString(QStringLiteral("dd/MM/yyyy")).toStdString(), c.compareFrom);
        EXPECT_EQ(result.range->to.toString(QStringLiteral("dd/MM/yyyy")).toStdString(), c.compareTo);
    }
}

TEST(ComparePeriod, NoneComparesWithNothing)
{
    // No range and no message together mean that nothing was asked for. A refused period also has
    // no range, but it carries a message.
    const auto result = quira::filters::comparePeriod(CompareKind::None, range("01/03/2025", "31/03/2025"));
    EXPECT_FALSE(result.range.has_value());
    EXPECT_TRUE(result.message.isEmpty());
}

TEST(ComparePeriod, TypedPeriods)
{
    struct Typed {
        const char* name;
        DateRange other;
        const char16_t* message;  // empty: accepted
    } rows[] = {
        {"the same month a year back", range("01/03/2025", "31/03/2025"), u""},
        {"ends the day before", range("01/01/2026", "28/02/2026"), u""},
        {"starts the day after", range("01/04/2026", "30/04/2026"), u""},
        {"a later period is allowed", range("01/05/2026", "31/05/2026"), u""},
        {"ends on the first day", range("01/02/2026", "01/03/2026"),
         u"ATENÇÃO! O período de comparação não pode ter dias do período atual!"},
        {"starts on the last day", range("31/03/2026", "30/04/2026"),
         u"ATENÇÃO! O período de comparação não pode ter dias do período atual!"},
        {"inside the current one", range("10/03/2026", "12/03/2026"),
         u"ATENÇÃO! O período de comparação não pode ter dias do período atual!"},
        {"around the current one", range("01/01/2026", "31/12/2026"),
         u"ATENÇÃO! O período de comparação não pode ter dias do período atual!"},
        {"reversed", range("31/03/2025", "01/03/2025"), u"ATENÇÃO! Data inicial da comparação maior que a data final!"},
        {"no such day", range("30/02/2025", "31/03/2025"), u"ATENÇÃO! Período de comparação inválido!"},
        {"empty", DateRange{}, u"ATENÇÃO! Período de comparação inválido!"},
    };
    // The overlap rows are judged against March 2026, with both ends counted. A period ending on
    // 28/02/2026 or starting on 01/04/2026 only touches it and is accepted; one ending on
    // 01/03/2026 or starting on 31/03/2026 shares a day and is refused. Validity needs a check of
    // its own: an invalid QDate sorts before the valid ones, so 30/02/2025 to 31/03/2025 would
    // otherwise pass as an ordered period before March.
    const DateRange current = range("01/03/2026", "31/03/2026");
    for (const Typed& t : rows) {
        SCOPED_TRACE(t.name);
        const auto result = quira::filters::comparePeriod(CompareKind::Other, current, t.other);
        EXPECT_EQ(result.message, QString::fromUtf16(t.message));
        // A typed period yields either a range or a message, never both and never neither.
        EXPECT_EQ(result.range.has_value(), result.message.isEmpty());
        if (result.range) {
            // An accepted period is returned exactly as typed, without being stretched to whole
            // months.
            EXPECT_EQ(*result.range, t.other);
        }
    }
}

// The day moves by the same step as the period, in months, days or a year. With a quarter,
// 15/02/2025 goes back three months to 15/11/2024; with a month, 31/03/2026 lands on 28/02/2026
// because February is shorter. For a typed period the step is the distance between the first days:
// 01/03/2026 to 01/01/2026 is 59 days, which takes 20/03/2026 to 20/01/2026, even though that
// compare period ends on the 15th.
TEST(ComparePeriod, QuotationDayMovesAsThePeriod)
{
    struct QuotationCase {
        const char* name;
        CompareKind kind;
        DateRange current;
        // Given ready-made, so that a fault in comparePeriod cannot hide or cause a failure here.
        DateRange compare;  // as the rule gives it
        const char* quotation;
        const char* expected;  // empty: none
    } cases[] = {
        {"month end to the shorter month's end", CompareKind::PreviousPeriod, range("01/03/2026", "31/03/2026"),
         range("01/02/2026", "28/02/2026"), "31/03/2026", "28/02/2026"},
        {"a quarter moves three months", CompareKind::PreviousPeriod, range("01/01/2025", "31/03/2025"),
         range("01/10/2024", "31/12/2024"), "15/02/2025", "15/11/2024"},
        {"a week moves seven days", CompareKind::PreviousPeriod, range("10/03/2025", "16/03/2025"),
         range("03/03/2025", "09/03/2025"), "16/03/2025", "09/03/2025"},
        {"a year back, 29 February to 28", CompareKind::PreviousYear, range("01/02/2024", "29/02/2024"),
         range("01/02/2023", "28/02/2023"), "29/02/2024", "28/02/2023"},
        {"a typed period moves by its first days' distance", CompareKind::Other, range("01/03/2026", "31/03/2026"),
         range("01/01/2026", "15/01/2026"), "20/03/2026", "20/01/2026"},
        {"none has none", CompareKind::None, range("01/03/2026", "31/03/2026"), {}, "31/03/2026", ""},
        {"no quotation day, none", CompareKind::PreviousYear, range("01/03/2026", "31/03/2026"),
         range("01/03/2025", "31/03/2025"), "", ""},
    };
    for (const QuotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With an empty text both the quotation and the expected day are invalid dates, so "none"
        // is checked by the same comparison.
        EXPECT_EQ(quira::filters::compareQuotationDate(c.kind, c.current, c.compare, d(c.quotation)), d(c.expected));
    }
}

// The options a window, a saved statement or statement-print hands the run for a choice.
TEST(ComparePeriod, FillComparisonResolvesOnTheOptionsPeriod)
{
    using quira::CurrencyMode;
    using quira::QuotationSource;
    struct FillCase {
        const char* name;
        quira::filters::CompareChoice choice;
        const char* from;  // the options' period as typed
        const char* to;
        CurrencyMode mode;
        QuotationSource source;
        const char* quotation;  // the options' quotation day
        const char* compareFrom;  // expected texts
        const char* compareTo;
        const char* compareQuotation;
    };
    // The relative choices leave the typed texts empty, as their period comes from the options
    // alone.
    const quira::filters::CompareChoice previous{CompareKind::PreviousPeriod, {}, {}};
    const quira::filters::CompareChoice lastYear{CompareKind::PreviousYear, {}, {}};
    // Keeps the texts unparsed, so that a blank mask or an overlapping period can reach
    // fillComparison just as a user typed it.
    const auto other = [](const char* from, const char* to) {
        return quira::filters::CompareChoice{CompareKind::Other, QString::fromLatin1(from), QString::fromLatin1(to)};
    };
    const auto F = CurrencyMode::Filtrar;
    const auto C = CurrencyMode::Converter;
    const auto day = QuotationSource::CotacaoDoDia;
    const auto value = QuotationSource::ValorInformado;
    // Relative choices are worked out here, and an incomplete or reversed period leaves all three
    // texts empty. Typed ones are copied without a check, even "15/03/2026" inside the current
    // March. A compare quotation day appears only when converting at the day's quotation with such
    // a day given: 31/03/2026 then becomes 28/02/2026. In filter mode, or with a fixed value, it
    // stays empty although the period itself is still filled.
    const FillCase cases[] = {
        {"none", {}, "01/03/2026", "31/03/2026", F, day, "", "", "", ""},
        {"March after a leap February", previous, "01/03/2024", "31/03/2024", F, day, "", "01/02/2024", "29/02/2024", ""},
        {"leap February a year back", lastYear, "01/02/2024", "29/02/2024", F, day, "", "01/02/2023", "28/02/2023", ""},
        {"29 February alone a year back", lastYear, "29/02/2024", "29/02/2024", F, day, "", "28/02/2023", "28/02/2023",
         ""},
        {"the day after 29 February", previous, "01/03/2024", "01/03/2024", F, day, "", "29/02/2024", "29/02/2024", ""},
        {"a 31-day month before a 30-day one", previous, "01/05/2026", "31/05/2026", F, day, "", "01/04/2026",
         "30/04/2026", ""},
        {"a month to the 30th is days", previous, "01/01/2026", "30/01/2026", F, day, "", "02/12/2025", "31/12/2025",
         ""},
        {"typed texts pass as typed", other("01/01/2026", "31/01/2026"), "01/03/2026", "31/03/2026", F, day, "",
         "01/01/2026", "31/01/2026", ""},
        {"typed overlap passes for the run to refuse", other("15/03/2026", "15/04/2026"), "01/03/2026", "31/03/2026",
         F, day, "", "15/03/2026", "15/04/2026", ""},
        {"a blank typed date passes as the mask", other("  /  /    ", "31/01/2026"), "01/03/2026", "31/03/2026", F,
         day, "", "  /  /    ", "31/01/2026", ""},
        {"no period, no relative comparison", previous, "  /  /    ", "31/03/2026", F, day, "", "", "", ""},
        {"a reversed period, no relative comparison", previous, "31/03/2026", "01/03/2026", F, day, "", "", "", ""},
        {"conversion at the month end's quotation", previous, "01/03/2026", "31/03/2026", C, day, "31/03/2026",
         "01/02/2026", "28/02/2026", "28/02/2026"},
        {"conversion a year back from 29 February", lastYear, "01/02/2024", "29/02/2024", C, day, "29/02/2024",
         "01/02/2023", "28/02/2023", "28/02/2023"},
        {"conversion without a quotation day", lastYear, "01/03/2026", "31/03/2026", C, day, "", "01/03/2025",
         "31/03/2025", ""},
        {"a fixed quotation serves both", lastYear, "01/03/2026", "31/03/2026", C, value, "31/03/2026", "01/03/2025",
         "31/03/2025", ""},
        {"filter mode moves no quotation day", lastYear, "01/03/2026", "31/03/2026", F, day, "31/03/2026", "01/03/2025",
         "31/03/2025", ""},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        quira::StatementOptions o;
        o.dataInicialTexto = QString::fromLatin1(c.from);
        o.dataFinalTexto = QString::fromLatin1(c.to);
        o.moedaModo = c.mode;
        o.cotacaoFonte = c.source;
        o.dataCotacaoTexto = QString::fromLatin1(c.quotation);
        // Whatever an earlier choice left is replaced.
        o.comparacaoInicialTexto = o.comparacaoFinalTexto = o.dataCotacaoComparacaoTexto = QStringLiteral("x");
        // The current period, mode, source and quotation day are all read from the options, so
        // they must be set before this call, which writes its results into the same object.
        quira::filters::fillComparison(o, c.choice);
        EXPECT_EQ(o.comparacaoInicialTexto.toStdString(), c.compareFrom);
        EXPECT_EQ(o.comparacaoFinalTexto.toStdString(), c.compareTo);
        EXPECT_EQ(o.dataCotacaoComparacaoTexto.toStdString(), c.compareQuotation);
    }
}

TEST(ComparePeriod, KeysAndCaptions)
{
    // Looking up each key must lead back to its own row's kind, which would fail if two kinds
    // shared a key. Each row also needs a caption in all three languages.
    for (const auto& row : quira::filters::compareKinds()) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(quira::filters::compareKindForKey(QString::fromLatin1(row.key)), row.kind);
        for (int language = 1; language <= 3; ++language)
            EXPECT_FALSE(row.caption(language).isEmpty());
    }
    // Pins the literal key. The loop above would still pass if the key were renamed in the table,
    // but texts that already hold the old one would no longer be found.
    EXPECT_EQ(quira::filters::compareKindForKey(QStringLiteral("previous-year")), CompareKind::PreviousYear);
    EXPECT_EQ(quira::filters::compareKindRow(CompareKind::PreviousYear).caption(2),
              QStringLiteral("Mismo período del año anterior"));
    // An unknown key gives no value instead of falling back to a default kind, so the caller can
    // tell it from a real choice.
    EXPECT_FALSE(quira::filters::compareKindForKey(QStringLiteral("last-year")).has_value());
}

}  // namespace
