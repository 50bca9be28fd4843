// The comparison layouts on fixture.sql, read back from the generated pages: every column of
// a row and of the totals, the tags both ways, totals and their changes from summed figures,
// the compare period in the header, the language's words.
//
// Current period 11/01–12/01/2024 against 10/01/2024 (hand arithmetic from fixture.sql):
//   1001  qty 3 | 10, net 30 | 99, cost 7,50 | 25, margin 22,50 | 74, margin % 75,00 | 74,00
//   1002  qty 2 | 0,  net 75 | 0,  cost 75 | 0,      margin 0 | 0,       margin % 0,00 | none
//   total qty 5 | 10, net 105 | 99, cost 82,50 | 25, margin 22,50 | 74,
//         margin % 22,50 ÷ 105 = 21,43 | 74,00 (the rows' average would be 37,50)
#include <QRegularExpression>

#include "core/language.h"
#include "layouts_fixture.h"

namespace {

using namespace layouttest;
using Id = quira::StatementLayoutId;

// Left edges of the comparison columns: five figures of four columns (11 mm values, 8.6 mm
// change), then the margin %'s three 8.2 mm columns.
double figureLeft(int figure, int column)
{
    if (figure == 5)
        return 51.7 + 5 * 41.6 + column * 8.2;
    return 51.7 + figure * 41.6 + column * 11.0;
}
enum Figure { Qtde, Peso, VendaLiquida, CustoTotal, Margem, PercMargem };
constexpr double kTag = 45.4;

struct Cell {
    Figure figure;
    int column;  // current, compare, Δ, Δ %
    const char* text;
};

class ComparisonLayouts : public LayoutsTest {
protected:
    void compare(QDate from, QDate to, QDate compareFrom, QDate compareTo)
    {
        setPeriod(from, to);
        quira::ComparisonParameters c;
        c.p_data_inicial_comparacao = QDateTime(compareFrom, QTime(0, 0));
        c.p_data_final_comparacao = QDateTime(compareTo, QTime(0, 0));
        state.comparison = c;
    }

