// The filter rules on a scratch database: each rule's outcome for known, unknown and empty
// values, and the lookups that hide what a memo lists.
#include "statement/filters/filter_rules.h"

#include <gtest/gtest.h>
#include <functional>

#include "db/query.h"
#include "pg_connection.h"
#include "run_fixture.h"

// Googletest finds PrintTo by argument-dependent lookup, so the overload has to stand in QString's
// own namespace, whichever one Qt was built with. A failed comparison then prints the text in
// quotes, so an empty label shows as "".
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

// Runs a statement without parameters and gives the first field of its rows as text. The sort
// makes the result independent of the order in which the server returns the rows; a statement with
// no rows gives an empty list.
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

// Neither the rules nor db::Query is handed a connection here, so the fixture asks for the scratch
// database before the body of a test runs.
class FilterRules : public ::testing::Test {
protected:
    void SetUp() override { runtest::database(); }
};

TEST_F(FilterRules, NumericFieldsGiveLabelMessageValueAndFocus)
{
    const QString agente = QStringLiteral("O agente informado não foi encontrado!");
    // One row per situation of a filter field. The rule is held as a function and called inside
    // the loop, under the trace that names the case. An unknown code ends differently by field:
    // agent 99 keeps its value and puts the focus back, while region 9 resets the value to zero,
    // shows "<Todas>" and keeps the focus.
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
        // The rule runs once, and its label, message, focus and value are all checked on that
        // single outcome.
        const filters::RuleOutcome o = c.rule();
        EXPECT_EQ(o.label, QString::fromUtf8(c.label));
        EXPECT_EQ(o.message.style, c.style);
        EXPECT_EQ(o.message.text, c.message);
        EXPECT_EQ(o.focus, c.focus);
        EXPECT_EQ(o.value, c.value);
        // refused() goes with Stays alone. Agent 99 brings a message and PutBack, yet does not
        // count as refused; warehouse 0 brings a message and Stays, and does.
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
    // The expected figure is read from the server as text and turned into a double. The comparison
    // below is exact, with no tolerance, so both sides have to arrive at the same double.
    const double expected = firstColumn(QStringLiteral("SELECT quira_fin.valor_indice(2, current_date)::text"))
                                .value(0)
                                .toDouble();
    // Ends the test before the empty optional would be dereferenced on the next line.
    ASSERT_TRUE(dollar.quotation.has_value());
    EXPECT_EQ(*dollar.quotation, expected);
    EXPECT_EQ(filters::conversionRule(1).quotation, 1.0);
    // An unknown currency leaves the quotation unset and the failure text empty: it is told apart
    // from a quotation that could not be had, and the focus goes back to the field.
    const filters::ConversionOutcome unknown = filters::conversionRule(9);
    EXPECT_FALSE(unknown.quotation.has_value());
    EXPECT_TRUE(unknown.quotationFailure.isEmpty());
    EXPECT_EQ(unknown.focus, FocusAfter::PutBack);
}

TEST_F(FilterRules, MemosGoBackToZeroAndJoinTheirLines)
{
    // An unset text means the memo stays as typed, whereas "0" means its content is replaced.
    // Blank input is therefore rewritten to "0", but a typed "0" is left alone. In the last row
    // the empty line is dropped, "  L2 " is trimmed and the rest is joined to "L1, L2", with no
    // label because the memo now restricts something.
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
        // Both memos follow the same rule, so each input goes through both functions and has to
        // give equal outcomes.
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
    // `kept` is the text that hideListedLines gives back, and `offered` is what the lookup still
    // shows afterwards. A lone 0, even with blanks around it, lists nothing and comes back empty,
    // so all the lines or tables not cancelled are offered.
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
        // This call has to come before the lookup is built. The lookup functions take no argument,
        // so what is to be hidden can reach them only through what this call leaves behind. In the
        // last case "x'y" stays in the text, and the price-table lookup still opens and hides just
        // table 10.
        EXPECT_EQ(filters::hideListedLines(c.memo, QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept));
        const filters::LookupStatement lookup = c.memo == filters::ListedMemo::ProductLines
                                                    ? filters::productLineLookup()
                                                    : filters::priceTableLookup();
        db::Query q;
        q.setSql(lookup.sql);
        q.open();
        // resultField counts from 1 and db::Query::field from 0, so a resultField of 1 reads
        // field(0).
        const int column = lookup.resultField - 1;
        QStringList offered;
        for (q.first(); !q.eof(); q.next())
            offered << q.field(column).asString();
        offered.sort();
        EXPECT_EQ(offered, c.offered);
    }
}

