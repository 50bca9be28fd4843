// The filter rules on a scratch database: each rule's outcome for known, unknown and empty
// values, and the lookups that hide what a memo lists.
#include "statement/filters/filter_rules.h"

#include <gtest/gtest.h>
#include <functional>

#include "db/query.h"
#include "run_fixture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

namespace filters = quira::filters;
using filters::FocusAfter;
using filters::MessageStyle;
using filters::ValueAfter;

QStringList firstColumn(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    values.sort();
    return values;
}

class FilterRules : public ::testing::Test {
protected:
    void SetUp() override { runtest::database(); }
};

TEST_F(FilterRules, NumericFieldsGiveLabelMessageValueAndFocus)
{
    const QString agente = QStringLiteral("O agente informado não foi encontrado!");
    struct Case {
        const char* name;
        std::function<filters::RuleOutcome()> rule;
        const char* label;
        MessageStyle style;
        QString message;
        FocusAfter focus;
        ValueAfter value;
    } cases[] = {
        {"agent 0", [] { return filters::agentRule(0); }, "<Todos>", MessageStyle::None, {}, FocusAfter::Leaves,
         ValueAfter::Kept},
        {"agent known", [] { return filters::agentRule(10); }, "AGENTE A", MessageStyle::None, {}, FocusAfter::Leaves,
         ValueAfter::Kept},
        {"agent unknown", [] { return filters::agentRule(99); }, "", MessageStyle::Information, agente,
         FocusAfter::PutBack, ValueAfter::Kept},
        {"customer known", [] { return filters::customerRule(100); }, "CEM", MessageStyle::None, {},
         FocusAfter::Leaves, ValueAfter::Kept},
        {"order as decimal text", [] { return filters::orderRule(500); }, "500", MessageStyle::None, {},
         FocusAfter::Leaves, ValueAfter::Kept},
        {"product known", [] { return filters::productRule(1001); }, "PRODUTO UN", MessageStyle::None, {},
         FocusAfter::Leaves, ValueAfter::Kept},
        {"warehouse 0", [] { return filters::warehouseRule(0); }, "", MessageStyle::WarningBox,
         QStringLiteral("Informe o Almoxarifado de Custo!"), FocusAfter::Stays, ValueAfter::Kept},
        {"warehouse unknown", [] { return filters::warehouseRule(9); }, "", MessageStyle::Information,
         QStringLiteral("O almoxarifrado de custo informado não foi encontrado!"), FocusAfter::PutBack,
         ValueAfter::Kept},
        {"region 0", [] { return filters::regionRule(0); }, "<Todas>", MessageStyle::None, {}, FocusAfter::Leaves,
         ValueAfter::Kept},
        {"region unknown", [] { return filters::regionRule(9); }, "<Todas>", MessageStyle::WarningDialog,
         QStringLiteral("Região de Venda não Encontrada!"), FocusAfter::Stays, ValueAfter::Zero},
        {"order category known", [] { return filters::orderCategoryRule(3); }, "TRANSFERENCIA", MessageStyle::None,
         {}, FocusAfter::Leaves, ValueAfter::Kept},
        {"customer type unknown", [] { return filters::customerTypeRule(9); }, "<Todos>",
         MessageStyle::WarningDialog, QStringLiteral("Tipo de Cliente não Encontrado!"), FocusAfter::Stays,
         ValueAfter::Zero},
        {"head office of no customer", [] { return filters::headOfficeRule(9, QStringLiteral("RUC")); }, "",
         MessageStyle::WarningDialog, QStringLiteral("Este \"RUC\" não pertence a uma matriz!"), FocusAfter::Stays,
         ValueAfter::Emptied},
        {"head office 0", [] { return filters::headOfficeRule(0, QStringLiteral("CNPJ")); }, "<Todos>",
         MessageStyle::None, {}, FocusAfter::Leaves, ValueAfter::Kept},
        {"currency 0", [] { return filters::currencyRule(0); }, "", MessageStyle::None, {}, FocusAfter::Leaves,
         ValueAfter::Kept},
        {"currency known", [] { return filters::currencyRule(2); }, "DOLAR", MessageStyle::None, {},
         FocusAfter::Leaves, ValueAfter::Kept},
        {"currency unknown", [] { return filters::currencyRule(9); }, "", MessageStyle::WarningDialog,
         QStringLiteral("ATENÇÃO! Moeda não localizada. Por favor verifique."), FocusAfter::PutBack,
         ValueAfter::Kept},
        {"companies blank", [] { return filters::companiesRule(QStringLiteral(" \n")); }, "<Todos>",
         MessageStyle::None, {}, FocusAfter::Leaves, ValueAfter::Kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const filters::RuleOutcome o = c.rule();
        EXPECT_EQ(o.label, QString::fromUtf8(c.label));
        EXPECT_EQ(o.message.style, c.style);
        EXPECT_EQ(o.message.text, c.message);
        EXPECT_EQ(o.focus, c.focus);
        EXPECT_EQ(o.value, c.value);
        EXPECT_EQ(o.refused(), c.focus == FocusAfter::Stays);
    }
    EXPECT_EQ(filters::warehouseRule(0).message.caption, "Atenção");
}

TEST_F(FilterRules, RulesCarryTheWindowsStateAlong)
{
    EXPECT_EQ(filters::customerTypeRule(70).key, 7);
    EXPECT_EQ(filters::customerTypeRule(70).label, "VAREJO");
    EXPECT_EQ(filters::customerTypeRule(99).key, 0);
    EXPECT_EQ(filters::documentName(), "CNPJ");
    EXPECT_EQ(filters::nationalCurrency(), 1);

    // The quotation of the server's current date; the national currency is worth 1.
    const filters::ConversionOutcome dollar = filters::conversionRule(2);
    const double expected = firstColumn(QStringLiteral("SELECT quira_fin.valor_indice(2, current_date)::text"))
                                .value(0)
                                .toDouble();
    ASSERT_TRUE(dollar.quotation.has_value());
    EXPECT_EQ(*dollar.quotation, expected);
    EXPECT_EQ(filters::conversionRule(1).quotation, 1.0);
    const filters::ConversionOutcome unknown = filters::conversionRule(9);
    EXPECT_FALSE(unknown.quotation.has_value());
    EXPECT_TRUE(unknown.quotationFailure.isEmpty());
    EXPECT_EQ(unknown.focus, FocusAfter::PutBack);
}

TEST_F(FilterRules, MemosGoBackToZeroAndJoinTheirLines)
{
    struct Case {
        const char* typed;
        std::optional<QString> text;
        const char* label;
        const char* joined;
    } cases[] = {
        {"", QStringLiteral("0"), "<Todas>", "0"},
        {" \n ", QStringLiteral("0"), "<Todas>", "0"},
        {"0", std::nullopt, "<Todas>", "0"},
        {"L1\n\n  L2 \n", std::nullopt, "", "L1, L2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (const filters::MemoOutcome& o : {filters::productLinesRule(QString::fromUtf8(c.typed)),
                                              filters::priceTablesRule(QString::fromUtf8(c.typed))}) {
            EXPECT_EQ(o.text, c.text);
            EXPECT_EQ(o.label, QString::fromUtf8(c.label));
            EXPECT_EQ(o.joined, QString::fromUtf8(c.joined));
            EXPECT_EQ(o.focus, FocusAfter::Leaves);
        }
    }
}

TEST_F(FilterRules, LookupsHideWhatTheMemoLists)
{
    struct Case {
        const char* name;
        filters::ListedMemo memo;
        const char* typed;
        const char* kept;
        QStringList offered;
    } cases[] = {
        {"every line", filters::ListedMemo::ProductLines, "0", "", {"L1", "L2"}},
        {"a listed line", filters::ListedMemo::ProductLines, "L2\n", "L2\n", {"L1"}},
        {"every table but the cancelled", filters::ListedMemo::PriceTables, " 0 ", "", {"10", "20"}},
        {"a listed table and a line that is no number", filters::ListedMemo::PriceTables, "10\nx'y", "10\nx'y", {"20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filters::hideListedLines(c.memo, QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept));
        const filters::LookupStatement lookup = c.memo == filters::ListedMemo::ProductLines
                                                    ? filters::productLineLookup()
                                                    : filters::priceTableLookup();
        db::Query q;
        q.setSql(lookup.sql);
        q.open();
        const int column = lookup.resultField - 1;
        QStringList offered;
        for (q.first(); !q.eof(); q.next())
            offered << q.field(column).asString();
        offered.sort();
        EXPECT_EQ(offered, c.offered);
    }
}

}  // namespace
