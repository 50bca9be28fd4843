// The analytic sales layout (PPR_ResultadoVenda): sales by billing date and agent, each date's
// returns and net line, the period totals.
#include "statement/layouts/layouts_impl.h"

namespace quira {
namespace {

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
const Total kAgentPercents[] = {
    {"vendaLiquida", "PERC_TOTAL_VENDA_LIQ_AGENTE", "0.00 %"},
    {"custoTotal", "PORCENTAGEM_CUSTO_AGENTE", "0.00 %"},
};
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
const Total kPeriodSales[] = {
    {"qtde", "QUANTIDADE_GERAL"},      {"peso", "PESO_GERAL"},
    {"pesoMedio", "PESO_MEDIO_GERAL"}, {"vendaBruta", "VENDA_BRUTA_GERAL"},
    {"comissao", "COMISSAO_GERAL"},    {"icms", "ICMS_GERAL"},
    {"pisCofins", "PIS_COFINS_GERAL"}, {"stIpi", "STIPI_GERAL"},
    {"acrescimo", "DESPESAS_ACESSORIAS_GERAL"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL"},
    {"custo", "CUSTO_GERAL"},          {"custoTotal", "CUSTO_TOTAL_GERAL"},
};
const Total kPeriodReturns[] = {
    {"qtde", "QUANTIDADE_GERAL_D"},      {"peso", "PESO_GERAL_D"},
    {"pesoMedio", "PESO_MEDIO_D"},       {"vendaBruta", "VENDA_BRUTA_GERAL_D"},
    {"comissao", "COMISSAO_GERAL_D"},    {"icms", "ICMS_GERAL_D"},
    {"pisCofins", "PIS_COFINS_GERAL_D"}, {"stIpi", "STIPI_GERAL_D"},
    {"acrescimo", "DESPESAS_ACESSORIAS_GERAL_D"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL_D"},
    {"custoTotal", "CUSTO_TOTAL_GERAL_D"},
};
const Total kPeriodNet[] = {
    {"qtde", "QUANTIDADE_GERAL_L"},      {"peso", "PESO_GERAL_L"},
    {"pesoMedio", "PESO_MEDIO_L"},       {"vendaBruta", "VENDA_BRUTA_GERAL_L"},
    {"comissao", "COMISSAO_GERAL_L"},    {"icms", "ICMS_GERAL_L"},
    {"pisCofins", "PIS_COFINS_GERAL_L"}, {"stIpi", "STIPI_GERAL_L"},
    {"acrescimo", "DESPESAS_ACESSORIAS_GERAL_L"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL_L"},
    {"custoTotal", "CUSTO_TOTAL_GERAL_L"},
};

}  // namespace

void StatementLayouts::Impl::buildResultadoVenda()
{
    const auto id = StatementLayoutId::ResultadoVenda;
    Report& r = make(id, 2, "Q_Relatorio");
    Band& header = pageHeader(r, id, 50.3);
    header.beforePrint = [this] { ppHeaderBandBeforePrint(StatementLayoutId::ResultadoVenda); };
    const std::vector<Column> sales = salesColumnsOf(SalesSet::Analitico);

    Group& date = r.addGroup(QStringLiteral("rv_GrupoData"), QStringLiteral("DATA_FATURAMENTO"));
    date.reprintHeader = true;
    {
        Band& h = date.header(7.9);
        addBar(h, QStringLiteral("rv_Data"), 0.6, 6.4, kSilver);
        h.addLabel(QStringLiteral("rv_LblData"), {2.0, 2.1, 30, 3.6}, QStringLiteral("Data Faturamento:"), arial(8, true));
        h.addText(QStringLiteral("rv_TxtData"), {32.0, 2.1, 30, 3.6}, nullptr, QStringLiteral("DATA_FATURAMENTO"), kDate,
                  arial(8, true));
    }
    Group& agent = r.addGroup(QStringLiteral("rv_GrupoAgente"), QStringLiteral("CODIGO_REPRESENTANTE"));
    agent.reprintHeader = true;
    {
        Band& h = agent.header(16.4);
        addBar(h, QStringLiteral("rv_Agente"), 0.5, 5.0, kLightGrey);
        const Font bold8 = arial(8, true);
        h.addLabel(QStringLiteral("rv_LblAgente"), {2.0, 1.2, 12, 3.6}, QStringLiteral("Agente:"), bold8);
        h.addText(QStringLiteral("rv_TxtCodigoAgente"), {14.0, 1.2, 12, 3.6}, nullptr,
                  QStringLiteral("CODIGO_REPRESENTANTE"), kSixDigits, bold8, Qt::AlignHCenter);
        h.addLabel(QStringLiteral("rv_LblAgenteTraco"), {26.2, 1.2, 2.5, 3.6}, QStringLiteral("-"), bold8,
                   Qt::AlignHCenter);
        h.addText(QStringLiteral("rv_TxtNomeAgente"), {29.0, 1.2, 150, 3.6}, nullptr,
                  QStringLiteral("NOME_REPRESENTANTE"), {}, bold8);
        addHeadings(h, sales, 6.4, QStringLiteral("rvVen"), kCurrencyRvVen);

        Band& f = agent.footer(9.5);
        addTotalsRow(f, sales, 1.3, QStringLiteral("rvAgente"), QStringLiteral("rv_LblTotalAgente"),
                     QStringLiteral("Total Agente:"), kAgentTotals, nullptr, arial(5, true));
        addTotalsRow(f, sales, 4.9, QStringLiteral("rvAgentePerc"), {}, QString(), kAgentPercents, nullptr,
                     arial(5, true));
    }
    addDetailFields(r.detail(3.7), sales, QStringLiteral("rvVen"), kCurrencyRvVen, arial(5));

    // Billing-date footer: the date's totals, its returns and its net line.
    Band& footer = date.footer(13.6);
    footer.stretch = true;
    footer.beforePrint = [this] { ppGroupFooterBand2BeforePrint(); };
    addTotalsRow(footer, sales, 1.3, QStringLiteral("rvData"), QStringLiteral("rv_LblTotalData"),
                 QStringLiteral("Total Data:"), kDateTotals, nullptr, arial(5, true));
    report::SubReport& sub = footer.addSubReport(QStringLiteral("rv_Devolucoes"), {0, 6.9, kPageWidth, 1.0});
    buildReturnsChildAnalitico(r, sub.child());
    addNetRegion(footer, sub, sales, QStringLiteral("rv"), kNetAnalitico);

    // Period totals: sales of Q_Relatorio, returns and net of Q_Total.
    Band& summary = r.summary(38.4);
    summary.beforePrint = [this] { ppSummaryBand1BeforePrint(); };
    addRule(summary, QStringLiteral("rv_RegResumo"), 0.6);
    Pipeline* total = &r.pipelineByName(QStringLiteral("Q_Total"));
    addTotalsRow(summary, sales, 2.0, QStringLiteral("rvTotVen"), QStringLiteral("rv_LblTotalVendas"),
                 QStringLiteral("Total Vendas Período:"), kPeriodSales, nullptr, arial(5));
    addTotalsRow(summary, sales, 7.0, QStringLiteral("rvTotDev"), QStringLiteral("rv_LblTotalDev"),
                 QStringLiteral("Total Dev./Bonificações Período:"), kPeriodReturns, total, arial(5));
    addTotalsRow(summary, sales, 12.0, QStringLiteral("rvTotLiq"), QStringLiteral("rv_LblTotalLiq"),
                 QStringLiteral("Total Líquido Período:"), kPeriodNet, total, arial(5));

    r.beforePrint = [this] { startOfPrint(StatementLayoutId::ResultadoVenda); };
}

void StatementLayouts::Impl::buildReturnsChildAnalitico(Report& r, report::ChildReport& child)
{
    // The rows of the billing date whose footer prints the child report.
    child.setPipeline(&r.addPipeline(QStringLiteral("Q_DevolucoesDaData"), &returnsOfDate));
    const std::vector<Column> cols = returnsColumnsOf(ReturnsSet::ChildAnalitico);
    addReturnsTitle(child.title(4.8), QStringLiteral("rvDev"), 0.4);

    Group& type = child.addGroup(QStringLiteral("rv_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
    type.reprintHeader = true;  // headings again where a date's returns go on to a new page
    {
        Band& h = type.header(16.1);
        const double bottom = addHeadings(h, cols, 0.5, QStringLiteral("rvDev"), kCurrencyRvDev);
        addFieldBar(h, QStringLiteral("rvDev_Tipo"), bottom + 1.3, 5.0, {}, 0, QStringLiteral("DESCRICAO_TIPO"),
                    arial(7, true), arial(7, true));
        Band& f = type.footer(7.1);
        f.beforePrint = [this] { typeCaption(QStringLiteral("rv_TipoCaption"), q.Q_Devolucoes); };
        addAggregateRow(f, cols, QStringLiteral("rvDevTipo"), QStringLiteral("rv_TipoCaption"),
                        QStringLiteral("Total Tipo Devolução:"), &type, arial(6, true), arial(6, true), true);
    }
    Group& reason = child.addGroup(QStringLiteral("rv_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
    {
        reason.header(5.0).addText(QStringLiteral("rvDev_Motivo"), {2.0, 0.8, 150, 3.4}, nullptr,
                                   QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {}, arial(7, true));
        addAggregateRow(reason.footer(6.6), cols, QStringLiteral("rvDevMotivo"), QStringLiteral("rvDev_LblMotivo"),
                        QStringLiteral("Total Motivo Devolução:"), &reason, arial(6, true), arial(6, true), true);
    }
    const Total qtde[] = {{"qtde", "QUANTIDADE", "#,##0.00"}};
    addDetailFields(child.detail(3.7), cols, QStringLiteral("rvDev"), kCurrencyRvDev, arial(5), qtde);
    addAggregateRow(child.summary(6.4), cols, QStringLiteral("rvDevTotal"), QStringLiteral("rvDev_LblTotal"),
                    QStringLiteral("Total Devoluções/Bonificações:"), nullptr, arial(6, true), arial(6, true), true,
                    [](const Column& c) {
                        const QString key = QLatin1String(c.key);
                        if (key == QLatin1String("peso"))
                            return kThreePlain;
                        return kTwoPlain;
                    });
}

}  // namespace quira
