// The analytic sales layout (PPR_ResultadoVenda): sales by billing date and agent, each date's
// returns and net line, the period totals.
#include "statement/layouts/layouts_impl.h"

namespace quira {
namespace {

// Each entry ties a column, by its key, to the query field that holds the agent's total for it;
// the total is read ready-made, not summed here.
const Total kAgentTotals[] = {
    {"qtde", "QUANTIDADE_GERAL_AGENTE"},        {"peso", "PESO_GERAL_AGENTE"},
    {"pesoMedio", "PESO_MEDIO_GERAL_AGENTE"},   {"preco", "PRECO_GERAL_AGENTE"},
    {"prazo", "PRAZO_MEDIO_GERAL_AGENTE"},      {"vendaBruta", "VENDA_BRUTA_GERAL_AGENTE"},
    {"frete", "FRETE_GERAL_AGENTE"},            {"comissao", "COMISSAO_GERAL_AGENTE"},
    {"icms", "ICMS_GERAL_AGENTE"},              {"pisCofins", "PIS_COFINS_GERAL_AGENTE"},
    {"stIpi", "STIPI_GERAL_AGENTE"},            {"desconto", "DESCONTO_GERAL_AGENTE"},
    {"acrescimo", "DESP_ACESSORIAS_GERAL_AGENTE"}, {"vendaLiquida", "VENDA_LIQUIDA_AGENTE"},
    {"custo", "CUSTO_GERAL_AGENTE"},            {"custoTotal", "CUSTO_TOTAL_GERAL_AGENTE"},
    {"margem", "APURACAO_GERAL_AGENTE"},        {"perc", "PERC_GERAL_AGENTE"},
};
// Second row of the agent footer: two columns only, each with its own format in the third member,
// which the entries above leave at its default.
const Total kAgentPercents[] = {
    {"vendaLiquida", "PERC_TOTAL_VENDA_LIQ_AGENTE", "0.00 %"},
    {"custoTotal", "PORCENTAGEM_CUSTO_AGENTE", "0.00 %"},
};
// The same eighteen keys as kAgentTotals, but the names are not the agent names with another
// suffix: vendaLiquida is VENDA_LIQUIDA_AGENTE there and TOTAL_VENDA_LIQUIDA_DATA here.
const Total kDateTotals[] = {
    {"qtde", "QUANTIDADE_GERAL_DATA"},        {"peso", "PESO_GERAL_DATA"},
    {"pesoMedio", "PESO_MEDIO_GERAL_DATA"},   {"preco", "PRECO_GERAL_DATA"},
    {"prazo", "PRAZO_MEDIO_GERAL_DATA"},      {"vendaBruta", "VENDA_BRUTA_GERAL_DATA"},
    {"frete", "FRETE_GERAL_DATA"},            {"comissao", "COMISSAO_GERAL_DATA"},
    {"icms", "ICMS_GERAL_DATA"},              {"pisCofins", "PIS_COFINS_GERAL_DATA"},
    {"stIpi", "STIPI_GERAL_DATA"},            {"desconto", "DESCONTO_GERAL_DATA"},
    {"acrescimo", "DESP_ACESSORIAS_GERAL_DATA"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_DATA"},
    {"custo", "CUSTO_GERAL_DATA"},            {"custoTotal", "CUSTO_TOTAL_GERAL_DATA"},
    {"margem", "APURACAO_GERAL_DATA"},        {"perc", "PERC_GERAL_DATA"},
};
// Leaves out preco, prazo, frete, desconto, margem and perc, which the agent and date rows have,
// so the period rows give no total for those columns.
const Total kPeriodSales[] = {
    {"qtde", "QUANTIDADE_GERAL"},      {"peso", "PESO_GERAL"},
    {"pesoMedio", "PESO_MEDIO_GERAL"}, {"vendaBruta", "VENDA_BRUTA_GERAL"},
    {"comissao", "COMISSAO_GERAL"},    {"icms", "ICMS_GERAL"},
    {"pisCofins", "PIS_COFINS_GERAL"}, {"stIpi", "STIPI_GERAL"},
    {"acrescimo", "DESPESAS_ACESSORIAS_GERAL"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL"},
    {"custo", "CUSTO_GERAL"},          {"custoTotal", "CUSTO_TOTAL_GERAL"},
};
// Read from Q_Total instead of the main query. Unlike the sales row it has no entry for custo,
// only for custoTotal.
const Total kPeriodReturns[] = {
    {"qtde", "QUANTIDADE_GERAL_D"},      {"peso", "PESO_GERAL_D"},
    {"pesoMedio", "PESO_MEDIO_D"},       {"vendaBruta", "VENDA_BRUTA_GERAL_D"},
    {"comissao", "COMISSAO_GERAL_D"},    {"icms", "ICMS_GERAL_D"},
    {"pisCofins", "PIS_COFINS_GERAL_D"}, {"stIpi", "STIPI_GERAL_D"},
    {"acrescimo", "DESPESAS_ACESSORIAS_GERAL_D"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL_D"},
    {"custoTotal", "CUSTO_TOTAL_GERAL_D"},
};
// The same eleven keys as kPeriodReturns, also out of Q_Total: the period's net figures come from
// the query and do not go through netLine.
const Total kPeriodNet[] = {
    {"qtde", "QUANTIDADE_GERAL_L"},      {"peso", "PESO_GERAL_L"},
    {"pesoMedio", "PESO_MEDIO_L"},       {"vendaBruta", "VENDA_BRUTA_GERAL_L"},
    {"comissao", "COMISSAO_GERAL_L"},    {"icms", "ICMS_GERAL_L"},
    {"pisCofins", "PIS_COFINS_GERAL_L"}, {"stIpi", "STIPI_GERAL_L"},
    {"acrescimo", "DESPESAS_ACESSORIAS_GERAL_L"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL_L"},
    {"custoTotal", "CUSTO_TOTAL_GERAL_L"},
};

// Band heights (mm) of the analytic layout and of its returns child report, and where the
// pieces of its bands start.
struct AnaliticoBands {
    double pageHeader = 50.3;
    // dateFooter is the sum of its lower pieces: returns at 6.9, 1.0 high, a gap of 0.5 and a net
    // region of 5.2 end at 13.6. Change one of them and this height has to follow.
    double dateHeader = 7.9, dateFooter = 13.6;
    double agentHeader = 16.4, agentFooter = 9.5;
    double detail = 3.7;
    double summary = 38.4;
    double agentHeadingsTop = 6.4;
    double totalsTop = 1.3, percentsTop = 4.9;   // agent and date footers
    double returnsTop = 6.9;                     // the date's returns in its footer
    double periodSalesTop = 2.0, periodReturnsTop = 7.0, periodNetTop = 12.0;
    // The returns child report.
    double returnsTitle = 4.8, typeHeader = 16.1, typeFooter = 7.1, reasonHeader = 5.0, reasonFooter = 6.6,
           returnsSummary = 6.4;
};
constexpr AnaliticoBands kBands;

}  // namespace

// Builds the bands and leaves the changing parts to handlers that run at print time. make comes
// first, because the pipelines and the report it sets up are used further down; the net region
// comes after the returns sub-report, from whose position it takes its own.
void StatementLayouts::Impl::buildResultadoVenda()
{
    const auto id = StatementLayoutId::ResultadoVenda;
    // The 2 does not ask for two passes: make keeps one pass and uses the number only to allow
    // printing to file.
    Report& r = make(id, 2, "Q_Relatorio");
    Band& header = pageHeader(r, id, kBands.pageHeader);
    header.beforePrint = [this] { ppHeaderBandBeforePrint(StatementLayoutId::ResultadoVenda); };
    // One column list serves the headings, the detail, every totals row and the net region, which
    // keeps the figures of all bands under the same headings.
    const std::vector<Column> sales = salesColumnsOf(SalesSet::Analitico);

    Group& date = r.addGroup(QStringLiteral("rv_GrupoData"), QStringLiteral("DATA_FATURAMENTO"));
    date.reprintHeader = true;
    {
        Band& h = date.header(kBands.dateHeader);
        addBar(h, QStringLiteral("rv_Data"), 0.6, 6.4, kSilver);
        h.addLabel(QStringLiteral("rv_LblData"), {2.0, 2.1, 30, 3.6}, QStringLiteral("Data Faturamento:"), arial(8, true));
        h.addText(QStringLiteral("rv_TxtData"), {32.0, 2.1, 30, 3.6}, nullptr, QStringLiteral("DATA_FATURAMENTO"), kDate,
                  arial(8, true));
    }
    Group& agent = r.addGroup(QStringLiteral("rv_GrupoAgente"), QStringLiteral("CODIGO_REPRESENTANTE"));
    // The column headings sit in this header; without the repeat, an agent's rows on a new page
    // would stand without them.
    agent.reprintHeader = true;
    {
        Band& h = agent.header(kBands.agentHeader);
        addBar(h, QStringLiteral("rv_Agente"), 0.5, 5.0, kLightGrey);
        const Font bold8 = arial(8, true);
        h.addLabel(QStringLiteral("rv_LblAgente"), {2.0, 1.2, 12, 3.6}, QStringLiteral("Agente:"), bold8);
        h.addText(QStringLiteral("rv_TxtCodigoAgente"), {14.0, 1.2, 12, 3.6}, nullptr,
                  QStringLiteral("CODIGO_REPRESENTANTE"), kSixDigits, bold8, Qt::AlignHCenter);
        h.addLabel(QStringLiteral("rv_LblAgenteTraco"), {26.2, 1.2, 2.5, 3.6}, QStringLiteral("-"), bold8,
                   Qt::AlignHCenter);
        h.addText(QStringLiteral("rv_TxtNomeAgente"), {29.0, 1.2, 150, 3.6}, nullptr,
                  QStringLiteral("NOME_REPRESENTANTE"), {}, bold8);
        // Goes through the member wrapper, not addHeadings, so that the currency heading is
        // recorded in currencyHeadings as well.
        headings(h, sales, kBands.agentHeadingsTop, QStringLiteral("rvVen"), kCurrencyRvVen);

        Band& f = agent.footer(kBands.agentFooter);
        addTotalsRow(f, sales, kBands.totalsTop, QStringLiteral("rvAgente"), QStringLiteral("rv_LblTotalAgente"),
                     QStringLiteral("Total Agente:"), kAgentTotals, nullptr, arial(5, true));
        addTotalsRow(f, sales, kBands.percentsTop, QStringLiteral("rvAgentePerc"), {}, QString(), kAgentPercents, nullptr,
                     arial(5, true));
    }
    detailFields(r.detail(kBands.detail), sales, QStringLiteral("rvVen"), kCurrencyRvVen, arial(5));

    // Billing-date footer: the date's totals, its returns and its net line.
    Band& footer = date.footer(kBands.dateFooter);
    // The number of returns differs by date, so the footer has to grow with the child report.
    footer.stretch = true;
    footer.beforePrint = [this] { ppGroupFooterBand2BeforePrint(); };
    addTotalsRow(footer, sales, kBands.totalsTop, QStringLiteral("rvData"), QStringLiteral("rv_LblTotalData"),
                 QStringLiteral("Total Data:"), kDateTotals, nullptr, arial(5, true));
    report::SubReport& sub = footer.addSubReport(QStringLiteral("rv_Devolucoes"), {0, kBands.returnsTop, kPageWidth, 1.0});
    buildReturnsChildAnalitico(r, sub.child());
    // The region starts 0.5 under the sub-report, at 8.4, and moves down with it; its variables go
    // into the layout's netLine handles, for the code that sets their values.
    addNetRegion(footer, sub, sales, QStringLiteral("rv"), kNetAnalitico, handlesOf(id).netLine);

    // Period totals: sales of Q_Relatorio, returns and net of Q_Total.
    Band& summary = r.summary(kBands.summary);
    summary.beforePrint = [this] { ppSummaryBand1BeforePrint(); };
    addRule(summary, QStringLiteral("rv_RegResumo"), 0.6);
    // Looked up by name among the pipelines make added; passed to the returns and net rows, while
    // nullptr leaves the sales row on the report's main query.
    Pipeline* total = &r.pipelineByName(QStringLiteral("Q_Total"));
    addTotalsRow(summary, sales, kBands.periodSalesTop, QStringLiteral("rvTotVen"), QStringLiteral("rv_LblTotalVendas"),
                 QStringLiteral("Total Vendas Período:"), kPeriodSales, nullptr, arial(5));
    addTotalsRow(summary, sales, kBands.periodReturnsTop, QStringLiteral("rvTotDev"), QStringLiteral("rv_LblTotalDev"),
                 QStringLiteral("Total Dev./Bonificações Período:"), kPeriodReturns, total, arial(5));
    addTotalsRow(summary, sales, kBands.periodNetTop, QStringLiteral("rvTotLiq"), QStringLiteral("rv_LblTotalLiq"),
                 QStringLiteral("Total Líquido Período:"), kPeriodNet, total, arial(5));

    r.beforePrint = [this] { startOfPrint(StatementLayoutId::ResultadoVenda); };
}

// Fills the child report in a date's footer: returns by type and, within it, by reason, with
// totals at both levels and for the whole date. One column list runs through its headings, detail
// and totals.
void StatementLayouts::Impl::buildReturnsChildAnalitico(Report& r, report::ChildReport& child)
{
    // The rows of the billing date whose footer prints the child report.
    child.setPipeline(&r.addPipeline(QStringLiteral("Q_DevolucoesDaData"), &returnsOfDate));
    const std::vector<Column> cols = returnsColumnsOf(ReturnsSet::ChildAnalitico);
    addReturnsTitle(child.title(kBands.returnsTitle), QStringLiteral("rvDev"), 0.4);

    Group& type = child.addGroup(QStringLiteral("rv_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
    type.reprintHeader = true;  // headings again where a date's returns go on to a new page
    {
        Band& h = type.header(kBands.typeHeader);
        // The bar hangs from the bottom that headings reports; the 16.1 of the band holds it while
        // that bottom is at 9.8 or less (9.8 + 1.3 + 5.0).
        const double bottom = headings(h, cols, 0.5, QStringLiteral("rvDev"), kCurrencyRvDev).bottom;
        addFieldBar(h, QStringLiteral("rvDev_Tipo"), bottom + 1.3, 5.0, {}, 0, QStringLiteral("DESCRICAO_TIPO"),
                    arial(7, true), arial(7, true));
        Band& f = type.footer(kBands.typeFooter);
        Label& caption = addAggregateRow(f, cols, QStringLiteral("rvDevTipo"), QStringLiteral("rv_TipoCaption"),
                                         QStringLiteral("Total Tipo Devolução:"), &type, arial(6, true),
                                         arial(6, true), true);
        // caption refers to the label in the report, not to a local object, so the handler may use
        // it after this function has returned.
        f.beforePrint = [this, &caption] { typeCaption(caption, q.Q_Devolucoes); };
    }
    Group& reason = child.addGroup(QStringLiteral("rv_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
    // Keeps the group reachable for code outside this builder.
    handlesOf(StatementLayoutId::ResultadoVenda).reasonGroup = &reason;
    {
        reason.header(kBands.reasonHeader).addText(QStringLiteral("rvDev_Motivo"), {2.0, 0.8, 150, 3.4}, nullptr,
                                   QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {}, arial(7, true));
        // The group passed is the span of the total: the reason here, the type above, and nullptr
        // in the summary for all of the child's rows.
        addAggregateRow(reason.footer(kBands.reasonFooter), cols, QStringLiteral("rvDevMotivo"), QStringLiteral("rvDev_LblMotivo"),
                        QStringLiteral("Total Motivo Devolução:"), &reason, arial(6, true), arial(6, true), true);
    }
    const Total qtde[] = {{"qtde", "QUANTIDADE", "#,##0.00"}};
    detailFields(child.detail(kBands.detail), cols, QStringLiteral("rvDev"), kCurrencyRvDev, arial(5), qtde);
    addAggregateRow(child.summary(kBands.returnsSummary), cols, QStringLiteral("rvDevTotal"), QStringLiteral("rvDev_LblTotal"),
                    QStringLiteral("Total Devoluções/Bonificações:"), nullptr, arial(6, true), arial(6, true), true,
                    [](const Column& c) {
                        const QString key = QLatin1String(c.key);
                        // Weight alone differs; the comparison is by text, so the key must be
                        // spelled as in the column list.
                        if (key == QLatin1String("peso"))
                            return kThreePlain;
                        return kTwoPlain;
                    });
}

}  // namespace quira
