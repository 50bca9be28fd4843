// The synthetic sales layouts (PPR_ResultadoVendaSintetico, ...SinteticoCliente) and the
// summary-only layout (PPR_ResultadoVendaResumo): sales by product, the period's returns and
// net line, the product-line grid.
#include "statement/layouts/layouts_impl.h"

namespace quira {
namespace {

// The "Total Geral:" row of both synthetic layouts. Two of its figures go by another name in
// each query (the accessory expenses and the margin %): the layout's row names them.
std::array<Total, 18> grandTotalsOf(const char* accessories, const char* marginPercent)
{
    return {{
        {"qtde", "QUANTIDADE_GERAL"},      {"peso", "PESO_GERAL"},
        {"pesoMedio", "PESO_MEDIO_GERAL"}, {"preco", "PRECO_GERAL"},
        {"prazo", "PRAZO_MEDIO_GERAL"},    {"vendaBruta", "VENDA_BRUTA_GERAL"},
        {"frete", "FRETE_GERAL"},          {"comissao", "COMISSAO_GERAL"},
        {"icms", "ICMS_GERAL"},            {"pisCofins", "PIS_COFINS_GERAL"},
        {"stIpi", "STIPI_GERAL"},          {"desconto", "DESCONTO_GERAL"},
        {"acrescimo", accessories},        {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL"},
        {"custo", "CUSTO_GERAL"},          {"custoTotal", "CUSTO_TOTAL_GERAL"},
        {"margem", "APURACAO_GERAL"},      {"perc", marginPercent},
    }};
}
const Total kPeriodPercents[] = {
    {"vendaLiquida", "PERC_LIQUIDA", "0.00 %"},
    {"custoTotal", "PORCENTAGEM_CUSTO", "0.00 %"},
};
const Total kClientTotals[] = {
    {"qtde", "QUANTIDADE_CLIENTE"},      {"peso", "PESO_CLIENTE"},
    {"pesoMedio", "PESO_MEDIO_CLIENTE"}, {"preco", "PRECO_CLIENTE"},
    {"prazo", "PRAZO_MEDIO_GERAL_CLIENTE"}, {"vendaBruta", "VENDA_BRUTA_CLIENTE"},
    {"frete", "FRETE_CLIENTE"},          {"comissao", "COMISSAO_CLIENTE"},
    {"icms", "ICMS_CLIENTE"},            {"pisCofins", "PIS_COFINS_CLIENTE"},
    {"stIpi", "STIPI_CLIENTE"},          {"desconto", "DESCONTO_CLIENTE"},
    {"acrescimo", "DESPESAS_ACESSORIAS_CLIENTE"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_CLIENTE"},
    {"custo", "CUSTO_CLIENTE"},          {"custoTotal", "CUSTO_TOTAL_CLIENTE"},
    {"margem", "APURACAO_CLIENTE"},      {"perc", "PERC_LIQUIDO_CLIENTE"},
};
const Total kClientPercents[] = {
    {"vendaLiquida", "PERC_LIQUIDA_CLIENTE", "0.00 %"},
    {"custoTotal", "PORCENTAGEM_CUSTO_CLIENTE", "0.00 %"},
};

// The two synthetic sales layouts, a row each: what differs between them. Heights and tops
// in mm.
struct SinteticoTable {
    StatementLayoutId id;
    const char* mainQuery;
    SalesSet sales;
    const CurrencyNames* salesCurrency;
    // The two grand totals the query names its own way: accessory expenses, margin %.
    const char* grandAccessories;
    const char* grandMarginPercent;
    const NetLineElements* net;
    double pageHeader;
    double clientHeader, clientFooter;  // 0: no client group
    // The period's returns child report.
    ReturnsSet returns;
    const CurrencyNames* returnsCurrency;
    double returnsTitle, returnsHeadingsTop;
    double returnsGroupFont;            // points of the reason caption
    bool bonusCell;                     // the returns summary's BONIFICACAO under the discount
    bool productLineGrid;               // Q_ResumoFaturamento after the net line
};

const SinteticoTable kSinteticoTables[] = {
    {StatementLayoutId::ResultadoVendaSintetico, "Q_RelatorioSintetico", SalesSet::Sintetico, &kCurrencyRvsVen,
     "DESP_ACESSORIAS_GERAL", "PERC_APURACAO_GERAL", &kNetSintetico, 60.6, 0, 0, ReturnsSet::ChildSintetico,
     &kCurrencyRvsDev, 15.1, 5.4, 7, true, true},
    {StatementLayoutId::ResultadoVendaSinteticoCliente, "Q_RelatorioSinteticoCliente", SalesSet::SinteticoCliente,
     &kCurrencyRvscVen, "DESPESAS_ACESSORIAS_GERAL", "PERC_LIQUIDO_GERAL", &kNetSinteticoCliente, 60.9, 6.9, 8.5,
     ReturnsSet::ChildSinteticoCliente, &kCurrencyRvscDev, 18.5, 7.6, 8, false, false},
};

// Both layouts.
constexpr double kFiltersRuleTop = 49.7;     // page header: rule under the filters
constexpr double kSalesHeadingsTop = 50.4;   // page header: the column headings
constexpr double kHeadingsRuleTop = 60.3;    // page header: rule under them
constexpr double kDetailHeight = 3.7;
constexpr double kSummaryHeight = 20.0;      // stretches with the returns and the grid
constexpr double kGrandTotalsTop = 1.3;
constexpr double kPercentsTop = 5.0;
constexpr double kReturnsTop = 12.7;
constexpr double kGridGap = 2.0;             // between the net line and the grid
constexpr double kGridHeadingHeight = 14.0;

// The summary-only layout: the grid's headings close its page header.
constexpr double kResumoPageHeader = 69.9;
constexpr double kResumoGridHeading = 12.5;

}  // namespace

// The synthetic layouts: sales by product (optionally by client), the period's returns,
// the net line, and (synthetic only) the summary by product line.
void StatementLayouts::Impl::buildSintetico(bool byClient)
{
    const SinteticoTable& t = kSinteticoTables[byClient ? 1 : 0];
    const auto id = t.id;
    const QString p = prefixOf(id);
    Report& r = make(id, 2, t.mainQuery);
    const std::vector<Column> sales = salesColumnsOf(t.sales);
    const CurrencyNames& salesCurrency = *t.salesCurrency;
    const QString ven = p + QStringLiteral("Ven");

    Band& header = pageHeader(r, id, t.pageHeader);
    header.beforePrint = [this, id] { ppHeaderBandBeforePrint(id); };
    addRule(header, p + QStringLiteral("_RegFiltros"), kFiltersRuleTop);
    headings(header, sales, kSalesHeadingsTop, ven, salesCurrency);
    addRule(header, p + QStringLiteral("_RegCabecalho"), kHeadingsRuleTop);

    if (t.clientHeader > 0) {
        Group& client = r.addGroup(p + QStringLiteral("_GrupoCliente"), QStringLiteral("DESCRICAO_CLIENTE"));
        client.reprintHeader = true;
        addFieldBar(client.header(t.clientHeader), p + QStringLiteral("_Cliente"), 0.8, 5.3,
                    QStringLiteral("Cliente:"), 13.0, QStringLiteral("DESCRICAO_CLIENTE"), arial(8, true),
                    arial(8, true));
        Band& f = client.footer(t.clientFooter);
        addTotalsRow(f, sales, 1.3, p + QStringLiteral("Cliente"), p + QStringLiteral("_LblTotalCliente"),
                     QStringLiteral("Total Cliente:"), kClientTotals, nullptr, arial(5, true));
        addTotalsRow(f, sales, 4.9, p + QStringLiteral("ClientePerc"), {}, QString(), kClientPercents, nullptr,
                     arial(5, true));
    }
    detailFields(r.detail(kDetailHeight), sales, ven, salesCurrency, arial(5));

    Band& summary = r.summary(kSummaryHeight);
    summary.stretch = true;
    if (byClient)
        summary.beforePrint = [this] { syntheticByClientSummaryBeforePrint(); };
    else
        summary.beforePrint = [this] { syntheticSummaryBeforePrint(); };
    addRule(summary, p + QStringLiteral("_RegResumo"), 0.4);
    addTotalsRow(summary, sales, kGrandTotalsTop, p + QStringLiteral("TotGeral"), p + QStringLiteral("_LblTotalGeral"),
                 QStringLiteral("Total Geral:"), grandTotalsOf(t.grandAccessories, t.grandMarginPercent), nullptr, arial(5, true));
    addTotalsRow(summary, sales, kPercentsTop, p + QStringLiteral("TotPerc"), {}, QString(), kPeriodPercents, nullptr,
                 arial(5, true));

    report::SubReport& sub =
        summary.addSubReport(p + QStringLiteral("_Devolucoes"), {0, kReturnsTop, kPageWidth, 1.0});
    buildReturnsChildSintetico(r, sub.child(), byClient, sales);
    report::Region& net = addNetRegion(summary, sub, sales, p, *t.net, handlesOf(id).netLine);

    if (t.productLineGrid) {
        report::SubReport& lines = summary.addSubReport(p + QStringLiteral("_ResumoLinhas"),
                                                        {0, net.box.bottom() + kGridGap, kPageWidth, 1.0});
        lines.shiftRelativeTo = &net;
        lines.keepTogether = true;
        report::ChildReport& child = lines.child();
        child.setPipeline(&r.pipelineByName(QStringLiteral("Q_ResumoFaturamento")));
        // The grid's own headings go with it onto every page it continues on: they sit in
        // the header of a group on a period total that every row carries, which never breaks.
        Group& grid = child.addGroup(p + QStringLiteral("_GrupoGrade"), QStringLiteral("TOTAL_MEDIO_BRUTO_GERAL"));
        grid.reprintHeader = true;
        addGridHeading(grid.header(kGridHeadingHeight), p + QStringLiteral("Grade"), 1.5);
        addGridDetail(child.detail(kDetailHeight), p + QStringLiteral("Grade"));
        addGridSummary(child.summary(kDetailHeight), p + QStringLiteral("Grade"));
        addChartsPage(r, id, summary, &lines);
    } else {
        addChartsPage(r, id, summary, &net);
    }

    r.beforePrint = [this, id] { startOfPrint(id); };
}

void StatementLayouts::Impl::buildReturnsChildSintetico(Report& r, report::ChildReport& child, bool byClient,
                                const std::vector<Column>& sales)
{
    const SinteticoTable& t = kSinteticoTables[byClient ? 1 : 0];
    const QString p = prefixOf(t.id) + QStringLiteral("Dev");
    // The period's returns of the layout's own kind.
    const QString returnsQuery = byClient ? QStringLiteral("Q_DevolucaoSinteticoCliente")
                                          : QStringLiteral("Q_DevolucaoSintetico");
    db::Query& query = q.byName(returnsQuery);
    child.setPipeline(&r.pipelineByName(returnsQuery));
    const std::vector<Column> cols = returnsColumnsOf(t.returns);
    const CurrencyNames& currency = *t.returnsCurrency;

    Band& title = child.title(t.returnsTitle);
    addReturnsTitle(title, p, 0.4);
    headings(title, cols, t.returnsHeadingsTop, p, currency);

    Group& type = child.addGroup(p + QStringLiteral("_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
    type.reprintHeader = true;
    addFieldBar(type.header(6.4), p + QStringLiteral("_Tipo"), 0.7, 5.0, {}, 0, QStringLiteral("DESCRICAO_TIPO"),
                arial(7, true), arial(7, true));
    Band& typeFooter = type.footer(7.4);
    Label& caption = addAggregateRow(typeFooter, cols, p + QStringLiteral("Tipo"), p + QStringLiteral("_TipoCaption"),
                                     QStringLiteral("Total Tipo Devolução:"), &type, arial(7, true), arial(5, true),
                                     true);
    typeFooter.beforePrint = [&caption, &query] { typeCaption(caption, query); };

    Group& reason = child.addGroup(p + QStringLiteral("_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
    handlesOf(t.id).reasonGroup = &reason;
    reason.keepTogether = true;
    reason.header(5.3).addText(p + QStringLiteral("_Motivo"), {2.0, 0.9, 150, 3.6}, nullptr,
                               QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {}, arial(t.returnsGroupFont, true));
    addAggregateRow(reason.footer(5.6), cols, p + QStringLiteral("Motivo"), p + QStringLiteral("_LblMotivo"),
                    QStringLiteral("Total Motivo Devolução:"), &reason, arial(7, true), arial(5, true), false);

    if (byClient) {
        Group& client = child.addGroup(p + QStringLiteral("_GrupoCliente"), QStringLiteral("DESCRICAO_CLIENTE"));
        Band& h = client.header(5.0);
        h.addLabel(p + QStringLiteral("_LblCliente"), {2.0, 0.8, 13, 3.6}, QStringLiteral("Cliente:"), arial(8, true));
        h.addText(p + QStringLiteral("_Cliente"), {15.0, 1.0, 150, 3.4}, nullptr, QStringLiteral("DESCRICAO_CLIENTE"),
                  {}, arial(7, true));
        addAggregateRow(client.footer(5.6), cols, p + QStringLiteral("Cliente"), p + QStringLiteral("_LblTotalCliente"),
                        QStringLiteral("Total Cliente:"), &client, arial(7, true), arial(5, true), false);
    }
    detailFields(child.detail(3.7), cols, p, currency, arial(5));

    // The query's own period totals; the bonus cell under the discount where the query has it.
    Band& s = child.summary(4.2);
    std::vector<Total> totals(std::begin(kReturnsPeriod), std::end(kReturnsPeriod));
    if (t.bonusCell)
        totals.push_back({"desconto", "BONIFICACAO", "#,0.00;-#,0.00"});
    addTotalsRow(s, sales, 0.6, p + QStringLiteral("Total"), p + QStringLiteral("_LblTotal"),
                 QStringLiteral("Total Devoluções/Bonificações:"), totals, nullptr, arial(5, true));
}

void StatementLayouts::Impl::buildResumo()
{
    const auto id = StatementLayoutId::ResultadoVendaResumo;
    Report& r = make(id, 2, "Q_RelatorioSomenteResumo", 113.8);
    Band& header = pageHeader(r, id, kResumoPageHeader);
    header.beforePrint = [this] { ppHeaderBandBeforePrint(StatementLayoutId::ResultadoVendaResumo); };
    addRule(header, QStringLiteral("rvr_RegFiltros"), kFiltersRuleTop);
    addGridHeading(header, QStringLiteral("rvrGrade"), kResumoPageHeader - kResumoGridHeading);
    addGridDetail(r.detail(kDetailHeight), QStringLiteral("rvrGrade"));
    addGridSummary(r.summary(kDetailHeight), QStringLiteral("rvrGrade"));
    addChartsPage(r, id, *r.summaryBand(), nullptr);
    r.beforePrint = [this] { startOfPrint(StatementLayoutId::ResultadoVendaResumo); };
}

}  // namespace quira
