#include "statement/layouts/charts_page.h"

#include <QHash>
#include <cmath>
#include <limits>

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

// Month abbreviations, January first.
const Text kMeses[12] = {
    {"jan", "ene", "Jan"}, {"fev", "feb", "Feb"}, {"mar", "mar", "Mar"}, {"abr", "abr", "Apr"},
    {"mai", "may", "May"}, {"jun", "jun", "Jun"}, {"jul", "jul", "Jul"}, {"ago", "ago", "Aug"},
    {"set", "sep", "Sep"}, {"out", "oct", "Oct"}, {"nov", "nov", "Nov"}, {"dez", "dic", "Dec"},
};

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

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Margin over gross, in percent; none over a gross of 0.
double marginPercent(double margin, double gross)
{
    return gross != 0 ? margin / gross * 100 : kNoValue;
}

report::ChartData linesChart(const std::vector<ChartRow>& rows, int language)
{
    report::ChartData d;
    d.kind = report::ChartKind::VerticalBars;
    d.title = say(kLinhasTitulo, language);
    d.sortDescending = true;
    d.bars.name = say(kMargem, language);
    report::ChartSeries percent{say(kMargemPerc, language), {}, true};
    for (const ChartRow& r : rows) {
        if (r.serie != QLatin1String("LINHA"))
            continue;
        d.categories << r.descricao;
        d.bars.values.push_back(r.apuracao);
        percent.values.push_back(marginPercent(r.apuracao, r.vendaBruta));
    }
    d.lines.push_back(std::move(percent));
    return d;
}

report::ChartData periodChart(const std::vector<ChartRow>& rows, const QDate& from, const QDate& to, int language)
{
    const bool byDay = from.year() == to.year() && from.month() == to.month();
    report::ChartData d;
    d.kind = report::ChartKind::Lines;
    d.title = say(byDay ? kDiaTitulo : kMesTitulo, language);
    // A category per day or month of the period, in order, whether it sold or not.
    QHash<qint64, int> slotOf;
    auto keyOf = [byDay](const QDate& day) { return byDay ? day.toJulianDay() : qint64(day.year()) * 12 + day.month(); };
    for (QDate day = from; day.isValid() && day <= to; day = byDay ? day.addDays(1) : day.addMonths(1)) {
        if (!byDay)
            day = QDate(day.year(), day.month(), 1);
        slotOf.insert(keyOf(day), int(d.categories.size()));
        d.categories << (byDay ? QStringLiteral("%1").arg(day.day(), 2, 10, QChar(u'0'))
                               : QStringLiteral("%1/%2").arg(say(kMeses[day.month() - 1], language))
                                     .arg(day.year() % 100, 2, 10, QChar(u'0')));
    }
    const size_t n = size_t(d.categories.size());
    std::vector<double> net(n, 0), gross(n, 0), margin(n, 0);
    for (const ChartRow& r : rows) {
        if (r.serie != QLatin1String("DIA"))
            continue;
        auto it = slotOf.constFind(keyOf(r.data));
        if (it == slotOf.constEnd())
            continue;
        net[size_t(*it)] += r.vendaLiquida;
        gross[size_t(*it)] += r.vendaBruta;
        margin[size_t(*it)] += r.apuracao;
    }
    report::ChartSeries percent{say(kMargemPerc, language), {}, true};
    for (size_t i = 0; i < n; ++i)
        percent.values.push_back(marginPercent(margin[i], gross[i]));
    d.lines.push_back({say(kVendaLiquida, language), net, false});
    d.lines.push_back(std::move(percent));
    d.valueLabels = false;
    return d;
}

report::ChartData customersChart(const std::vector<ChartRow>& rows, int language)
{
    report::ChartData d;
    d.kind = report::ChartKind::Pareto;
    d.title = say(kClientesTitulo, language);
    d.bars.name = say(kVendaLiquida, language);
    d.cumulativeName = say(kAcumulado, language);
    d.valueLabels = false;
    for (const ChartRow& r : rows) {
        if (r.serie != QLatin1String("CLIENTE"))
            continue;
        d.categories << r.descricao;
        d.bars.values.push_back(r.vendaLiquida);
        d.paretoTotal = r.vendaLiquidaSerie;
    }
    return d;
}

}  // namespace

std::vector<ChartRow> readChartRows(db::Query& graficos)
{
    std::vector<ChartRow> rows;
    if (!graficos.active())
        return rows;
    rows.reserve(size_t(graficos.recordCount()));
    for (graficos.first(); !graficos.eof(); graficos.next()) {
        ChartRow r;
        r.serie = graficos.fieldByName(QStringLiteral("SERIE")).asString();
        r.descricao = graficos.fieldByName(QStringLiteral("DESCRICAO")).asString();
        r.data = graficos.fieldByName(QStringLiteral("DATA")).asDateTime().date();
        r.vendaBruta = graficos.fieldByName(QStringLiteral("VENDA_BRUTA")).asFloat();
        r.vendaLiquida = graficos.fieldByName(QStringLiteral("VENDA_LIQUIDA")).asFloat();
        r.apuracao = graficos.fieldByName(QStringLiteral("APURACAO")).asFloat();
        r.vendaLiquidaSerie = graficos.fieldByName(QStringLiteral("VENDA_LIQUIDA_SERIE")).asFloat();
        rows.push_back(std::move(r));
    }
    return rows;
}

ChartsPage chartsPageOf(const std::vector<ChartRow>& rows, const QDate& from, const QDate& to, int language)
{
    return {say(kPagina, language), linesChart(rows, language), periodChart(rows, from, to, language),
            customersChart(rows, language)};
}

}  // namespace quira
