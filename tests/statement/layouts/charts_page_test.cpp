// The charts page: its series from Q_Graficos's rows, and on fixture.sql every bar and point
// equal to the total the statement prints for it, the page after the statement's own pages.
#include "layouts_fixture.h"

#include <QRegularExpression>
#include <cmath>

#include "core/language.h"
#include "report/format.h"
#include "statement/layouts/charts_page.h"

namespace layouttest {
namespace {

using Id = quira::StatementLayoutId;
using quira::ChartRow;

// Formats a figure with two decimals, as the pages print it, so that a double can be compared with
// printed text, and two doubles can be compared to the cent.
QString money(double v) { return report::formatNumber(v, QStringLiteral("#,0.00;-#,0.00")); }

TEST(ChartsPage, SeriesFromTheRowsInOrderAndLanguage)
{
    // The numbers are gross, net, margin and, for customers, the net of all customers. Lines and
    // customers carry no date; days carry no label.
    const std::vector<ChartRow> rows = {
        {"LINHA", "EMBUTIDOS", {}, 1000, 900, 150, 0},
        {"LINHA", "CONGELADOS", {}, 500, 450, -80, 0},
        {"LINHA", "SEM VENDA", {}, 0, 0, -5, 0},
        {"DIA", "", {2024, 1, 10}, 100, 99, 74, 0},
        {"DIA", "", {2024, 3, 2}, 200, 150, 30, 0},
        {"DIA", "", {2024, 3, 20}, 100, 50, -10, 0},
        {"CLIENTE", "100 - CEM", {}, 0, 700, 0, 1350},
        {"CLIENTE", "200 - DUZ", {}, 0, 600, 0, 1350},
    };
    // The period decides the step of the axis: one that touches several months gives a category
    // per month, one within a single month gives a category per day.
    struct Case {
        const char* name;
        QDate from, to;
        int language;
        QStringList categories;
        std::vector<double> net;
        std::vector<double> percent;  // NaN: no point
        const char* title;
        const char* linesTitle;
    };
    const double none = NAN;
    // A month gathers all its rows: January shows 99 from the row of the 10th although the period
    // starts on the 15th. March is 150 + 50 = 200 net, and its margin % is (30 - 10) / (200 +
    // 100), not an average of the two days. Rows of months or days outside the axis are left out,
    // as the 20th is in the English case.
    const Case cases[] = {
        {"months, Portuguese", {2024, 1, 15}, {2024, 3, 31}, quira::LanguageDispatcher::Portuguese,
         {"jan/24", "fev/24", "mar/24"}, {99, 0, 200}, {74.0, none, 20.0 / 300 * 100},
         "Venda líquida e margem % por mês", "Margem por linha de produto"},
        {"months, Spanish", {2023, 12, 1}, {2024, 1, 31}, quira::LanguageDispatcher::Spanish,
         {"dic/23", "ene/24"}, {0, 99}, {none, 74.0}, "Venta neta y margen % por mes",
         "Margen por línea de producto"},
        {"days of one month, English", {2024, 3, 1}, {2024, 3, 3}, quira::LanguageDispatcher::English,
         {"01", "02", "03"}, {0, 150, 0}, {none, 15.0, none}, "Net sales and margin % by day",
         "Margin by product line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quira::ChartsPage page = quira::chartsPageOf(rows, c.from, c.to, c.language);
        EXPECT_EQ(page.periodo.title, QString::fromUtf8(c.title));
        EXPECT_EQ(page.periodo.categories, c.categories);
        // The first line is the net and the second the margin % on its own axis; the assertion
        // stops the test before either is indexed out of range.
        ASSERT_EQ(page.periodo.lines.size(), 2u);
        EXPECT_EQ(page.periodo.lines[0].values, c.net);
        EXPECT_TRUE(page.periodo.lines[1].percentAxis);
        ASSERT_EQ(page.periodo.lines[1].values.size(), c.percent.size());
        // NaN is unequal even to itself, so the vectors cannot be compared whole. A period without
        // sales has a net of 0 but no percentage, which is why the net line above has a value
        // where this one has a gap.
        for (size_t i = 0; i < c.percent.size(); ++i) {
            if (std::isnan(c.percent[i]))
                EXPECT_TRUE(std::isnan(page.periodo.lines[1].values[i])) << i;
            else
                EXPECT_NEAR(page.periodo.lines[1].values[i], c.percent[i], 1e-9) << i;
        }
        EXPECT_EQ(page.linhas.title, QString::fromUtf8(c.linesTitle));
    }

    const quira::ChartsPage page =
        quira::chartsPageOf(rows, {2024, 1, 1}, {2024, 3, 31}, quira::LanguageDispatcher::Portuguese);
    // Margin bars, losses kept as losses; margin % over the gross, none over a gross of 0.
    EXPECT_EQ(page.linhas.kind, report::ChartKind::VerticalBars);
    // The flag only asks for the order. The data stays in row order: 150, -80, -5 would be 150,
    // -5, -80 if it were already sorted.
    EXPECT_TRUE(page.linhas.sortDescending);
    EXPECT_EQ(page.linhas.categories, (QStringList{"EMBUTIDOS", "CONGELADOS", "SEM VENDA"}));
    EXPECT_EQ(page.linhas.bars.values, (std::vector<double>{150, -80, -5}));
    ASSERT_EQ(page.linhas.lines.size(), 1u);
    // 150 / 1000 = 15 % and -80 / 500 = -16 %. Over the net of 900 the first would be 16.67 %, so
    // this also fixes which figure is the divisor.
    EXPECT_NEAR(page.linhas.lines[0].values[0], 15.0, 1e-9);
    EXPECT_NEAR(page.linhas.lines[0].values[1], -16.0, 1e-9);
    EXPECT_TRUE(std::isnan(page.linhas.lines[0].values[2]));
    // The customers' Pareto: their nets, as a share of every customer's.
    EXPECT_EQ(page.clientes.kind, report::ChartKind::Pareto);
    EXPECT_EQ(page.clientes.categories, (QStringList{"100 - CEM", "200 - DUZ"}));
    EXPECT_EQ(page.clientes.bars.values, (std::vector<double>{700, 600}));
    // The two bars add up to 1300, not 1350: the other 50 belong to customers without a bar. The
    // first bar's share is thus 700 / 1350, about 51.9 %, and the two together reach about 96.3 %.
    EXPECT_DOUBLE_EQ(page.clientes.paretoTotal, 1350);
    EXPECT_EQ(page.caption, QStringLiteral("Gráficos"));
}

class ChartsPageLayouts : public LayoutsTest {
protected:
    // The active language is shared by the whole program. Resetting it here rather than in the
    // test body also covers a test that a failed assertion ends early.
    void TearDown() override
    {
        quira::languageDispatcher().setActiveLanguage(quira::LanguageDispatcher::Portuguese);
        LayoutsTest::TearDown();
    }

    // The option has to be set before the statement is generated. Clearing `opened` first makes
    // the list hold just the queries of this run, which the checks on Q_Graficos rely on.
    report::Document generateWithCharts(Id id, bool charts)
    {
        state.options.graficos = charts;
        opened.clear();
        return generate(id);
    }

    // Reads the data held by a chart element, so a statement has to be generated with charts
    // beforehand. The element name is the layout's prefix plus the chart, such as rvsGraf_Linhas;
    // an id other than the two named here is taken for the Resumo layout.
    report::ChartData chart(Id id, const char* which)
    {
        const QString prefix = id == Id::ResultadoVendaSintetico          ? QStringLiteral("rvs")
                               : id == Id::ResultadoVendaSinteticoCliente ? QStringLiteral("rvsc")
                                                                          : QStringLiteral("rvr");
        return layouts->element<report::Chart>(prefix + QStringLiteral("Graf_") + QLatin1String(which)).data;
    }

    // Every value of a field over the open query's rows, keyed by another field.
    static QHash<QString, double> byKey(db::Query& q, const char* key, const char* value)
    {
        // When a key occurs in several rows, the last one wins and nothing is added up, so the
        // field must be a total that the key's last row already carries in full.
        QHash<QString, double> out;
        for (q.first(); !q.eof(); q.next())
            out[q.fieldByName(QLatin1String(key)).asString()] = q.fieldByName(QLatin1String(value)).asFloat();
        return out;
    }
};

TEST_F(ChartsPageLayouts, AChartsPageFollowsTheStatementWhoseOwnPagesStayAsTheyAre)
{
    // Each layout is generated twice from the same data, first without and then with charts, so
    // that the option is the one intended difference between the two documents.
    for (const Id id : {Id::ResultadoVendaSintetico, Id::ResultadoVendaSinteticoCliente, Id::ResultadoVendaResumo}) {
        SCOPED_TRACE(quira::statementLayoutName(id).toStdString());
        const report::Document without = generateWithCharts(id, false);
        EXPECT_FALSE(opened.contains(QStringLiteral("Q_Graficos")));
        EXPECT_FALSE(allTexts(without).contains(QStringLiteral("Gráficos")));
        const report::Document with = generateWithCharts(id, true);
        // All three charts of the page come from a single opening of the query.
        EXPECT_EQ(opened.count(QStringLiteral("Q_Graficos")), 1) << opened.join(", ").toStdString();
        // An assertion, since the loop below indexes both documents by the same page numbers.
        ASSERT_EQ(with.pageCount(), without.pageCount() + 1);
        // The statement's pages, command for command (the print time aside: the two runs may
        // fall in different minutes).
        const QRegularExpression printTime(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));
        for (int p = 0; p < without.pageCount(); ++p) {
            const auto& a = without.pages[size_t(p)].commands;
            const auto& b = with.pages[size_t(p)].commands;
            // Commands are paired by index, so the counts must agree before the pairs are
            // compared.
            ASSERT_EQ(a.size(), b.size()) << "page " << p + 1;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].kind, b[i].kind);
                EXPECT_FLOAT_EQ(a[i].x, b[i].x);
                EXPECT_FLOAT_EQ(a[i].y, b[i].y);
                if (!printTime.match(a[i].text).hasMatch())
                    EXPECT_EQ(a[i].text, b[i].text);
            }
        }
        const QStringList last = with.texts(with.pageCount() - 1);
        for (const char* title : {"Gráficos", "Margem por linha de produto", "Venda líquida e margem % por dia",
                                  "Maiores clientes por venda líquida"})
            EXPECT_TRUE(last.contains(QString::fromUtf8(title))) << title;
        // The charts are drawn with page commands, so they add no image to the document.
        EXPECT_TRUE(with.images.empty() || with.images.size() == without.images.size()) << "no picture of a chart";
    }
}

