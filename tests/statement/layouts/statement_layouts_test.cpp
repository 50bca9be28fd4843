// The statement layouts' handlers on fixture.sql: net lines, period totals, returns parts,
// reason bands, type captions, the currency column and the language.
#include "layouts_fixture.h"

#include <QSet>
#include <functional>
#include <stdexcept>

#include "core/language.h"
#include "report/format.h"
#include "statement/layouts/band_computations.h"

namespace layouttest {
namespace {

using Id = quira::StatementLayoutId;

// The loops over this list put each layout through the same checks, and
// ElementNamesAreUniqueAndTheRunsNamesReachable also uses it to compare element names across
// layouts, so an id added here joins all of those tests at once.
const Id kAll[] = {Id::ResultadoVenda, Id::ResultadoVendaSintetico, Id::ResultadoVendaSinteticoCliente,
                   Id::ResultadoVendaResumo, Id::DevAnalitico, Id::DevSintetico, Id::DevSinteticoCliente};

// The net-line columns and the "Total Data:" row's values under them.
struct NetColumn {
    // Used in failure messages and also compared as text: the loops recognise the average weight
    // by the spelling "pesoMedio", so changing it here alone would put that column back into
    // comparisons that must skip it.
    const char* name;
    // The position handed to valueAt, which picks the cell of a row by it. The same value is used
    // for the net row and for the total row, so both must keep their cells at the same left edges.
    double left;
};
// Discount, margin and percentage are left out because the analytic net line leaves those three
// cells blank. The synthetic test shares this table and compares the discount separately.
const NetColumn kNetColumns[] = {
    {"qtde", col::qtde},         {"peso", col::peso},           {"pesoMedio", col::pesoMedio},
    {"vendaBruta", col::vendaBruta}, {"comissao", col::comissao}, {"icms", col::icms},
    {"pisCofins", col::pisCofins}, {"stIpi", col::stIpi},       {"acrescimo", col::acrescimo},
    {"vendaLiquida", col::vendaLiquida}, {"custoTotal", col::custoTotal},
};

// Reads the printed document rather than the variables: the n-th "Total Líquido:" and the n-th
// "Total Data:" found belong to the n-th billing date, and the cells on those rows are compared as
// formatted text.
TEST_F(LayoutsTest, AnalyticNetLineOfEachBillingDate)
{
    const report::Document doc = generate(Id::ResultadoVenda);
    const auto net = findAll(doc, QStringLiteral("Total Líquido:"));
    const auto date = findAll(doc, QStringLiteral("Total Data:"));
    // These stop the test on a mismatch, because the rows are indexed 0 to 2 below without another
    // check.
    ASSERT_EQ(net.size(), 3u);
    ASSERT_EQ(date.size(), 3u);

    struct Case {
        const char* name;
        // Position of the date among the "Total Líquido:" rows, which come in billing order: 0 is
        // 10/01, 1 is 11/01, 2 is 12/01.
        int index;
        const char* qtde;
        const char* peso;
        const char* pesoMedio;
        const char* vendaBruta;
        const char* vendaLiquida;
        const char* custoTotal;
    };
    // The average is net weight over net quantity: 7,000 / 1 = 7,00 on 11/01 and 1,500 / 3 = 0,50
    // on 12/01. On 10/01 the net quantity is 0, and the average prints 0,00 because there is
    // nothing to divide by.
    const Case cases[] = {
        // S1 less R1: everything came back, only the commission (1) stays in the net sales.
        {"10/01 returns equal sales", 0, "0", "0,000", "0,00", "0,00", "-1,00", "0,00"},
        // S2 (2 KG, 7.5 kg, 75, cost 75) less R2 (1, 0.5 kg, 10, cost 2.50).
        {"11/01 returns of another product", 1, "1", "7,000", "7,00", "65,00", "65,00", "72,50"},
        {"12/01 without returns", 2, "3", "1,500", "0,50", "30,00", "30,00", "7,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Found& row = net[size_t(c.index)];
        EXPECT_EQ(valueAt(doc, row, col::qtde), c.qtde);
        EXPECT_EQ(valueAt(doc, row, col::peso), c.peso);
        EXPECT_EQ(valueAt(doc, row, col::pesoMedio), c.pesoMedio);
        EXPECT_EQ(valueAt(doc, row, col::vendaBruta), c.vendaBruta);
        EXPECT_EQ(valueAt(doc, row, col::vendaLiquida), c.vendaLiquida);
        EXPECT_EQ(valueAt(doc, row, col::custoTotal), c.custoTotal);
        // The discount, margin and percentage of the net line never print.
        EXPECT_EQ(valueAt(doc, row, col::desconto), QString());
        // A null QString compares equal to an empty one, so these checks accept a blank cell
        // whichever of the two valueAt gives back.
        EXPECT_EQ(valueAt(doc, row, col::margem), QString());
        EXPECT_EQ(valueAt(doc, row, col::perc), QString());
    }
    // A date without returns: the net line repeats the date's totals column by column.
    for (const NetColumn& n : kNetColumns) {
        SCOPED_TRACE(n.name);
        if (QLatin1String(n.name) == QLatin1String("pesoMedio"))
            continue;  // the date's average is the query's; the net line's is weight over quantity
        // Index 2 is 12/01 in both lists. With no returns to subtract, 30,00 of gross sales must
        // read 30,00 on both rows, and so on for the other columns.
        EXPECT_EQ(valueAt(doc, net[2], n.left), valueAt(doc, date[2], n.left));
    }
}

// Cuts the document's texts into one list per billing date and then looks for returns texts in
// each list, so a returns part printed under the wrong date fails even when the number of parts in
// the whole document is right.
TEST_F(LayoutsTest, EachBillingDateGetsItsOwnReturnsPart)
{
    const report::Document doc = generate(Id::ResultadoVenda);
    // The texts of each date, from its bar to the next (a bar repeated on a new page goes on).
    const QStringList days = {QStringLiteral("10/01/2024"), QStringLiteral("11/01/2024"), QStringLiteral("12/01/2024")};
    // Parallel to the list of days: the index found for a date bar is also the index of that
    // date's texts.
    std::vector<QStringList> dates(3);
    // Stays -1 until the first date bar, so the headings printed before it go to no date. A bar is
    // matched as a whole text, which keeps a period limit such as 01/01/2024 from starting a date.
    int current = -1;
    for (const QString& t : allTexts(doc)) {
        if (days.contains(t))
            current = int(days.indexOf(t));
        else if (current >= 0)
            dates[size_t(current)] << t;
    }
    struct Case {
        const char* name;
        // Expected count of both the returns heading and the type footer under the date. Each of
        // the first two dates has one return, so 1 each; 12/01 has none, so 0.
        int returnsParts;
        const char* own;      // a value only this date's returns print
        const char* foreign;  // a value only another date's returns print
    };
    // R1's returned quantity (10,00, "#,##0.00"), R2's weight (0,500) and R1's gross (100,00,
    // which 11/01 and 12/01 print nowhere else).
    const Case cases[] = {{"10/01", 1, "10,00", "0,500"}, {"11/01", 1, "0,500", "100,00"}, {"12/01", 0, nullptr, "0,500"}};
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dates[i].count(QStringLiteral("Devoluções / Bonificações")), c.returnsParts);
        EXPECT_EQ(dates[i].count(QStringLiteral("Total DEVOLUÇÃO:")), c.returnsParts);
        if (c.own) {
            EXPECT_TRUE(dates[i].contains(QLatin1String(c.own)));
        }
        EXPECT_FALSE(dates[i].contains(QLatin1String(c.foreign)));
    }
    // The table holds a single foreign value per date. 12/01 has no returns at all, so R1's
    // quantity must be missing there as well as R2's weight.
    EXPECT_FALSE(dates[2].contains(QStringLiteral("10,00")));
}

// Checks two things on one print: that the totals query is opened a single time however many
// period rows read it, and that the net row is the sales row less the returns row.
TEST_F(LayoutsTest, PeriodTotalsOpenTheirQueryOncePerPrint)
{
    const report::Document doc = generate(Id::ResultadoVenda);
    // The list is compared whole, so a second opening of Q_Total, or the opening of another
    // summary query, fails here.
    EXPECT_EQ(opened, QStringList{QStringLiteral("Q_Total")});
    EXPECT_TRUE(layouts->summaryDataRead());

    // Sales 15 units, returns 11 (10 + 1), net 4; weights 14, 5.5 and 8.5.
    const Found sales = findFirst(doc, QStringLiteral("Total Vendas Período:"));
    const Found returns = findFirst(doc, QStringLiteral("Total Dev./Bonificações Período:"));
    const Found net = findFirst(doc, QStringLiteral("Total Líquido Período:"));
    EXPECT_EQ(valueAt(doc, sales, col::qtde), "15");
    EXPECT_EQ(valueAt(doc, returns, col::qtde), "11");
    EXPECT_EQ(valueAt(doc, net, col::qtde), "4");
    EXPECT_EQ(valueAt(doc, sales, col::peso), "14,000");
    EXPECT_EQ(valueAt(doc, returns, col::peso), "5,500");
    EXPECT_EQ(valueAt(doc, net, col::peso), "8,500");
    // The period's net agrees with the net lines of the dates: gross 0 + 65 + 30 = 95, and cost 0
    // + 72.50 + 7.50 = 80. It is also sales less returns, 205 - 110 and 107.50 - 27.50.
    EXPECT_EQ(valueAt(doc, net, col::vendaBruta), "95,00");
    EXPECT_EQ(valueAt(doc, net, col::custoTotal), "80,00");

    // Another print opens it again, once.
    layouts->layout(Id::ResultadoVenda).generate();
    // The list was not cleared after the first print, so one more opening brings it to two names.
    EXPECT_EQ(opened.size(), 2);
}

// Runs the date footer's handler by hand, without a print around it. The net values are computed
// when the footer meets a new date and kept while the date stays the same, so a footer that is
// generated again does not count its date twice.
TEST_F(LayoutsTest, DateFooterGeneratedAgainKeepsItsFirstValues)
{
    // A full print comes first so that the handlers are left holding the last date, 12/01; the
    // steps below start from that state.
    generate(Id::ResultadoVenda);
    report::Report& r = layouts->layout(Id::ResultadoVenda);
    report::Band* footer = r.group(QStringLiteral("rv_GrupoData")).footerBand();
    auto& quantity = layouts->element<report::Variable>(QStringLiteral("vQtdeLiquida"));
    db::Query& sales = queries->Q_Relatorio;

    sales.last();  // 12/01, the date of the last net line
    // Makes sure that the next call really is the same-date case. If the date held were another
    // one, the footer would compute afresh and the check below would prove nothing.
    ASSERT_EQ(layouts->dataDevolucao(), sales.fieldByName(QStringLiteral("DATA_FATURAMENTO")).asDateTime());
    // A marker that would show a recomputation: 12/01 has no returns, so computing again would
    // give 999 instead of the 3 kept from the print.
    sales.setFieldValue(QStringLiteral("QUANTIDADE_GERAL_DATA"), 999);
    footer->beforePrint();
    EXPECT_EQ(quantity.asInteger(), 3);

    sales.first();  // 10/01: another date is computed afresh, with its own returns
    footer->beforePrint();
    // 10/01 sold 10 units and got 10 back, so the quantity is 0. A value still kept from 12/01
    // would read 3.
    EXPECT_EQ(quantity.asInteger(), 0);
    // The date's returns child report starts at the date's one return.
    report::RowSource& returns = layouts->layout(Id::ResultadoVenda).pipelineByName(QStringLiteral("Q_DevolucoesDaData")).source();
    // The period has two returns, R1 and R2; a count of 1 shows that the source holds only those
    // of the current date. Record number 1 shows that computing the sums did not leave it past its
    // first row, from which the child report prints.
    EXPECT_EQ(returns.recordCount(), 1);
    EXPECT_EQ(returns.recNo(), 1);
}

// Declared ahead because the next test needs it and the definition stands further down, beside the
// net-line tests.
QString printed(const QString& decimalText, const QString& format);

// Each case is checked in three places: the cells of the printed net line, the figures from
// netLineText, and the list of summary queries opened. The two synthetic layouts share expected
// values because grouping by client must not change the totals.
TEST_F(LayoutsTest, SyntheticNetLines)
{
    struct Case {
        const char* name;
        Id layout;
        // Both ends belong to the period: 12/01 to 12/01 selects that one day's sales.
        QDate from, to;
        const char* qtde;
        const char* pesoMedio;
        const char* vendaBruta;
        const char* vendaLiquida;
        const char* custoTotal;
        const char* margem;
        const char* perc;
    };
    // Margin is net sales less cost, and the percentage is margin over gross sales: on 12/01, 30 -
    // 7.50 = 22.50 and 22.50 / 30 = 75 %. The average 2.125 is an exact tie and prints 2,13,
    // rounded away from zero.
    const Case cases[] = {
        // Sales 15 / 14 kg / 205 / net 204 / cost 107.50 less returns 11 / 5.5 kg / 110 / 110 /
        // 27.50: 8.5 kg over 4 = 2.125; margin 94 - 80 = 14, 14 / 95 = 14.74 %.
        {"with returns", Id::ResultadoVendaSintetico, {2024, 1, 1}, {2024, 1, 31}, "4", "2,13", "95,00", "94,00",
         "80,00", "14,00", "14,74"},
        {"with returns, by client", Id::ResultadoVendaSinteticoCliente, {2024, 1, 1}, {2024, 1, 31}, "4", "2,13",
         "95,00", "94,00", "80,00", "14,00", "14,74"},
        // 12/01 only: the net line is the sales total.
        {"without returns", Id::ResultadoVendaSintetico, {2024, 1, 12}, {2024, 1, 12}, "3", "0,50", "30,00", "30,00",
         "7,50", "22,50", "75,00"},
        // 10/01 only: gross 0 with a margin of -1 gives 0 %.
        {"net gross sales 0", Id::ResultadoVendaSintetico, {2024, 1, 10}, {2024, 1, 10}, "0", "0,00", "0,00", "-1,00",
         "0,00", "-1,00", "0,00"},
        {"net gross sales 0, by client", Id::ResultadoVendaSinteticoCliente, {2024, 1, 10}, {2024, 1, 10}, "0", "0,00",
         "0,00", "-1,00", "0,00", "-1,00", "0,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPeriod(c.from, c.to);
        // The names are compared as a complete list further down, so those left by the previous
        // case have to go first.
        opened.clear();
        const report::Document doc = generate(c.layout);
        const Found net = findFirst(doc, QStringLiteral("Total Líquido:"));
        EXPECT_EQ(valueAt(doc, net, col::qtde), c.qtde);
        EXPECT_EQ(valueAt(doc, net, col::pesoMedio), c.pesoMedio);
        EXPECT_EQ(valueAt(doc, net, col::vendaBruta), c.vendaBruta);
        EXPECT_EQ(valueAt(doc, net, col::vendaLiquida), c.vendaLiquida);
        EXPECT_EQ(valueAt(doc, net, col::custoTotal), c.custoTotal);
        EXPECT_EQ(valueAt(doc, net, col::margem), c.margem);
        EXPECT_EQ(valueAt(doc, net, col::perc), c.perc);
        // What the batch command reports as the statement's net sales and margin.
        const auto text = layouts->netLineText(c.layout);
        // The result tests false for a layout that has no net line, as the end of this test
        // checks, so it must be tested before its fields are read.
        ASSERT_TRUE(text);
        // netLineText gives plain decimal text. Printing it with the column's format lets it be
        // held against the same expected text as the cell, so the reported figure and the printed
        // one cannot drift apart unnoticed.
        EXPECT_EQ(printed(text->netSales, QStringLiteral("#,0.00;-#,0.00")), c.vendaLiquida);
        EXPECT_EQ(printed(text->margin, QStringLiteral("#,0.00;-#,0.00")), c.margem);
        // The summary data (returns, and the product-line grid of the synthetic layout) is
        // opened once although the layout runs twice.
        const QStringList summary = c.layout == Id::ResultadoVendaSintetico
                                        ? QStringList{"Q_DevolucaoSintetico", "Q_ResumoFaturamento"}
                                        : QStringList{"Q_DevolucaoSinteticoCliente"};
        // The comparison includes order: for the synthetic layout the returns are opened before
        // the product-line grid.
        EXPECT_EQ(opened, summary);
        if (QLatin1String(c.name) == QLatin1String("without returns")) {
            // Without returns the net line equals "Total Geral:" column by column.
            const Found total = findFirst(doc, QStringLiteral("Total Geral:"));
            for (const NetColumn& n : kNetColumns)
                if (QLatin1String(n.name) != QLatin1String("pesoMedio")) {
                    EXPECT_EQ(valueAt(doc, net, n.left), valueAt(doc, total, n.left)) << n.name;
                }
            EXPECT_EQ(valueAt(doc, net, col::desconto), valueAt(doc, total, col::desconto));
            // With no returns in the period, the heading of the returns part must not print
            // either, not even above an empty part.
            EXPECT_EQ(findAll(doc, QStringLiteral("Devoluções / Bonificações")).size(), 0u);
        }
    }
    // The summary and the returns layouts have no net sales and margin to report, and they say so
    // with an empty result instead of zeros, which could be taken for real figures.
    for (Id without : {Id::ResultadoVendaResumo, Id::DevAnalitico, Id::DevSintetico, Id::DevSinteticoCliente})
        EXPECT_FALSE(layouts->netLineText(without)) << quira::statementLayoutName(without).toStdString();
}

// Switching on the price tables changes the sales and returns columns from currency to price
// table. The product-line grid sits in the same layout but has its own currency column, which the
// switch must leave alone.
TEST_F(LayoutsTest, ProductLineGridKeepsItsCurrencyColumnWithPriceTables)
{
    showPriceTables(true);
    const report::Document doc = generate(Id::ResultadoVendaSintetico);
    // The sales column switched to the price table...
    EXPECT_EQ(findAll(doc, QStringLiteral("Tabela")).size(), 2u);  // sales and returns headings
    EXPECT_FALSE(findAll(doc, QStringLiteral("Preço")).empty());
    // ...the grid did not: its heading and its signs stay.
    const Found heading = findFirst(doc, QStringLiteral("Moeda"));
    // A heading that was not found has no command, so the test stops here instead of reading the
    // position through a null pointer.
    ASSERT_TRUE(heading.command);
    EXPECT_NEAR(heading.command->x, kMargin + 54.2, 0.01);
    // Counts only the signs 0.8 to the right of the grid heading's left edge. The position tells
    // the grid's own signs from an "R$" printed anywhere else in the document.
    int signs = 0;
    for (const Found& f : findAll(doc, QStringLiteral("R$")))
        if (std::abs(f.command->x - (kMargin + 54.2 + 0.8)) < 0.01)
            ++signs;
    EXPECT_EQ(signs, 1);  // both products sold belong to LINHA UM
}

// Tests the option in both directions: switched on, each layout checked must print a reason footer
// and the reason AVARIA; switched off, neither may appear. The off run comes second on the same
// layouts, so bands left visible by the first run would be caught.
TEST_F(LayoutsTest, ReasonBandsOnlyWithTheOption)
{
    for (const bool on : {true, false}) {
        setReasons(on);
        for (Id id : kAll) {
            if (id == Id::ResultadoVendaResumo)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(quira::statementLayoutName(id), on ? "on" : "off").toStdString());
            const QStringList texts = allTexts(generate(id));
            bool reasonFooter = false;
            // The footer is matched by its beginning only, so whatever text follows those words
            // does not matter.
            for (const QString& t : texts)
                reasonFooter = reasonFooter || t.startsWith(QStringLiteral("Total Motivo Devolução"));
            EXPECT_EQ(reasonFooter, on);
            EXPECT_EQ(texts.contains(QStringLiteral("AVARIA")), on);
        }
    }
}

TEST_F(LayoutsTest, TypeFootersCloseWithTotalTypeColon)
{
    struct Case {
        Id layout;
        // Number of type footers in the whole document. ResultadoVenda has 2 because 10/01 and
        // 11/01 have a return each and 12/01 has none; a layout that groups the period as a whole
        // closes the type once.
        int footers;
    };
    // The analytic returns layout has no date group: the type closes and reopens per date.
    const Case cases[] = {{Id::ResultadoVenda, 2},         {Id::ResultadoVendaSintetico, 1},
                          {Id::ResultadoVendaSinteticoCliente, 1}, {Id::DevAnalitico, 2},
                          {Id::DevSintetico, 1},           {Id::DevSinteticoCliente, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(quira::statementLayoutName(c.layout).toStdString());
        const report::Document doc = generate(c.layout);
        EXPECT_EQ(findAll(doc, QStringLiteral("Total DEVOLUÇÃO:")).size(), size_t(c.footers));
        // The footer has to carry the type's own name, here DEVOLUÇÃO. The general wording must
        // not be left on the page, with or without the colon.
        EXPECT_EQ(findAll(doc, QStringLiteral("Total Tipo Devolução:")).size(), 0u);
        EXPECT_EQ(findAll(doc, QStringLiteral("Total Tipo Devolução")).size(), 0u);
    }
}

TEST_F(LayoutsTest, SyntheticReturnsSummaryBonusCellPrintsZero)
{
    const report::Document doc = generate(Id::DevSintetico);
    const Found total = findFirst(doc, QStringLiteral("Total Devoluções/Bonificações"));
    // 205.6 is the left edge of the bonus cell on the total row. It has to print a formatted zero,
    // not stay blank.
    EXPECT_EQ(valueAt(doc, total, 205.6), "0,00");
    // R1's 10 units and R2's 1 unit.
    EXPECT_EQ(valueAt(doc, total, 54.2), "11");  // the query's own quantity total
    // The by-client layout has no bonus cell.
    const report::Document byClient = generate(Id::DevSinteticoCliente);
    EXPECT_EQ(valueAt(byClient, findFirst(byClient, QStringLiteral("Total Devoluções/Bonificações")), 205.6), QString());
}

// Generates each layout under each category and reads the check boxes of each page, since a box
// set correctly on the first page only would still mislead on the later ones.
TEST_F(LayoutsTest, CategoryCheckBoxesOnEveryPage)
{
    struct Case {
        quira::SalesCategory category;
        bool vendas, transferencia;
    };
    // The order of the cases matters: the last one leaves both boxes ticked, and the check after
    // the loop relies on that state.
    const Case cases[] = {{quira::SalesCategory::SomenteVendas, true, false},
                          {quira::SalesCategory::Transferencias, false, true},
                          {quira::SalesCategory::VendasETransferencias, true, true}};
    for (const Case& c : cases) {
        state.options.categoria = c.category;
        for (Id id : kAll) {
            SCOPED_TRACE(QStringLiteral("%1 category %2").arg(quira::statementLayoutName(id)).arg(int(c.category)).toStdString());
            const report::Document doc = generate(id);
            for (int p = 0; p < doc.pageCount(); ++p) {
                std::vector<bool> boxes;
                for (const report::Command& cmd : doc.pages[size_t(p)].commands)
                    if (cmd.kind == report::Command::Kind::CheckBox)
                        boxes.push_back(cmd.checked);
                // Exactly two, in drawing order: sales first, transfers second. The check stops
                // the test before the two are indexed, and it also fails if a layout gains another
                // check box.
                ASSERT_EQ(boxes.size(), 2u);
                EXPECT_EQ(boxes[0], c.vendas);
                EXPECT_EQ(boxes[1], c.transferencia);
            }
        }
    }
    // No category chosen: the boxes keep their state.
    state.options.categoria = quira::SalesCategory(7);
    const report::Document doc = generate(Id::DevSintetico);
    for (const report::Command& cmd : doc.pages[0].commands)
        if (cmd.kind == report::Command::Kind::CheckBox) {
            EXPECT_TRUE(cmd.checked);
        }
}

// The options are changed after the layouts exist and before the print, so the captions can only
// be right if the layout reads the options when the print starts.
TEST_F(LayoutsTest, HeaderCaptionsSetAtPrintStart)
{
    state.options.matriz = 123;
    state.options.txtMatriz = QStringLiteral("CEM COMERCIO");
    state.options.moedaModo = quira::CurrencyMode::Converter;
    state.options.converterPara = 1;
    state.options.txtConverterPara = QStringLiteral("REAL");
    state.options.cotacaoFonte = quira::QuotationSource::CotacaoDoDia;
    state.options.dataCotacaoTexto = QStringLiteral("05/01/2024");
    state.options.valorCotacao = 5.1;
    const report::Document doc = generate(Id::ResultadoVendaResumo);
    // The header texts are looked up on the first page only.
    const QStringList texts = doc.texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("123 - CEM COMERCIO")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Moeda Convertida:")));
    // The options give the currency's number and name but not its sign, so "R$" has to be found by
    // the layout itself. The quotation 5.1 prints with two decimals, as 5,10.
    EXPECT_TRUE(texts.contains(QStringLiteral("R$ - REAL      Data: 05/01/2024      Valor Cotação: 5,10")));
    // The period limits and the branch are not set in this test; they come from the options the
    // fixture prepares.
    EXPECT_TRUE(texts.contains(QStringLiteral("01/01/2024")));
    EXPECT_TRUE(texts.contains(QStringLiteral("31/01/2024")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1 - CENTRAL")));
    EXPECT_TRUE(texts.contains(QStringLiteral("MARVESSA Software")));
}

// Calls the two caption functions directly, with no layout or database, to cover combinations the
// printed header test does not reach.
TEST(StatementHeaderTexts, MatrixAndCurrencyCaptions)
{
    // A default-constructed QLocale is a copy of the current default. It is kept so that the
    // Brazilian locale, needed for the comma in 5,10, does not stay on for later tests in the same
    // process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Case {
        const char* name;
        double matriz;
        quira::CurrencyMode mode;
        quira::QuotationSource source;
        const char* sign;
        const char* matrixText;
        const char* caption;
        const char* value;
    };
    // With a given quotation the date stays out and blanks take its place, although
    // dataCotacaoTexto is filled in for each case. With an empty sign the separator remains, so
    // the value starts with a space.
    const Case cases[] = {
        {"no head office, filter", 0, quira::CurrencyMode::Filtrar, quira::QuotationSource::CotacaoDoDia, "R$",
         "<Todos>", "Moeda:", "R$ - REAL"},
        {"head office, day's quotation", 123, quira::CurrencyMode::Converter, quira::QuotationSource::CotacaoDoDia, "US$",
         "123 - X", "Moeda Convertida:", "US$ - DOLAR      Data: 05/01/2024      Valor Cotação: 5,10"},
        {"given quotation", 0, quira::CurrencyMode::Converter, quira::QuotationSource::ValorInformado, "US$", "<Todos>",
         "Moeda Convertida:", "US$ - DOLAR      Data:" "                 " "Valor Cotação: 5,10"},
        {"currency without a sign", 0, quira::CurrencyMode::Filtrar, quira::QuotationSource::CotacaoDoDia, "", "<Todos>",
         "Moeda:", " - REAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quira::StatementOptions o;
        o.matriz = c.matriz;
        o.txtMatriz = c.matriz ? QStringLiteral("X") : QStringLiteral("<Todos>");
        o.moedaModo = c.mode;
        o.cotacaoFonte = c.source;
        // The two names differ on purpose: filtering must show REAL and converting must show
        // DOLAR, so a caption built from the other mode's name fails.
        o.txtFiltrarMoeda = QStringLiteral("REAL");
        o.txtConverterPara = QStringLiteral("DOLAR");
        o.dataCotacaoTexto = QStringLiteral("05/01/2024");
        o.valorCotacao = 5.1;
        EXPECT_EQ(quira::matrixCaption(o), QString::fromUtf8(c.matrixText));
        const quira::CurrencyCaption caption = quira::currencyCaption(o, QString::fromUtf8(c.sign));
        EXPECT_EQ(caption.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(caption.value, QString::fromUtf8(c.value));
    }
    // Reached even when a check above fails, because the EXPECT macros record the failure and
    // carry on.
    QLocale::setDefault(saved);
}

// What the tax heading reads in the sales part and in the returns part of a document: a
// heading on the row of "Contribuição" is a sales heading (returns have no margin column).
struct TaxHeadings {
    // Sets, so a heading repeated on several pages counts once. If only some of the headings were
    // translated, the set would hold both ICMS and IVA and would not match.
    QSet<QString> sales;
    QSet<QString> returns;
};

// Sorts each tax heading into sales or returns by looking for a "Contribuição" heading on the same
// row of the same page. The page has to match too, since headings on different pages can stand at
// the same height.
TaxHeadings taxHeadings(const report::Document& doc)
{
    TaxHeadings out;
    for (const QString& text : {QStringLiteral("ICMS"), QStringLiteral("IVA")})
        for (const Found& f : findAll(doc, text)) {
            bool sales = false;
            for (const Found& m : findAll(doc, QStringLiteral("Contribuição")))
                sales = sales || (m.page == f.page && std::abs(m.command->y - f.command->y) < 0.5);
            (sales ? out.sales : out.returns).insert(text);
        }
    return out;
}

// The same layouts are generated in three languages in turn. Since Spanish comes first, a caption
// that was set to IVA and not set back would fail in the English and Portuguese runs.
TEST_F(LayoutsTest, SpanishReadsIvaWhereTheWindowTranslatesIcms)
{
    struct Case {
        Id layout;
        const char* sales;    // nullptr: the layout has no sales part
        const char* returns;
    };
    // Analytic: both parts; synthetic: the returns part only; by client: the sales part only;
    // the returns layouts.
    const Case cases[] = {{Id::ResultadoVenda, "IVA", "IVA"},
                          {Id::ResultadoVendaSintetico, "ICMS", "IVA"},
                          {Id::ResultadoVendaSinteticoCliente, "IVA", "ICMS"},
                          {Id::DevAnalitico, nullptr, "IVA"},
                          {Id::DevSintetico, nullptr, "IVA"},
                          {Id::DevSinteticoCliente, nullptr, "IVA"}};
    for (const int language : {int(quira::LanguageDispatcher::Spanish), int(quira::LanguageDispatcher::English),
                               int(quira::LanguageDispatcher::Portuguese)}) {
        // Set before the layout is generated, because the captions are read from that print.
        quira::languageDispatcher().setActiveLanguage(language);
        const bool spanish = language == quira::LanguageDispatcher::Spanish;
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 language %2").arg(quira::statementLayoutName(c.layout)).arg(language).toStdString());
            const TaxHeadings h = taxHeadings(generate(c.layout));
            // A null text gives an empty set, which means that the layout must print no such
            // heading at all. Outside Spanish any other text gives ICMS; in Spanish the table's
            // text is used as it stands, so "ICMS" marks a heading that stays untranslated.
            auto expected = [&](const char* spanishText) {
                QSet<QString> s;
                if (spanishText)
                    s.insert(spanish ? QString::fromUtf8(spanishText) : QStringLiteral("ICMS"));
                return s;
            };
            EXPECT_EQ(h.sales, expected(c.sales));
            EXPECT_EQ(h.returns, expected(c.returns));
        }
    }
}

// Every layout generates once: nothing prints the page count, and a second pass, which the
// sales layouts were drawn with, gives the same pages.
TEST_F(LayoutsTest, OnePassGivesThePagesOfTwo)
{
    // Held in a std::function so that the lambda can call itself. A region holds elements directly
    // while a subreport holds them in the bands of its child, so each needs its own step; without
    // them an element nested there would go unseen.
    std::function<void(const report::Container&)> walk = [&](const report::Container& c) {
        for (const auto& e : c.elements()) {
            if (auto* s = dynamic_cast<const report::SystemVariable*>(e.get())) {
                // The number of pages is known only once a whole pass has run, so an element of
                // either kind would make a single pass print it wrongly.
                EXPECT_TRUE(s->what != report::SystemKind::PageCount && s->what != report::SystemKind::PageNOfM)
                    << s->name.toStdString();
            }
            if (auto* region = dynamic_cast<const report::Region*>(e.get()))
                walk(*region);
            if (auto* sub = dynamic_cast<const report::SubReport*>(e.get()))
                for (report::Band* b : sub->child().bands())
                    walk(*b);
        }
    };
    for (Id id : kAll) {
        SCOPED_TRACE(quira::statementLayoutName(id).toStdString());
        report::Report& r = layouts->layout(id);
        EXPECT_EQ(r.passes, 1);
        for (report::Band* b : r.bands())
            walk(*b);
    }
    for (Id id : {Id::ResultadoVenda, Id::ResultadoVendaSintetico, Id::ResultadoVendaSinteticoCliente,
                  Id::ResultadoVendaResumo}) {
        SCOPED_TRACE(quira::statementLayoutName(id).toStdString());
        report::Report& r = layouts->layout(id);
        // Each generation reads the clock for the emission time: two of them may fall on
        // either side of a minute, so that text is compared as the reading it came from.
        const auto texts = [&] {
            // The document is generated before the clock reading is taken from the report, so the
            // text replaced is the one of this same generation.
            QStringList t = allTexts(generate(id));
            t.replaceInStrings(r.printDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), QStringLiteral("<emission>"));
            return t;
        };
        const QStringList onePass = texts();
        // The layout object is shared with whatever runs after this, so the count goes back to 1
        // as soon as the second set of texts is taken.
        r.passes = 2;
        const QStringList twoPasses = texts();
        r.passes = 1;
        // Shows that the replacement did find the emission time. If its format changed, nothing
        // would be replaced and the comparison below would depend on both prints falling in the
        // same minute.
        EXPECT_TRUE(twoPasses.join('\n').contains(QStringLiteral("<emission>")));
        EXPECT_EQ(onePass, twoPasses);
    }
}

// Elements are looked up through the layouts object by name alone, with no layout given, so a name
// used twice, even in two different layouts, would be ambiguous.
TEST_F(LayoutsTest, ElementNamesAreUniqueAndTheRunsNamesReachable)
{
    // Lives outside the loop over the layouts, which is what extends the check from one layout to
    // all of them. Names go in lower case, so two that differ only in case count as the same.
    QSet<QString> names;
    std::function<void(const report::Container&)> walk = [&](const report::Container& c) {
        for (const auto& e : c.elements()) {
            EXPECT_FALSE(names.contains(e->name.toLower())) << e->name.toStdString();
            names.insert(e->name.toLower());
            if (auto* region = dynamic_cast<const report::Region*>(e.get()))
                walk(*region);
            if (auto* sub = dynamic_cast<const report::SubReport*>(e.get()))
                for (report::Band* b : sub->child().bands())
                    walk(*b);
        }
    };
    for (Id id : kAll)
        for (report::Band* b : layouts->layout(id).bands())
            walk(*b);

    // These names are looked up as labels, by text, so renaming one of them in a layout would go
    // unnoticed by the compiler; the check here makes it fail.
    for (const char* n : {"ppLabel127", "ppLabel130", "ppLabel197", "ppLabel540", "ppLabel607", "ppLabel685",
                          "ppTxtEmpresaResumo", "ppLabel905", "ppLabel906", "ppLabel907", "ppLabel908", "ppLabel909",
                          "ppLabel910", "ppLabel911", "ppTabelaPrecoDevAnalitico", "ppTabelaPrecoResultadoVenda",
                          "ppTabelaPrecoDevSintetico", "ppTabelaPrecoResultVendaSintetico",
                          "ppTabelaPrecoDevSinteticoCliente", "ppTabelaPrecoVendaSinteticoCliente",
                          "ppTxtTabelaPrecoResumo"})
        EXPECT_NO_THROW(layouts->element<report::Label>(QLatin1String(n))) << n;
    // 803 is missing from this run of numbers on purpose; the last check of the test requires it
    // not to exist.
    for (int n : {798, 799, 800, 801, 802, 804, 805, 806, 807, 864, 865, 866, 867, 868, 869, 870, 871, 872})
        EXPECT_NO_THROW(layouts->element<report::Label>(QStringLiteral("ppLabel%1").arg(n))) << n;
    for (int n : {422, 423, 424, 427, 428, 432, 434, 435, 436})
        EXPECT_NO_THROW(layouts->element<report::DBText>(QStringLiteral("ppDBText%1").arg(n))) << n;
    // An unknown name raises LayoutError and does not return some default element, which is also
    // what gives the EXPECT_NO_THROW checks above their meaning.
    EXPECT_THROW(layouts->element(QStringLiteral("ppLabel803")), report::LayoutError);
}

// Sales or returns totals from the queries' decimal text.
quira::NetMeasures<quira::Decimal> figures(const char* quantidade, const char* peso, const char* vendaBruta,
                                           const char* vendaLiquida = "0", const char* custoTotal = "0")
{
    // Sets just the sums that are added up from the queries; average weight, margin and percentage
    // are left to netLine. Taking text keeps a figure such as 32.038 exact, which a double
    // parameter would not.
    quira::NetMeasures<quira::Decimal> f;
    f.quantidade = quira::Decimal::parse(QLatin1String(quantidade));
    f.peso = quira::Decimal::parse(QLatin1String(peso));
    f.vendaBruta = quira::Decimal::parse(QLatin1String(vendaBruta));
    f.vendaLiquida = quira::Decimal::parse(QLatin1String(vendaLiquida));
    f.custoTotal = quira::Decimal::parse(QLatin1String(custoTotal));
    return f;
}

// What a net-line variable prints with its column's format.
QString printed(const QString& decimalText, const QString& format)
{
    // The locale is given explicitly, so the result has a decimal comma whatever the default
    // locale is; the plain tests that call this have no fixture to set one.
    return report::formatValue(QVariant(decimalText), format, QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Covers the arithmetic of the net line without a database: subtraction in exact decimals, the
// rounding of the quantity, and the divisions whose divisor may be 0.
TEST(StatementNetLine, ExactFiguresAndGuards)
{
    const QString two = QStringLiteral("#,0.00;-#,0.00");
    const QString three = QStringLiteral("#,0.000;-#,0.000");
    struct Case {
        const char* name;
        quira::NetMeasures<quira::Decimal> sales, returns;
        qint64 quantidade;
        const char *peso, *pesoMedio, *vendaBruta, *margem, *percMargem;
    };
    // The average divides by the rounded quantity: 2.5 units become 3, and 5 kg / 3 = 1,67, not 5
    // / 2.5 = 2,00. With a net quantity of 0 it prints 0,00 even though 1 kg is left over. In the
    // gross 0 case the margin is (9 - 5) - (10 - 5) = -1, and the percentage prints 0,00 because
    // its divisor is 0.
    const Case cases[] = {
        {"returns equal sales", figures("10", "5", "100", "100", "25"), figures("10", "5", "100", "100", "25"), 0,
         "0,000", "0,00", "0,00", "0,00", "0,00"},
        {"net quantity 0, weight left", figures("10", "6", "100"), figures("10", "5", "50"), 0, "1,000", "0,00",
         "50,00", "0,00", "0,00"},
        {"quantity rounds half away", figures("2.5", "5", "100", "80", "40"), {}, 3, "5,000", "1,67", "100,00",
         "40,00", "40,00"},
        {"gross 0, margin -1", figures("1", "1", "10", "9", "5"), figures("0", "0", "10", "10", "5"), 1, "1,000",
         "1,00", "0,00", "-1,00", "0,00"},
        // 32.038 - 1.603 is 30.434999999999995 in binary floating point, and its third is
        // 10.144999999999998: the exact 10.145 kg prints 10,15.
        {"average weight 10.145 kg", figures("13", "32.038", "100"), figures("10", "1.603", "0"), 3, "30,435",
         "10,15", "100,00", "0,00", "0,00"},
        // 3.675 - 1 is 2.6749999999999998 in floating point: the exact 2.675 prints 2,68.
        {"margin 2.675", figures("1", "1", "3.675", "3.675", "0"), figures("0", "0", "1", "1", "0"), 1, "1,000",
         "1,00", "2,68", "2,68", "100,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quira::NetLine n = quira::netLine(c.sales, c.returns);
        EXPECT_EQ(n.quantidade, c.quantidade);
        // Weight prints with three decimals; the average and the money columns use two, which is
        // where the exact ties 10.145 and 2.675 show.
        EXPECT_EQ(printed(n.figures.peso, three), QLatin1String(c.peso));
        EXPECT_EQ(printed(n.figures.pesoMedio, two), QLatin1String(c.pesoMedio));
        EXPECT_EQ(printed(n.figures.vendaBruta, two), QLatin1String(c.vendaBruta));
        EXPECT_EQ(printed(n.figures.margem, two), QLatin1String(c.margem));
        EXPECT_EQ(printed(n.figures.percMargem, two), QLatin1String(c.percMargem));
    }
}

TEST(StatementDecimal, TextQuotientAndRounding)
{
    using quira::Decimal;
    // Trailing zeros are dropped from the text, so equal figures have equal texts.
    EXPECT_EQ(Decimal::parse(QStringLiteral("-1234.5650")).text(), QStringLiteral("-1234.565"));
    EXPECT_EQ(Decimal::parse(QString()).text(), QStringLiteral("0"));
    EXPECT_EQ((Decimal::parse(QStringLiteral("0.3")) - Decimal::parse(QStringLiteral("0.1"))).text(),
              QStringLiteral("0.2"));
    // The arguments are dividend, divisor, factor and number of places: 1 / 3 times 1, to 5
    // places. The next check leaves out the places and uses 100 as the factor, -1 / 8 x 100 =
    // -12.5, the way a percentage is formed.
    EXPECT_EQ(Decimal::quotientText(Decimal::parse(QStringLiteral("1")), Decimal::parse(QStringLiteral("3")), 1, 5),
              QStringLiteral("0.33333"));
    EXPECT_EQ(Decimal::quotientText(Decimal::parse(QStringLiteral("-1")), Decimal::parse(QStringLiteral("8")), 100),
              QStringLiteral("-12.5"));
    // Dividing by zero gives 0 and no error; the net line needs this for an average over no units
    // or a percentage of no sales.
    EXPECT_EQ(Decimal::quotientText(Decimal::parse(QStringLiteral("5")), Decimal()), QStringLiteral("0"));
    // Halves go away from zero on the negative side too: -2.5 becomes -3, not -2.
    EXPECT_EQ(Decimal::parse(QStringLiteral("-2.5")).roundedToInteger(), -3);
    EXPECT_EQ(Decimal::parse(QStringLiteral("2.4999")).roundedToInteger(), 2);
    // Malformed text must raise an error, not yield the part that could be read: "1.5x" is not
    // 1.5, and the exponent form "1e3" is not accepted.
    for (const char* bad : {"abc", "1.2.3", "-", "1e3", "1.5x"})
        EXPECT_THROW(Decimal::parse(QLatin1String(bad)), std::invalid_argument) << bad;
    // Converted figures come as the server's quotients with more than 18 places.
    const struct {
        // Parsing keeps 18 places and rounds the rest half away from zero: a 4 in the 19th place
        // disappears, a 5 there becomes 1 in the 18th, and 1.9999999999999999999 carries all the
        // way up to 2. Surplus zeros alone change nothing.
        const char* text;
        const char* expected;
    } longer[] = {
        {"637.6843137254901960854459", "637.684313725490196085"},
        {"-637.6843137254901960854459", "-637.684313725490196085"},
        {"0.0000000000000000004", "0"},
        {"0.0000000000000000005", "0.000000000000000001"},
        {"-0.0000000000000000005", "-0.000000000000000001"},
        {"1.9999999999999999999", "2"},
        {"2.0000000000000000000000", "2"},
    };
    for (const auto& c : longer)
        EXPECT_EQ(Decimal::parse(QLatin1String(c.text)).text(), QLatin1String(c.expected)) << c.text;
}

// Figures at the edge of the 128-bit range: what fits is exact, what does not fails with a
// clear error instead of wrapping into a wrong figure.
TEST(StatementDecimal, EveryOperationIsCheckedAtTheLimits)
{
    using quira::Decimal;
    // 18 digits before the point and 18 after. Counted in units of the 18th decimal place this is
    // 10^36 - 1, while a signed 128-bit number ends near 1.701 x 10^38; that is why 170 of them
    // fit and 171 do not.
    const Decimal largest = Decimal::parse(QStringLiteral("999999999999999999.999999999999999999"));
    const Decimal one = Decimal::parse(QStringLiteral("1"));
    // Adds the figure n times from zero, so the range is approached by plain additions and the one
    // that passes it is the one that must fail.
    const auto times = [&](int n) {
        Decimal d;
        for (int i = 0; i < n; ++i)
            d = d + largest;
        return d;
    };
    // The factor 100 is applied before dividing: the largest figure becomes about 10^38 units,
    // which fits, and twice it about 2 x 10^38, which does not. Whole numbers have the narrower
    // 64-bit limit, about 9.22 x 10^18, so 9 of the largest round to 9 x 10^18 and 10 of them
    // fail.
    struct Case {
        const char* name;
        // A function and not a finished value, so that the error is raised inside the try block
        // below and not while the table is being built.
        std::function<QString()> run;
        const char* expected;  // nullptr: std::overflow_error
    } cases[] = {
        {"170 of the largest figure", [&] { return times(170).text(); }, "169999999999999999999.99999999999999983"},
        {"171 of them", [&] { return times(171).text(); }, nullptr},
        {"the lowest held", [&] { return (Decimal() - times(170)).text(); }, "-169999999999999999999.99999999999999983"},
        {"below the lowest", [&] { return (Decimal() - times(170) - largest).text(); }, nullptr},
        {"the largest figure as a percentage", [&] { return Decimal::quotientText(largest, one, 100); },
         "99999999999999999999.9999999999999999"},
        {"twice the largest as a percentage", [&] { return Decimal::quotientText(largest + largest, one, 100); },
         nullptr},
        {"a remainder with no room for its next digit", [&] { return Decimal::quotientText(one, times(170), 1, 40); },
         nullptr},
        {"9 of the largest to a whole number", [&] { return QString::number(times(9).roundedToInteger()); },
         "9000000000000000000"},
        {"10 of the largest to a whole number", [&] { return QString::number(times(10).roundedToInteger()); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(c.run(), QLatin1String(c.expected));
            continue;
        }
        try {
            // Reached without an exception only if the operation went through; the figure it gave
            // goes into the failure message.
            const QString wrapped = c.run();
            ADD_FAILURE() << "gave " << wrapped.toStdString();
        } catch (const std::overflow_error& e) {
            // The beginning of the message is checked as well, so an overflow_error raised for
            // another reason does not pass for this one.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("exact figure out of range"))) << e.what();
        }
    }
    // A net line whose margin percentage passes the range: sales at the largest net, returns
    // at the largest cost.
    quira::NetMeasures<Decimal> sales, returns;
    // Net cost is 0 less the largest figure, so the margin is largest + largest. That sum still
    // fits, but the percentage multiplies it by 100 over a gross of 1, the same overflow as "twice
    // the largest as a percentage" above.
    sales.vendaLiquida = largest;
    sales.vendaBruta = one;
    returns.custoTotal = largest;
    EXPECT_THROW(quira::netLine(sales, returns), std::overflow_error);
}

// Takes the 10.145 kg case of StatementNetLine through the real footer handler, from the query
// fields to the variables' display formats, to show that no step on the way falls back to binary
// floating point.
TEST_F(LayoutsTest, AnalyticNetLinePrintsTheExactAverageWeight)
{
    // The print opens the queries and leaves the handlers on 12/01. Moving to 10/01 is then a
    // change of date, so the footer computes from the values set below.
    generate(Id::ResultadoVenda);
    report::Band* footer = layouts->layout(Id::ResultadoVenda).group(QStringLiteral("rv_GrupoData")).footerBand();
    // 10/01: sales 13 units of 32.038 kg less its one return of 10 units, 1.603 kg.
    queries->Q_Relatorio.first();
    queries->Q_Relatorio.setFieldValue(QStringLiteral("QUANTIDADE_GERAL_DATA"), 13);
    queries->Q_Relatorio.setFieldValue(QStringLiteral("PESO_GERAL_DATA"), 32.038);
    queries->Q_Devolucoes.first();
    // Only the weight of the return is replaced; its quantity stays 10, giving 13 - 10 = 3 units
    // and 32.038 - 1.603 = 30.435 kg.
    queries->Q_Devolucoes.setFieldValue(QStringLiteral("PESO_GERAL"), 1.603);
    footer->beforePrint();
    // Formats a variable with its own display format, so the check covers what the net line would
    // show and not just the value it holds.
    const auto text = [&](const char* name) {
        const auto& v = layouts->element<report::Variable>(QLatin1String(name));
        return report::formatValue(v.value(), v.displayFormat);
    };
    EXPECT_EQ(text("vQtdeLiquida"), QStringLiteral("3"));
    EXPECT_EQ(text("vPesoLiquido"), QStringLiteral("30,435"));
    // 30.435 / 3 is exactly 10.145, a tie that goes up to 10,15; a quotient a hair below it would
    // print 10,14.
    EXPECT_EQ(text("vPesoMedioLiq"), QStringLiteral("10,15"));
}

}  // namespace
}  // namespace layouttest
