// The charts page closing the synthetic, by-customer and summary-only layouts
// (charts_page.h says what it shows): a child report without data whose one band fills a
// page body, so it always starts a page of its own.
#include "statement/layouts/layouts_impl.h"

namespace quira {
namespace {

const double kBarHeight = 5.0;    // the title bar
const double kChartGap = 3.0;     // between the charts
const double kHalfWidth = (kPageWidth - kChartGap) / 2;

}  // namespace

void StatementLayouts::Impl::addChartsPage(Report& r, StatementLayoutId id, Band& summary, report::Element* last)
{
    const QString p = prefixOf(id) + QStringLiteral("Graf");
    // It starts where the band's last part ends, and has no height of its own: hidden, the
    // band is cut into the same parts as without it.
    const double top = std::max(last ? last->box.bottom() : 0.0, summary.height);
    report::SubReport& sub = summary.addSubReport(prefixOf(id) + QStringLiteral("_Graficos"), {0, top, kPageWidth, 0});
    ChartsHandles& charts = handlesOf(id).charts;
    charts.page = &sub;
    sub.shiftRelativeTo = last;
    sub.visible = false;
    report::ChildReport& child = sub.child();
    child.printWhenEmpty = true;

    const double paper = r.page.paperSize().height() - r.page.margins.top() - r.page.margins.bottom();
    const double body = paper - r.pageHeaderBand()->height - r.pageFooterBand()->height - 0.05;
    Band& band = child.title(body);
    band.beforePrint = [this, id] { fillCharts(id); };
    report::Shape& bar = band.addShape(p + QStringLiteral("_Faixa"), {0, 0.5, kPageWidth, kBarHeight - 1}, kLightGrey);
    bar.penWidth = 0;
    charts.title = &band.addLabel(p + QStringLiteral("_Titulo"), {0, 0.9, kPageWidth, 3.4}, QStringLiteral("Gráficos"), arial(8, true),
                  Qt::AlignHCenter);
    const double chartHeight = (body - kBarHeight - kChartGap - 1) / 2;
    const double secondRow = kBarHeight + chartHeight + kChartGap;
    charts.lines = &band.addChart(p + QStringLiteral("_Linhas"), {0, kBarHeight, kHalfWidth, chartHeight});
    charts.period = &band.addChart(p + QStringLiteral("_Periodo"), {kHalfWidth + kChartGap, kBarHeight, kHalfWidth, chartHeight});
    charts.customers = &band.addChart(p + QStringLiteral("_Clientes"), {0, secondRow, kPageWidth, chartHeight});
}

void StatementLayouts::Impl::fillCharts(StatementLayoutId id)
{
    needSummary();
    std::vector<ChartRow> rows;
    int language = LanguageDispatcher::Portuguese;
    {
        std::lock_guard lock(mutex);
        rows = chartRows;
        language = chartsLanguage;
    }
    const ChartsPage page = chartsPageOf(rows, state.parameters.p_data_inicial.date(),
                                         state.parameters.p_data_final.date(), language);
    const ChartsHandles& charts = handlesOf(id).charts;
    charts.title->caption = page.caption;
    charts.lines->data = page.linhas;
    charts.period->data = page.periodo;
    charts.customers->data = page.clientes;
}

}  // namespace quira
