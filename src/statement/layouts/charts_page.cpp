/*
 * Turns the rows of Q_Graficos into the three charts of the page and the tables behind them.
 * readChartRows copies the query into plain ChartRow values, and chartsPageOf then sorts them out
 * by their serie: LINHA feeds the product lines, DIA the period, CLIENTE the customers. Each table
 * is built first and its chart takes its figures from it, so page and workbook show the same
 * numbers. Language and period are passed down through the helpers; nothing is kept between calls.
 */
#include "statement/layouts/charts_page.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/language.h"
#include "db/query.h"

namespace quira {
namespace {

// The charts' texts, one row each: Portuguese, Spanish, English.
struct Text {
    const char* pt;
    const char* es;
    const char* en;
};

const Text kPagina{"Gráficos", "Gráficos", "Charts"};
const Text kLinhasTitulo{"Margem por linha de produto", "Margen por línea de producto", "Margin by product line"};
const Text kMargem{"Margem de contribuição", "Margen de contribución", "Contribution margin"};
const Text kMargemPerc{"Margem %", "Margen %", "Margin %"};
const Text kMesTitulo{"Venda líquida e margem % por mês", "Venta neta y margen % por mes",
                      "Net sales and margin % by month"};
const Text kDiaTitulo{"Venda líquida e margem % por dia", "Venta neta y margen % por día",
                      "Net sales and margin % by day"};
const Text kVendaLiquida{"Venda líquida", "Venta neta", "Net sales"};
const Text kClientesTitulo{"Maiores clientes por venda líquida", "Mayores clientes por venta neta",
                           "Largest customers by net sales"};
const Text kAcumulado{"% acumulado da venda líquida", "% acumulado de la venta neta", "Cumulative % of net sales"};
const Text kLinha{"Linha de produto", "Línea de producto", "Product line"};
const Text kMes{"Mês", "Mes", "Month"};
const Text kDia{"Dia", "Día", "Day"};
const Text kCliente{"Cliente", "Cliente", "Customer"};
const Text kVendaBruta{"Venda bruta", "Venta bruta", "Gross sales"};
const Text kLinhasPercTitulo{"Margem % por linha de produto", "Margen % por línea de producto",
                             "Margin % by product line"};
const Text kMesVendaTitulo{"Venda líquida por mês", "Venta neta por mes", "Net sales by month"};
const Text kDiaVendaTitulo{"Venda líquida por dia", "Venta neta por día", "Net sales by day"};
const Text kMesPercTitulo{"Margem % por mês", "Margen % por mes", "Margin % by month"};
const Text kDiaPercTitulo{"Margem % por dia", "Margen % por día", "Margin % by day"};
const Text kTodos{"Todos os clientes", "Todos los clientes", "Every customer"};

// Month abbreviations, January first.
const Text kMeses[12] = {
    {"jan", "ene", "Jan"}, {"fev", "feb", "Feb"}, {"mar", "mar", "Mar"}, {"abr", "abr", "Apr"},
    {"mai", "may", "May"}, {"jun", "jun", "Jun"}, {"jul", "jul", "Jul"}, {"ago", "ago", "Aug"},
    {"set", "sep", "Sep"}, {"out", "oct", "Oct"}, {"nov", "nov", "Nov"}, {"dez", "dic", "Dec"},
};

// An unknown language falls to the default branch and speaks Portuguese, so a caller needs no
// range check of its own.
QString say(const Text& t, int language)
{
    switch (language) {
    case LanguageDispatcher::Spanish:
        return QString::fromUtf8(t.es);
    case LanguageDispatcher::English:
        return QString::fromUtf8(t.en);
    default:
        return QString::fromUtf8(t.pt);
    }
}

// Marks a percent that can't be worked out, so that it is not mistaken for a real margin of 0 %.
// NaN compares unequal even to itself: test for it with std::isnan, not ==.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Margin over gross, in percent; none over a gross of 0.
double marginPercent(double margin, double gross)
{
    // A margin of 25 over a gross of 200 gives 12.5. The test also keeps a day or month without
    // sales from dividing by 0.
    return gross != 0 ? margin / gross * 100 : kNoValue;
}

// The rows of one series, in the query's order, as a table.
ChartTable tableOf(const std::vector<ChartRow>& rows, const char* serie, const QString& heading)
{
    ChartTable t;
    t.categoryHeading = heading;
    for (const ChartRow& r : rows) {
        // A serie with no rows leaves a table that has its heading and empty columns, which the
        // chart builders accept.
        if (r.serie != QLatin1String(serie))
            continue;
        t.categories << r.descricao;
        t.keys << r.chave;
        t.gross.push_back(r.vendaBruta);
        t.net.push_back(r.vendaLiquida);
        t.margin.push_back(r.apuracao);
    }
    return t;
}

// `t` with its rows from the largest margin, ties in the order given (as the chart sorts).
ChartTable byMargin(const ChartTable& t)
{
    // The row numbers are sorted, not the rows: the table is five parallel columns, and one order
    // applied to all of them keeps each category with its own figures.
    std::vector<int> order(size_t(t.categories.size()));
    std::iota(order.begin(), order.end(), 0);
    // Margins 50, 80, 50 give the order 1, 0, 2: the stable sort leaves the two equal rows as the
    // query had them.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return t.margin[size_t(a)] > t.margin[size_t(b)]; });
    ChartTable sorted;
    sorted.categoryHeading = t.categoryHeading;
    for (const int i : order) {
        sorted.categories << t.categories[i];
        sorted.keys << t.keys[i];
        sorted.gross.push_back(t.gross[size_t(i)]);
        sorted.net.push_back(t.net[size_t(i)]);
        sorted.margin.push_back(t.margin[size_t(i)]);
    }
    return sorted;
}

// Takes the rows in the query's order and leaves the sorting to the chart through sortDescending;
// byMargin puts the table in the same order separately. Change one and the other must follow.
report::ChartData linesChart(const ChartTable& t, int language)
{
    report::ChartData d;
    d.kind = report::ChartKind::VerticalBars;
    d.title = say(kLinhasTitulo, language);
    d.sortDescending = true;
    d.categories = t.categories;
    d.keys = t.keys;
    d.bars = {say(kMargem, language), t.margin, false};
    report::ChartSeries percent{say(kMargemPerc, language), {}, true};
    // One value per category, in step with the bars: a line with a gross of 0 still gets its NaN,
    // since skipping it would shift the later percents onto the wrong lines.
    for (size_t i = 0; i < t.margin.size(); ++i)
        percent.values.push_back(marginPercent(t.margin[i], t.gross[i]));
    d.lines.push_back(std::move(percent));
    return d;
}

// A row per day or month of the period, in order, whether it sold or not: the DIA rows added
// into their slot.
ChartTable periodTable(const std::vector<ChartRow>& rows, const QDate& from, const QDate& to, int language)
{
    // The year counts as well as the month: March 2023 to March 2024 goes by month, not by day. A
    // period that ends before it starts, or has no valid start, gives an empty table.
    const bool byDay = from.year() == to.year() && from.month() == to.month();
    ChartTable t;
    t.categoryHeading = say(byDay ? kDia : kMes, language);
    QHash<qint64, int> slotOf;
    // Months are numbered through the years, so December 2023 is 24288 and January 2024 is 24289,
    // and the same month of two years gets two slots.
    auto keyOf = [byDay](const QDate& day) { return byDay ? day.toJulianDay() : qint64(day.year()) * 12 + day.month(); };
    for (QDate day = from; day.isValid() && day <= to; day = byDay ? day.addDays(1) : day.addMonths(1)) {
        // Moves the start to the 1st so that the last month isn't lost. From 31 January to 1 March
        // 2023, stepping from the 31st would go to 28 February and then 28 March, past the end;
        // from the 1st it reaches 1 March and stops there.
        if (!byDay)
            day = QDate(day.year(), day.month(), 1);
        // The size before the label is added is the index the new slot will have, so this must
        // come before the append.
        slotOf.insert(keyOf(day), int(t.categories.size()));
        t.categories << (byDay ? QStringLiteral("%1").arg(day.day(), 2, 10, QChar(u'0'))
                               : QStringLiteral("%1/%2").arg(say(kMeses[day.month() - 1], language))
                                     .arg(day.year() % 100, 2, 10, QChar(u'0')));
        // The empty key keeps keys as long as categories, which code that walks both by one index
        // relies on.
        t.keys << QString();
    }
    const size_t n = size_t(t.categories.size());
    // The slots are all made and set to 0 before any row is added, so periods without sales stay
    // in the table.
    t.gross.assign(n, 0);
    t.net.assign(n, 0);
    t.margin.assign(n, 0);
    for (const ChartRow& r : rows) {
        if (r.serie != QLatin1String("DIA"))
            continue;
        // A row dated outside the period, or without a valid date, finds no slot and is left out
        // of the sums.
        auto it = slotOf.constFind(keyOf(r.data));
        if (it == slotOf.constEnd())
            continue;
        t.net[size_t(*it)] += r.vendaLiquida;
        t.gross[size_t(*it)] += r.vendaBruta;
        t.margin[size_t(*it)] += r.apuracao;
    }
    return t;
}

// Works out each margin % from the slot's sums, not from its rows' percents: margins of 10 on 100
// and 90 on 300 make 100 on 400, so 25 %, where averaging 10 % and 30 % would say 20 %.
report::ChartData periodChart(const ChartTable& t, bool byDay, int language)
{
    report::ChartData d;
    d.kind = report::ChartKind::Lines;
    d.title = say(byDay ? kDiaTitulo : kMesTitulo, language);
    d.categories = t.categories;
    report::ChartSeries percent{say(kMargemPerc, language), {}, true};
    for (size_t i = 0; i < t.net.size(); ++i)
        percent.values.push_back(marginPercent(t.margin[i], t.gross[i]));
    d.lines.push_back({say(kVendaLiquida, language), t.net, false});
    d.lines.push_back(std::move(percent));
    d.valueLabels = false;
    return d;
}

report::ChartData customersChart(const ChartTable& t, double whole, int language)
{
    report::ChartData d;
    d.kind = report::ChartKind::Pareto;
    d.title = say(kClientesTitulo, language);
    d.bars.name = say(kVendaLiquida, language);
    d.cumulativeName = say(kAcumulado, language);
    d.valueLabels = false;
    d.categories = t.categories;
    d.keys = t.keys;
    d.bars.values = t.net;
    // The curve is measured against every customer's net, not just the sum of the bars, so it may
    // end below 100 %. Without customers the total is left as ChartData sets it.
    if (!t.net.empty())
        d.paretoTotal = whole;
    return d;
}

}  // namespace

std::vector<ChartRow> readChartRows(db::Query& graficos)
{
    std::vector<ChartRow> rows;
    // A query that isn't open gives no rows rather than an error; the page then has empty line and
    // customer charts.
    if (!graficos.active())
        return rows;
    rows.reserve(size_t(graficos.recordCount()));
    // Fields are the query's columns, read at its current row: found once, not per row.
    const db::Field& serie = graficos.fieldByName(QStringLiteral("SERIE"));
    const db::Field& descricao = graficos.fieldByName(QStringLiteral("DESCRICAO"));
    const db::Field& data = graficos.fieldByName(QStringLiteral("DATA"));
    const db::Field& vendaBruta = graficos.fieldByName(QStringLiteral("VENDA_BRUTA"));
    const db::Field& vendaLiquida = graficos.fieldByName(QStringLiteral("VENDA_LIQUIDA"));
    const db::Field& apuracao = graficos.fieldByName(QStringLiteral("APURACAO"));
    const db::Field& vendaLiquidaSerie = graficos.fieldByName(QStringLiteral("VENDA_LIQUIDA_SERIE"));
    const db::Field& chave = graficos.fieldByName(QStringLiteral("CHAVE"));
    // Walks the query's own cursor and leaves it at the end: whoever reads the query afterwards
    // must call first() again.
    for (graficos.first(); !graficos.eof(); graficos.next()) {
        ChartRow r;
        r.serie = serie.asString();
        r.descricao = descricao.asString();
        r.data = data.asDateTime().date();
        r.vendaBruta = vendaBruta.asFloat();
        r.vendaLiquida = vendaLiquida.asFloat();
        r.apuracao = apuracao.asFloat();
        r.vendaLiquidaSerie = vendaLiquidaSerie.asFloat();
        r.chave = chave.asString();
        rows.push_back(std::move(r));
    }
    return rows;
}

ChartsPage chartsPageOf(const std::vector<ChartRow>& rows, const QDate& from, const QDate& to, int language)
{
    // Must stay the same test as in periodTable, or the titles would say "by day" over a table of
    // months.
    const bool byDay = from.year() == to.year() && from.month() == to.month();
    ChartsPage page;
    page.caption = say(kPagina, language);
    const ChartTable lines = tableOf(rows, "LINHA", say(kLinha, language));
    page.linhasTable = byMargin(lines);
    page.periodoTable = periodTable(rows, from, to, language);
    page.clientesTable = tableOf(rows, "CLIENTE", say(kCliente, language));
    // Each CLIENTE row repeats the same whole, so the last one read stands; with no such row it
    // stays 0.
    for (const ChartRow& r : rows)
        if (r.serie == QLatin1String("CLIENTE"))
            page.clientesWhole = r.vendaLiquidaSerie;
    page.linhas = linesChart(lines, language);
    page.periodo = periodChart(page.periodoTable, byDay, language);
    page.clientes = customersChart(page.clientesTable, page.clientesWhole, language);
    // Filled by position, in the order ChartHeadings declares its members. All are QString, so a
    // swapped pair would compile and only show up as wrong captions.
    page.headings = {say(kVendaBruta, language), say(kVendaLiquida, language), say(kMargem, language),
                     say(kMargemPerc, language), say(kAcumulado, language), say(kTodos, language),
                     say(kLinhasPercTitulo, language), say(byDay ? kDiaVendaTitulo : kMesVendaTitulo, language),
                     say(byDay ? kDiaPercTitulo : kMesPercTitulo, language)};
    return page;
}

}  // namespace quira