    void expectCells(const report::Document& doc, const Found& row, std::initializer_list<Cell> cells)
    {
        ASSERT_NE(row.command, nullptr);
        for (const Cell& c : cells) {
            SCOPED_TRACE(QStringLiteral("figure %1 column %2").arg(int(c.figure)).arg(c.column).toStdString());
            EXPECT_EQ(valueAt(doc, row, figureLeft(c.figure, c.column)), QString::fromUtf8(c.text));
        }
    }
};

TEST_F(ComparisonLayouts, RowsAndTotalsPerProduct)
{
    compare(QDate(2024, 1, 11), QDate(2024, 1, 12), QDate(2024, 1, 10), QDate(2024, 1, 10));
    const report::Document doc = generate(Id::ComparacaoSintetico);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_GT(doc.paperSize.width(), doc.paperSize.height());  // landscape

    const Found un = findFirst(doc, QStringLiteral("1001"));
    EXPECT_EQ(valueAt(doc, un, kTag), QString());  // in both periods: no tag
    expectCells(doc, un,
                {{Qtde, 0, "3"}, {Qtde, 1, "10"}, {Qtde, 2, "-7"}, {Qtde, 3, "-70,0 %"},
                 {VendaLiquida, 0, "30,00"}, {VendaLiquida, 1, "99,00"}, {VendaLiquida, 2, "-69,00"},
                 {VendaLiquida, 3, "-69,7 %"},
                 {CustoTotal, 0, "7,50"}, {CustoTotal, 1, "25,00"}, {CustoTotal, 2, "-17,50"}, {CustoTotal, 3, "-70,0 %"},
                 {Margem, 0, "22,50"}, {Margem, 1, "74,00"}, {Margem, 2, "-51,50"}, {Margem, 3, "-69,6 %"},
                 {PercMargem, 0, "75,00"}, {PercMargem, 1, "74,00"}, {PercMargem, 2, "1,00"}});

    const Found kg = findFirst(doc, QStringLiteral("1002"));
    EXPECT_EQ(valueAt(doc, kg, kTag), QStringLiteral("Novo"));
    expectCells(doc, kg,
                {{Qtde, 0, "2"}, {Qtde, 1, "0"}, {Qtde, 2, "2"}, {Qtde, 3, "novo"},
                 {VendaLiquida, 3, "novo"}, {CustoTotal, 3, "novo"},
                 {Margem, 0, "0,00"}, {Margem, 1, "0,00"}, {Margem, 3, "0,0 %"},
                 {PercMargem, 0, "0,00"}, {PercMargem, 1, ""}, {PercMargem, 2, ""}});

    // Totals from the summed figures: the margin % is 22,50 over 105, not the rows' average.
    const Found total = findFirst(doc, QStringLiteral("Total Geral:"));
    expectCells(doc, total,
                {{Qtde, 0, "5"}, {Qtde, 1, "10"}, {Qtde, 2, "-5"}, {Qtde, 3, "-50,0 %"},
                 {VendaLiquida, 0, "105,00"}, {VendaLiquida, 1, "99,00"}, {VendaLiquida, 2, "6,00"},
                 {VendaLiquida, 3, "6,1 %"},
                 {CustoTotal, 0, "82,50"}, {CustoTotal, 1, "25,00"}, {CustoTotal, 3, "230,0 %"},
                 {Margem, 2, "-51,50"}, {Margem, 3, "-69,6 %"},
                 {PercMargem, 0, "21,43"}, {PercMargem, 1, "74,00"}, {PercMargem, 2, "-52,57"}});

    const Found compared = findFirst(doc, QStringLiteral("Comparado com:"));
    EXPECT_EQ(valueAt(doc, compared, 23.8), QStringLiteral("10/01/2024 a 10/01/2024"));
    // Filter mode: no quotation rule.
    EXPECT_FALSE(allTexts(doc).contains(QStringLiteral("Cotação:")));
}

// The periods the other way round: the product sold only in the compare period is lost, and
// every change turns into its loss.
TEST_F(ComparisonLayouts, LostRowsPerCustomerInSpanish)
{
    quira::languageDispatcher().setActiveLanguage(quira::LanguageDispatcher::Spanish);
    compare(QDate(2024, 1, 10), QDate(2024, 1, 10), QDate(2024, 1, 11), QDate(2024, 1, 12));
    const report::Document doc = generate(Id::ComparacaoSinteticoCliente);
    quira::languageDispatcher().setActiveLanguage(quira::LanguageDispatcher::Portuguese);

    const Found kg = findFirst(doc, QStringLiteral("1002"));
    EXPECT_EQ(valueAt(doc, kg, kTag), QStringLiteral("Perdido"));
    expectCells(doc, kg, {{Qtde, 0, "0"}, {Qtde, 1, "2"}, {Qtde, 2, "-2"}, {Qtde, 3, "-100,0 %"},
                          {VendaLiquida, 2, "-75,00"}, {VendaLiquida, 3, "-100,0 %"}});
    // The customer's total and the grand total are the same sums here, worked out apart.
    const std::vector<Found> totals = findAll(doc, QStringLiteral("Total Cliente:"));
    ASSERT_EQ(totals.size(), 1u);
    const Found grand = findFirst(doc, QStringLiteral("Total General:"));
    for (const Found& row : {totals.front(), grand})
        expectCells(doc, row, {{Qtde, 0, "10"}, {Qtde, 1, "5"}, {Qtde, 3, "100,0 %"},
                               {VendaLiquida, 0, "99,00"}, {VendaLiquida, 1, "105,00"}, {VendaLiquida, 3, "-5,7 %"},
                               {PercMargem, 0, "74,00"}, {PercMargem, 1, "21,43"}, {PercMargem, 2, "52,57"}});
    const QStringList texts = allTexts(doc);
    EXPECT_TRUE(texts.contains(QStringLiteral("Comparado con:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Actual")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Atual")));
}

// In conversion mode the header says which quotation converts each period.
TEST_F(ComparisonLayouts, QuotationRuleInTheHeader)
{
    struct Case {
        const char* name;
        quira::QuotationSource source;
        const char* compareDay;
        const char* expected;
    } cases[] = {
        {"each day", quira::QuotationSource::CotacaoDoDia, "10/12/2023",
         "cada período à cotação do seu dia: 10/01/2024 e 10/12/2023"},
        {"same day", quira::QuotationSource::CotacaoDoDia, "", "cada período à cotação do seu dia: 10/01/2024 e 10/01/2024"},
        {"fixed value", quira::QuotationSource::ValorInformado, "", "os dois períodos ao valor informado 1,0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compare(QDate(2024, 1, 11), QDate(2024, 1, 12), QDate(2024, 1, 10), QDate(2024, 1, 10));
        state.options.moedaModo = quira::CurrencyMode::Converter;
        state.options.converterPara = 1;
        state.options.cotacaoFonte = c.source;
        state.options.dataCotacaoTexto = QStringLiteral("10/01/2024");
        state.options.dataCotacaoComparacaoTexto = QString::fromLatin1(c.compareDay);
        state.options.valorCotacao = 1.0;
        layouts->setRunState(state);
        openFor(Id::ComparacaoSintetico);
        const report::Document doc = layouts->layout(Id::ComparacaoSintetico).generate();
        const Found caption = findFirst(doc, QStringLiteral("Cotação:"));
        EXPECT_EQ(valueAt(doc, caption, 168.5), QString::fromUtf8(c.expected));
    }
}

// A double click's column says which period's rows open: the current or the compare column of
// any figure; nothing for keys, differences and changes. Page x in mm, margin included.
TEST(ComparedColumns, PeriodOfTheColumnUnderAPoint)
{
    using quira::ComparedPeriod;
    struct Case {
        const char* name;
        Id layout;
        double pageX;
        std::optional<ComparedPeriod> period;
    } cases[] = {
        {"description", Id::ComparacaoSintetico, kMargin + 20.0, std::nullopt},
        {"quantity, current", Id::ComparacaoSintetico, kMargin + figureLeft(Qtde, 0) + 1.0, ComparedPeriod::Current},
        {"quantity, compare", Id::ComparacaoSintetico, kMargin + figureLeft(Qtde, 1) + 1.0, ComparedPeriod::Compare},
        {"quantity, Δ", Id::ComparacaoSintetico, kMargin + figureLeft(Qtde, 2) + 1.0, std::nullopt},
        {"margin, compare", Id::ComparacaoSinteticoCliente, kMargin + figureLeft(Margem, 1) + 10.0, ComparedPeriod::Compare},
        {"margin, Δ %", Id::ComparacaoSinteticoCliente, kMargin + figureLeft(Margem, 3) + 1.0, std::nullopt},
        {"margin %, current", Id::ComparacaoSintetico, kMargin + figureLeft(PercMargem, 0) + 1.0, ComparedPeriod::Current},
        {"margin %, compare", Id::ComparacaoSintetico, kMargin + figureLeft(PercMargem, 1) + 1.0, ComparedPeriod::Compare},
        // By product line the columns are 15 mm, the change 12.8 mm.
        {"net sales, compare", Id::ComparacaoResumo, kMargin + 51.7 + 3 * 57.8 + 15.0 + 1.0, ComparedPeriod::Compare},
        {"net sales, Δ %", Id::ComparacaoResumo, kMargin + 51.7 + 3 * 57.8 + 45.0 + 1.0, std::nullopt},
        {"not a comparison", Id::ResultadoVendaSintetico, kMargin + figureLeft(Qtde, 0) + 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quira::comparedPeriodAt(c.layout, c.pageX), c.period);
    }
}

}  // namespace