// The rows of a lookup with its parameters bound, as the search dialog opens it: column
// `resultField`, sorted.
QStringList lookupRows(const filters::LookupStatement& lookup)
{
    db::Query q;
    q.setSql(lookup.sql);
    // Binds by name whatever the lookup carries; a lookup without parameters skips the loop and
    // opens as it stands.
    for (auto it = lookup.parameters.begin(); it != lookup.parameters.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(lookup.resultField - 1).asString();
    values.sort();
    return values;
}

void exec(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.execSql();
}

// Typed codes reach the lookups as bound values: on a session whose literals take backslash
// escapes, a head office's document and product-line codes holding quotes, backslashes and
// "--" find exactly their own rows, and the server receives $n where the values stand.
TEST_F(FilterRules, LookupsBindWhatWasTyped)
{
    // Where backslash escapes count, a backslash before a quote keeps a literal open. The document
    // has one in its middle, and lineB ends in one, which would take the closing quote of a
    // literal with it.
    const QString document = QStringLiteral("12'\\' OR 1=1 --");
    const QString lineA = QStringLiteral("L'\\--");
    const QString lineB = QStringLiteral("L\\");
    // The rows and the session setting below all belong to this transaction.
    exec(QStringLiteral("BEGIN"));
    // Rolls back in its destructor, so the rows and the setting also go when an exception leaves
    // the test early, and the tests that follow find the database as it was.
    struct RollBack {
        ~RollBack() { exec(QStringLiteral("ROLLBACK")); }
    } rollBack;
    const QVariantMap values{{QStringLiteral("doc"), document}, {QStringLiteral("a"), lineA}, {QStringLiteral("b"), lineB}};
    // The rows that others refer to go in first: customers after their entity, products after
    // their line, items after their order. Customer 9903 has head office '12', which is where the
    // document would end if it were cut at its quote; finding 9903 instead of 9902 would show
    // that. Product P9903 of line L3 belongs to the same order but must not appear.
    for (const char* sql : {
             "INSERT INTO quira_ven.entidade VALUES (9901, 'MATRIZ HOSTIL')",
             "INSERT INTO quira_fin.cliente (codigo_cliente, razao_social, cgc, cgc_matriz, id_entidade) VALUES "
             "(9901, 'MATRIZ', :doc, :doc, 9901), (9902, 'FILIAL', 'F1', :doc, 9901), (9903, 'OUTRA', 'F2', '12', 9901)",
             "INSERT INTO quira_ven.linha VALUES (9901, :a, 'A'), (9902, :b, 'B'), (9903, 'L3', 'C')",
             "INSERT INTO quira_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha) VALUES "
             "(9901, 'P9901', 'A', 9901), (9902, 'P9902', 'B', 9902), (9903, 'P9903', 'C', 9903)",
             "INSERT INTO quira_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao) "
             "SELECT 9901, min(codigo_empresa), DATE '2026-01-01' FROM quira_fis.empresa",
             "INSERT INTO quira_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_produto) VALUES "
             "(9901, 9901, 'P9901'), (9902, 9901, 'P9902'), (9903, 9901, 'P9903')"}) {
        db::Query q;
        q.setSql(QString::fromUtf8(sql));
        // The keys of `values` are lower case and the name is lowered before the search, so the
        // case in which paramNames() returns it does not matter. Statements without parameters
        // skip the loop.
        for (const QString& name : q.paramNames())
            q.setParam(name, values.value(name.toLower()));
        q.execSql();
    }
    // SET LOCAL lasts until the transaction ends, so it works only after the BEGIN above and needs
    // no resetting.
    exec(QStringLiteral("SET LOCAL standard_conforming_strings = off"));
    // The statement text is read over a second connection, because a session that queries
    // pg_stat_activity for itself sees that very query in its own row.
    testsupport::PgConnection observer(runtest::database().conninfo());
    const std::string pid = std::to_string(PQbackendPID(runtest::database().database().handle()));
    // `typed` is the text that must not appear in the statement the server received. The two lines
    // are passed joined by ", ", the same form the memo rules produce. Order 0 means no order, so
    // the last case restricts by line alone.
    struct Case {
        const char* name;
        filters::LookupStatement lookup;
        QStringList rows;
        QString typed;
    } cases[] = {
        {"branches of a head office", filters::customerLookup(QStringLiteral("CNPJ"), 9901, document),
         {QStringLiteral("9902")}, document},
        {"products of two lines", filters::productLookup(9901, lineA + QStringLiteral(", ") + lineB),
         {QStringLiteral("P9901"), QStringLiteral("P9902")}, lineA},
        {"products of a line and an order of none", filters::productLookup(0, lineB), {QStringLiteral("P9902")}, lineB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lookupRows(c.lookup), c.rows);
        // An idle session's row keeps the last statement it ran, so nothing else may run on the
        // first session between lookupRows and this read. If no row is found, the empty text fails
        // the check for $1.
        const QString seen = QString::fromStdString(
            observer.value("SELECT query FROM pg_stat_activity WHERE pid = " + pid).value_or(""));
        EXPECT_TRUE(seen.contains(QStringLiteral("$1"))) << seen.toStdString();
        EXPECT_FALSE(seen.contains(c.typed)) << seen.toStdString();
    }
    // Confirms that the setting was still off when the cases ran; with it on, a backslash would
    // have been an ordinary character and the cases would have shown less.
    EXPECT_EQ(lookupRows({QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'standard_conforming_strings'")}),
              QStringList{QStringLiteral("off")});
}

}  // namespace