TEST_F(ChartsPageLayouts, EveryBarAndPointIsThePrintedTotalItStandsFor)
{
    // Product lines: the margins the synthetic statement prints for the line's products.
    // Both products of fixture.sql are of LINHA UM: 1001 129 - 32.50 = 96.50, 1002 75 - 75 = 0.
    const report::Document synthetic = generateWithCharts(Id::ResultadoVendaSintetico, true);
    const QStringList lastPage = synthetic.texts(synthetic.pageCount() - 1);
    double printedMargins = 0;
    // Once the statement has been generated, its query is walked again from the first row, so the
    // expected sum comes from the same rows that were printed.
    db::Query& products = queries->Q_RelatorioSintetico;
    for (products.first(); !products.eof(); products.next()) {
        const double margin = products.fieldByName(QStringLiteral("APURACAO")).asFloat();
        EXPECT_TRUE(allTexts(synthetic).contains(money(margin)));
        printedMargins += margin;
    }
    const report::ChartData lines = chart(Id::ResultadoVendaSintetico, "Linhas");
    ASSERT_EQ(lines.categories, QStringList{"LINHA UM"});
    EXPECT_DOUBLE_EQ(lines.bars.values[0], printedMargins);
    EXPECT_EQ(money(lines.bars.values[0]), QStringLiteral("96,50"));
    EXPECT_TRUE(lastPage.contains(QStringLiteral("96,50"))) << "the bar carries its value";

    // Days: the analytic statement's "Total Data:" net of each billing day, 0 on the others.
    const report::ChartData period = chart(Id::ResultadoVendaSintetico, "Periodo");
    // The fixture's period is one month of 31 days, hence a category per day, with day d at index
    // d - 1.
    ASSERT_EQ(period.categories.size(), 31);
    const report::Document analytic = generateWithCharts(Id::ResultadoVenda, false);
    // The day of the month is enough as a key because the period stays within one month. The field
    // is already the day's total, so it is assigned; adding it up would count it again for each
    // further sale of that day.
    QHash<int, double> dayNet;
    db::Query& sales = queries->Q_Relatorio;
    for (sales.first(); !sales.eof(); sales.next())
        dayNet[sales.fieldByName(QStringLiteral("DATA_FATURAMENTO")).asDateTime().date().day()] =
            sales.fieldByName(QStringLiteral("TOTAL_VENDA_LIQUIDA_DATA")).asFloat();
    // Keeps the loop below from passing on a month without sales, where all the figures would be
    // 0.
    ASSERT_EQ(dayNet.size(), 3);
    for (int day = 1; day <= 31; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(money(period.lines[0].values[size_t(day - 1)]), money(dayNet.value(day, 0)));
        if (dayNet.contains(day))
            EXPECT_TRUE(allTexts(analytic).contains(money(dayNet[day])));
    }

    // Customers: the by-customer statement's "Total Cliente:" net.
    const report::Document byClient = generateWithCharts(Id::ResultadoVendaSinteticoCliente, true);
    const QHash<QString, double> clientNet =
        byKey(queries->Q_RelatorioSinteticoCliente, "DESCRICAO_CLIENTE", "TOTAL_VENDA_LIQUIDA_CLIENTE");
    const report::ChartData customers = chart(Id::ResultadoVendaSinteticoCliente, "Clientes");
    // With equal counts, no customer of the statement is missing from the chart.
    ASSERT_EQ(customers.categories.size(), clientNet.size());
    const Found total = findFirst(byClient, QStringLiteral("Total Cliente:"));
    for (int i = 0; i < customers.categories.size(); ++i) {
        SCOPED_TRACE(customers.categories[i].toStdString());
        EXPECT_DOUBLE_EQ(customers.bars.values[size_t(i)], clientNet.value(customers.categories[i]));
        EXPECT_EQ(money(customers.bars.values[size_t(i)]), valueAt(byClient, total, col::vendaLiquida));
    }
    // The same customers in the synthetic statement's chart.
    EXPECT_EQ(chart(Id::ResultadoVendaSintetico, "Clientes").bars.values, customers.bars.values);
}

TEST_F(ChartsPageLayouts, TitlesFollowTheLanguage)
{
    // Set before generating, because the titles are written into the document in the language
    // active at that moment.
    quira::languageDispatcher().setActiveLanguage(quira::LanguageDispatcher::Spanish);
    const report::Document doc = generateWithCharts(Id::ResultadoVendaResumo, true);
    const QStringList last = doc.texts(doc.pageCount() - 1);
    for (const char* title : {"Margen por línea de producto", "Venta neta y margen % por día",
                              "Mayores clientes por venta neta"})
        EXPECT_TRUE(last.contains(QString::fromUtf8(title))) << title << "\n" << last.join(" | ").toStdString();
}

}  // namespace
}  // namespace layouttest
