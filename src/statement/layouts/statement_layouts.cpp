// The seven statement layouts and their handlers.
//
// Each layout is assembled from the shared pieces of layout_parts.h over the column tables of
// layout_tables.h; this file says which pieces a layout has, where, and which handler runs
// before which band. Handlers carry the window's names (PPR_ResultadoVendaBeforePrint,
// ppGroupFooterBand2BeforePrint, ...) so a reader finds the rule behind each.
//
// Generation order. The engine runs the report's before-print handler at the start of each
// pass, then each band's handler just before the band prints. The sales layouts were drawn
// for two passes, but no element prints the page count and no handler reads it, so every
// layout generates in one pass. The first pass of a generation is the start of a print: it
// clears AbriuResumos, so the summary bands open their data (Q_Total, the synthetic returns)
// once per print, and a second pass, when one is asked for, reads what the first opened and
// gives the same pages.
//
// The analytic net line filters Q_Devolucoes to the billing date of the footer being printed,
// reads the date's returns totals on its last row and moves back to the first row, so that the
// date's returns child report, which prints right after in the same footer, lists the date's
// rows from the start. DataDevolucao keeps a footer generated again for the same date from
// filtering and reading once more.
#include "statement/layouts/statement_layouts.h"

#include <QHash>
#include <QObject>
#include <array>
#include <cstring>

#include "core/language.h"
#include "data/lookups.h"
#include "db/query.h"
#include "report/query_pipeline.h"
#include "statement/layouts/band_computations.h"
#include "statement/layouts/layout_parts.h"
#include "statement/layouts/layout_tables.h"
#include "statement/options/statement_run_state.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_query_set.h"

namespace quira {

using namespace layouts;
using report::Band;
using report::Font;
using report::Group;
using report::Label;
using report::Pipeline;
using report::Report;
using report::Variable;
using report::VariableType;

namespace {

constexpr QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb kLightGrey = qRgb(0xE6, 0xE6, 0xE6);

const char* const kLayoutNames[] = {
    "PPR_ResultadoVenda",        "PPR_ResultadoVendaSintetico", "PPR_ResultadoVendaSinteticoCliente",
    "PPR_ResultadoVendaResumo",  "ppReportDevAnalitico",        "ppReportDevSintetico",
    "ppReportDevSinteticoCliente",
};

// The queries a layout's elements may read; each layout has a pipeline over each.
const char* const kPipelines[] = {
    "Q_Relatorio",           "Q_RelatorioSintetico", "Q_RelatorioSinteticoCliente",
    "Q_RelatorioSomenteResumo", "Q_ResumoFaturamento", "Q_Devolucoes",
    "Q_DevolucaoSintetico",  "Q_DevolucaoSinteticoCliente", "Q_Total",
};

// Headings whose "ICMS" reads "IVA" in Spanish; the synthetic layout's sales heading and the
// by-client layout's returns heading keep "ICMS".
const char* const kTranslatedIcms[] = {
    "rvVen_Cabicms0", "rvDev_Cabicms0", "rvsDev_Cabicms0", "rvscVen_Cabicms0",
    "devA_Cabicms0",  "devS_Cabicms0",  "devSC_Cabicms0",
};

// The value label names of one layout's header and footer.
struct LayoutNames {
    const char* prefix;
    RunLabels run;
};

const LayoutNames kNames[] = {
    {"rv", {"ppLabel127", "ppLabel906", "ppTabelaPrecoResultadoVenda"}},
    {"rvs", {"ppLabel130", "ppLabel908", "ppTabelaPrecoResultVendaSintetico"}},
    {"rvsc", {"ppLabel197", "ppLabel910", "ppTabelaPrecoVendaSinteticoCliente"}},
    {"rvr", {"ppTxtEmpresaResumo", "ppLabel911", "ppTxtTabelaPrecoResumo"}},
    {"devA", {"ppLabel540", "ppLabel905", "ppTabelaPrecoDevAnalitico"}},
    {"devS", {"ppLabel607", "ppLabel907", "ppTabelaPrecoDevSintetico"}},
    {"devSC", {"ppLabel685", "ppLabel909", "ppTabelaPrecoDevSinteticoCliente"}},
};

// The currency column of each detail line: upper and lower heading, data text.
const CurrencyNames kCurrencyDevA{"ppLabel864", "ppLabel800", "ppDBText422"};
const CurrencyNames kCurrencyRvVen{"ppLabel865", "ppLabel798", "ppDBText423"};
const CurrencyNames kCurrencyRvDev{"ppLabel866", "ppLabel799", "ppDBText424"};
const CurrencyNames kCurrencyDevS{"ppLabel867", "ppLabel804", "ppDBText427"};
const CurrencyNames kCurrencyRvsVen{"ppLabel868", "ppLabel801", "ppDBText428"};
const CurrencyNames kCurrencyRvsDev{"ppLabel869", "ppLabel802", "ppDBText432"};
const CurrencyNames kCurrencyDevSC{"ppLabel870", "ppLabel807", "ppDBText434"};
const CurrencyNames kCurrencyRvscVen{"ppLabel871", "ppLabel805", "ppDBText435"};
const CurrencyNames kCurrencyRvscDev{"ppLabel872", "ppLabel806", "ppDBText436"};

// Totals rows, one table each: column key and field.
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

const Total kSinteticoTotals[] = {
    {"qtde", "QUANTIDADE_GERAL"},      {"peso", "PESO_GERAL"},
    {"pesoMedio", "PESO_MEDIO_GERAL"}, {"preco", "PRECO_GERAL"},
    {"prazo", "PRAZO_MEDIO_GERAL"},    {"vendaBruta", "VENDA_BRUTA_GERAL"},
    {"frete", "FRETE_GERAL"},          {"comissao", "COMISSAO_GERAL"},
    {"icms", "ICMS_GERAL"},            {"pisCofins", "PIS_COFINS_GERAL"},
    {"stIpi", "STIPI_GERAL"},          {"desconto", "DESCONTO_GERAL"},
    {"acrescimo", "DESP_ACESSORIAS_GERAL"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL"},
    {"custo", "CUSTO_GERAL"},          {"custoTotal", "CUSTO_TOTAL_GERAL"},
    {"margem", "APURACAO_GERAL"},      {"perc", "PERC_APURACAO_GERAL"},
};
const Total kSinteticoClienteTotals[] = {
    {"qtde", "QUANTIDADE_GERAL"},      {"peso", "PESO_GERAL"},
    {"pesoMedio", "PESO_MEDIO_GERAL"}, {"preco", "PRECO_GERAL"},
    {"prazo", "PRAZO_MEDIO_GERAL"},    {"vendaBruta", "VENDA_BRUTA_GERAL"},
    {"frete", "FRETE_GERAL"},          {"comissao", "COMISSAO_GERAL"},
    {"icms", "ICMS_GERAL"},            {"pisCofins", "PIS_COFINS_GERAL"},
    {"stIpi", "STIPI_GERAL"},          {"desconto", "DESCONTO_GERAL"},
    {"acrescimo", "DESPESAS_ACESSORIAS_GERAL"}, {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL"},
    {"custo", "CUSTO_GERAL"},          {"custoTotal", "CUSTO_TOTAL_GERAL"},
    {"margem", "APURACAO_GERAL"},      {"perc", "PERC_LIQUIDO_GERAL"},
};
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

// The synthetic returns queries' own period totals; the bonus cell (a column the query fixes
// at 0) only where the query has it.
const Total kReturnsPeriod[] = {
    {"qtde", "QUANTIDADE_GERAL"},        {"peso", "PESO_GERAL"},
    {"pesoMedio", "PESO_MEDIO_GERAL"},   {"vendaBruta", "VENDA_BRUTA_GERAL"},
    {"frete", "FRETE_GERAL"},            {"comissao", "COMISSAO_GERAL"},
    {"icms", "ICMS_GERAL"},              {"pisCofins", "PIS_COFINS_GERAL"},
    {"stIpi", "STIPI_GERAL"},            {"acrescimo", "DESPESAS_ACESSORIAS_GERAL"},
    {"vendaLiquida", "TOTAL_VENDA_LIQUIDA_GERAL"}, {"custoTotal", "CUSTO_TOTAL_GERAL"},
};

// The net line's variables of one layout, by column.
struct NetVariables {
    const char* quantidade;
    const char* peso;
    const char* pesoMedio;
    const char* vendaBruta;
    const char* comissao;
    const char* icms;
    const char* pisCofins;
    const char* stIpi;
    const char* desconto;
    const char* acrescimo;
    const char* vendaLiquida;
    const char* custoTotal;
    const char* margem;
    const char* percMargem;      // "0.00 %", never printed
    const char* percMargemCopia; // the "%" column
    bool printsExtras;           // discount, margin and "%" print (synthetic layouts)
};

const NetVariables kNetAnalitico{
    "vQtdeLiquida", "vPesoLiquido", "vPesoMedioLiq", "vVendaBrutaLiq", "vComissaoLiquida", "vIcmsLiquido",
    "vPisCofinsLiq", "vSTIPILiq", "vBonificacao", "vDespesasAcessorias", "vVendaLiquida", "vCustoTotalLiq",
    "vMargemContrib", "vPercMargemContrib", "vPercMargemContribCopia", false};
const NetVariables kNetSintetico{
    "vQtdeSint", "vPesoSint", "vPrecoMedioSint", "vVendaBrutaSint", "vComissaoSint", "vIcmsSint",
    "vPisCofinsSint", "vSTIPISint", "vBonificacaoSint", "vDespesasAcessoriasSint", "vVendaLiqSint", "vCustoSint",
    "vMargemContribSint", "vPercMargemContribSint", "vPercMargemContribSintCopia", true};
const NetVariables kNetSinteticoCliente{
    "vQtdeSintCli", "vPesoSintCli", "vPesoMedioSintCli", "vVendaBrutaSintCli", "vComissaoSintCli", "vIcmsSintCli",
    "vPisCofinsSintCli", "vSTIPISintCli", "vBonificacaoSintCli", "vDespAcessoriasSintCli", "vVendaLiqSintCli",
    "vCustoSintCli", "vMargemContribSintCli", "vPercMargemContribSintCli", "vPercMargemContribSintCliCopia", true};

// Field names of the totals a net line subtracts.
struct NetFields {
    const char* quantidade;
    const char* peso;
    const char* vendaBruta;
    const char* comissao;
    const char* icms;
    const char* pisCofins;
    const char* stIpi;
    const char* desconto;  // nullptr: none
    const char* acrescimo;
    const char* vendaLiquida;
    const char* custoTotal;
};

const NetFields kSalesOfDate{"QUANTIDADE_GERAL_DATA", "PESO_GERAL_DATA", "VENDA_BRUTA_GERAL_DATA",
                             "COMISSAO_GERAL_DATA", "ICMS_GERAL_DATA", "PIS_COFINS_GERAL_DATA",
                             "STIPI_GERAL_DATA", "DESCONTO_GERAL", "DESP_ACESSORIAS_GERAL_DATA",
                             "TOTAL_VENDA_LIQUIDA_DATA", "CUSTO_TOTAL_GERAL_DATA"};
const NetFields kSalesSintetico{"QUANTIDADE_GERAL", "PESO_GERAL", "VENDA_BRUTA_GERAL", "COMISSAO_GERAL",
                                "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL", "DESCONTO_GERAL",
                                "DESP_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL", "CUSTO_TOTAL_GERAL"};
const NetFields kSalesSinteticoCliente{"QUANTIDADE_GERAL", "PESO_GERAL", "VENDA_BRUTA_GERAL", "COMISSAO_GERAL",
                                       "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL", "DESCONTO_GERAL",
                                       "DESPESAS_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL",
                                       "CUSTO_TOTAL_GERAL"};
const NetFields kReturnsTotals{"QUANTIDADE_GERAL", "PESO_GERAL", "VENDA_BRUTA_GERAL", "COMISSAO_GERAL",
                               "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL", nullptr,
                               "DESPESAS_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL", "CUSTO_TOTAL_GERAL"};

// The current row's totals; zeros when the query has no current row.
NetFigures readFigures(db::Query& q, const NetFields& f)
{
    NetFigures n;
    if (!q.active() || q.eof() || q.bof() || q.recNo() <= 0)
        return n;
    auto read = [&](const char* field) { return field ? q.fieldByName(QLatin1String(field)).asFloat() : 0.0; };
    n.quantidade = read(f.quantidade);
    n.peso = read(f.peso);
    n.vendaBruta = read(f.vendaBruta);
    n.comissao = read(f.comissao);
    n.icms = read(f.icms);
    n.pisCofins = read(f.pisCofins);
    n.stIpi = read(f.stIpi);
    n.desconto = read(f.desconto);
    n.acrescimo = read(f.acrescimo);
    n.vendaLiquida = read(f.vendaLiquida);
    n.custoTotal = read(f.custoTotal);
    return n;
}

QString prefixOf(StatementLayoutId id) { return QLatin1String(kNames[int(id)].prefix); }

}  // namespace

QString statementLayoutName(StatementLayoutId id) { return QLatin1String(kLayoutNames[int(id)]); }

struct StatementLayouts::Impl {
    Impl(StatementQuerySet& queries, const StatementRunState& state) : q(queries), state(state) {}

    StatementQuerySet& q;
    const StatementRunState& state;
    StatementLayoutHooks hooks;
    QString productLabel = defaultProductLabel();
    std::vector<std::unique_ptr<report::QueryPipeline>> sources;
    std::array<std::unique_ptr<Report>, 7> reports;
    QObject languageContext;

    bool AbriuResumos = false;
    QDateTime DataDevolucao;

    // ---- building ---------------------------------------------------------------------

    Report& make(StatementLayoutId id, int passes, const char* mainQuery, double userLeft = 90.0)
    {
        auto r = std::make_unique<Report>(statementLayoutName(id));
        r->page.paper = report::Paper::A4;
        r->page.orientation = report::Orientation::Landscape;
        r->page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
        r->passes = 1;  // `passes`: as drawn; one gives the same pages (see the top)
        r->allowPrintToFile = passes == 2;
        r->documentTitle = QStringLiteral("Demonstrativo de Resultado de Venda");
        for (size_t i = 0; i < std::size(kPipelines); ++i)
            r->addPipeline(QLatin1String(kPipelines[i]), sources[i].get());
        Pipeline& main = r->pipelineByName(QLatin1String(mainQuery));
        r->setPipeline(&main);
        addPageFooter(*r, prefixOf(id), &main, userLeft, productLabel);
        reports[size_t(id)] = std::move(r);
        return *reports[size_t(id)];
    }

    Band& pageHeader(Report& r, StatementLayoutId id, double height)
    {
        Band& band = r.pageHeader(height);
        addHeaderBlock(band, prefixOf(id), kNames[int(id)].run);
        return band;
    }

    // A silver title bar "Devoluções / Bonificações".
    static void addReturnsTitle(report::Container& c, const QString& prefix, double top)
    {
        report::Shape& s = c.addShape(prefix + QStringLiteral("_FaixaTitulo"), {0, top, kPageWidth, 4.0}, kSilver);
        s.penWidth = 0;
        c.addLabel(prefix + QStringLiteral("_Titulo"), {2.0, top + 0.4, 100, 3.4},
                   QStringLiteral("Devoluções / Bonificações"), arial(8, true));
    }

    // A light-grey bar with a caption and a field after it (captions may be empty).
    static void addFieldBar(report::Container& c, const QString& prefix, double top, double height,
                            const QString& caption, double captionWidth, const QString& field, const Font& font,
                            const Font& fieldFont)
    {
        addBar(c, prefix, top, height, kLightGrey);
        const double textTop = top + (height - 3.4) / 2;
        if (!caption.isEmpty())
            c.addLabel(prefix + QStringLiteral("_Cap"), {2.0, textTop, captionWidth, 3.4}, caption, font);
        c.addText(prefix + QStringLiteral("_Txt"), {2.0 + captionWidth, textTop, 200, 3.4}, nullptr, field, {},
                  fieldFont);
    }

    // The net line below a returns child report: rule, "Total Líquido:" and the variables.
    report::Region& addNetRegion(Band& band, report::Element& below, const std::vector<Column>& columns,
                                 const QString& prefix, const NetVariables& v)
    {
        report::Region& region = band.addRegion(prefix + QStringLiteral("_Liquido"),
                                                {0, below.box.bottom() + 0.5, kPageWidth, 5.2});
        region.shiftRelativeTo = &below;
        addRule(region, prefix + QStringLiteral("_RegLiquido"), 0.3);
        region.addLabel(prefix + QStringLiteral("_LblLiquido"), {10.6, 1.2, 42, 3.2}, QStringLiteral("Total Líquido:"),
                        arial(7, true));
        const Font font = arial(5, true);
        auto add = [&](const char* name, const char* key, VariableType type, const QString& format, bool visible) {
            const Column& col = columnOf(columns, key);
            Variable& var = region.addVariable(QLatin1String(name), {col.left, 1.8, col.width, 2.6}, type,
                                               format.isEmpty() ? QLatin1String(col.format) : format, font);
            var.visible = visible;
            var.shrinkToFit = true;
        };
        add(v.quantidade, "qtde", VariableType::Integer, kInteger, true);
        add(v.peso, "peso", VariableType::Float, kThree, true);
        add(v.pesoMedio, "pesoMedio", VariableType::Float, kTwo, true);
        add(v.vendaBruta, "vendaBruta", VariableType::Float, kTwo, true);
        add(v.comissao, "comissao", VariableType::Float, kThree, true);
        add(v.icms, "icms", VariableType::Float, kTwo, true);
        add(v.pisCofins, "pisCofins", VariableType::Float, kTwo, true);
        add(v.stIpi, "stIpi", VariableType::Float, kTwo, true);
        add(v.desconto, "desconto", VariableType::Float, kTwo, v.printsExtras);
        add(v.acrescimo, "acrescimo", VariableType::Float, kTwo, true);
        add(v.vendaLiquida, "vendaLiquida", VariableType::Float, kTwo, true);
        add(v.custoTotal, "custoTotal", VariableType::Float, kTwo, true);
        add(v.margem, "margem", VariableType::Float, kTwo, v.printsExtras);
        add(v.percMargem, "margem", VariableType::Float, kPercent, false);
        add(v.percMargemCopia, "perc", VariableType::Float, kTwo, v.printsExtras);
        return region;
    }

    // A returns group footer or summary: optional rule, caption and the aggregates.
    static void addAggregateRow(Band& band, const std::vector<Column>& columns, const QString& prefix,
                                const QString& captionName, const QString& caption, report::Group* reset,
                                const Font& captionFont, const Font& valueFont, bool rule,
                                const std::function<QString(const Column&)>& format = {})
    {
        const double top = rule ? 1.4 : 0.8;
        if (rule)
            addRule(band, prefix + QStringLiteral("_Reg"), 0.5);
        band.addLabel(captionName, {10.6, top, 42, 3.2}, caption, captionFont);
        addAggregates(band, columns, top + 0.5, prefix, nullptr, reset, valueFont, format);
    }

    void buildResultadoVenda()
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

    void buildReturnsChildAnalitico(Report& r, report::ChildReport& child)
    {
        child.setPipeline(&r.pipelineByName(QStringLiteral("Q_Devolucoes")));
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

    // The synthetic layouts: sales by product (optionally by client), the period's returns,
    // the net line, and (synthetic only) the summary by product line.
    void buildSintetico(bool byClient)
    {
        const auto id = byClient ? StatementLayoutId::ResultadoVendaSinteticoCliente : StatementLayoutId::ResultadoVendaSintetico;
        const QString p = prefixOf(id);
        Report& r = make(id, 2, byClient ? "Q_RelatorioSinteticoCliente" : "Q_RelatorioSintetico");
        const std::vector<Column> sales = salesColumnsOf(byClient ? SalesSet::SinteticoCliente : SalesSet::Sintetico);
        const CurrencyNames& salesCurrency = byClient ? kCurrencyRvscVen : kCurrencyRvsVen;
        const QString ven = p + QStringLiteral("Ven");

        Band& header = pageHeader(r, id, byClient ? 60.9 : 60.6);
        header.beforePrint = [this, id] { ppHeaderBandBeforePrint(id); };
        addRule(header, p + QStringLiteral("_RegFiltros"), 49.7);
        addHeadings(header, sales, 50.4, ven, salesCurrency);
        addRule(header, p + QStringLiteral("_RegCabecalho"), 60.3);

        if (byClient) {
            Group& client = r.addGroup(QStringLiteral("rvsc_GrupoCliente"), QStringLiteral("DESCRICAO_CLIENTE"));
            client.reprintHeader = true;
            addFieldBar(client.header(6.9), QStringLiteral("rvsc_Cliente"), 0.8, 5.3, QStringLiteral("Cliente:"), 13.0,
                        QStringLiteral("DESCRICAO_CLIENTE"), arial(8, true), arial(8, true));
            Band& f = client.footer(8.5);
            addTotalsRow(f, sales, 1.3, QStringLiteral("rvscCliente"), QStringLiteral("rvsc_LblTotalCliente"),
                         QStringLiteral("Total Cliente:"), kClientTotals, nullptr, arial(5, true));
            addTotalsRow(f, sales, 4.9, QStringLiteral("rvscClientePerc"), {}, QString(), kClientPercents, nullptr,
                         arial(5, true));
        }
        addDetailFields(r.detail(3.7), sales, ven, salesCurrency, arial(5));

        Band& summary = r.summary(20.0);
        summary.stretch = true;
        if (byClient)
            summary.beforePrint = [this] { ppSummaryBand4BeforePrint(); };
        else
            summary.beforePrint = [this] { ppSummaryBand3BeforePrint(); };
        addRule(summary, p + QStringLiteral("_RegResumo"), 0.4);
        addTotalsRow(summary, sales, 1.3, p + QStringLiteral("TotGeral"), p + QStringLiteral("_LblTotalGeral"),
                     QStringLiteral("Total Geral:"), byClient ? std::span<const Total>(kSinteticoClienteTotals)
                                                              : std::span<const Total>(kSinteticoTotals),
                     nullptr, arial(5, true));
        addTotalsRow(summary, sales, 5.0, p + QStringLiteral("TotPerc"), {}, QString(), kPeriodPercents, nullptr,
                     arial(5, true));

        report::SubReport& sub = summary.addSubReport(p + QStringLiteral("_Devolucoes"), {0, 12.7, kPageWidth, 1.0});
        buildReturnsChildSintetico(r, sub.child(), byClient, sales);
        report::Region& net = addNetRegion(summary, sub, sales, p, byClient ? kNetSinteticoCliente : kNetSintetico);

        if (!byClient) {
            report::SubReport& lines = summary.addSubReport(QStringLiteral("rvs_ResumoLinhas"),
                                                            {0, net.box.bottom() + 2.0, kPageWidth, 1.0});
            lines.shiftRelativeTo = &net;
            lines.keepTogether = true;
            report::ChildReport& child = lines.child();
            child.setPipeline(&r.pipelineByName(QStringLiteral("Q_ResumoFaturamento")));
            // The grid's own headings go with it onto every page it continues on: they sit in
            // the header of a group on a period total that every row carries, which never breaks.
            Group& grid = child.addGroup(QStringLiteral("rvs_GrupoGrade"), QStringLiteral("TOTAL_MEDIO_BRUTO_GERAL"));
            grid.reprintHeader = true;
            addGridHeading(grid.header(14.0), QStringLiteral("rvsGrade"), 1.5);
            addGridDetail(child.detail(3.7), QStringLiteral("rvsGrade"));
            addGridSummary(child.summary(3.7), QStringLiteral("rvsGrade"));
        }

        r.beforePrint = [this, id] { startOfPrint(id); };
    }

    void buildReturnsChildSintetico(Report& r, report::ChildReport& child, bool byClient,
                                    const std::vector<Column>& sales)
    {
        const QString p = byClient ? QStringLiteral("rvscDev") : QStringLiteral("rvsDev");
        db::Query& query = byClient ? q.Q_DevolucaoSinteticoCliente : q.Q_DevolucaoSintetico;
        child.setPipeline(&r.pipelineByName(byClient ? QStringLiteral("Q_DevolucaoSinteticoCliente")
                                                     : QStringLiteral("Q_DevolucaoSintetico")));
        const std::vector<Column> cols =
            returnsColumnsOf(byClient ? ReturnsSet::ChildSinteticoCliente : ReturnsSet::ChildSintetico);
        const CurrencyNames& currency = byClient ? kCurrencyRvscDev : kCurrencyRvsDev;

        Band& title = child.title(byClient ? 18.5 : 15.1);
        addReturnsTitle(title, p, 0.4);
        addHeadings(title, cols, byClient ? 7.6 : 5.4, p, currency);

        Group& type = child.addGroup(p + QStringLiteral("_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
        type.reprintHeader = true;
        addFieldBar(type.header(6.4), p + QStringLiteral("_Tipo"), 0.7, 5.0, {}, 0, QStringLiteral("DESCRICAO_TIPO"),
                    arial(7, true), arial(7, true));
        const QString typeCaptionName = p + QStringLiteral("_TipoCaption");
        Band& typeFooter = type.footer(7.4);
        typeFooter.beforePrint = [this, typeCaptionName, &query] { typeCaption(typeCaptionName, query); };
        addAggregateRow(typeFooter, cols, p + QStringLiteral("Tipo"), typeCaptionName,
                        QStringLiteral("Total Tipo Devolução:"), &type, arial(7, true), arial(5, true), true);

        Group& reason = child.addGroup(p + QStringLiteral("_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
        reason.keepTogether = true;
        reason.header(5.3).addText(p + QStringLiteral("_Motivo"), {2.0, 0.9, 150, 3.6}, nullptr,
                                   QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {}, arial(byClient ? 8 : 7, true));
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
        addDetailFields(child.detail(3.7), cols, p, currency, arial(5));

        // The query's own period totals; the bonus cell under the discount where the query has it.
        Band& s = child.summary(4.2);
        std::vector<Total> totals(std::begin(kReturnsPeriod), std::end(kReturnsPeriod));
        if (!byClient)
            totals.push_back({"desconto", "BONIFICACAO", "#,0.00;-#,0.00"});
        addTotalsRow(s, sales, 0.6, p + QStringLiteral("Total"), p + QStringLiteral("_LblTotal"),
                     QStringLiteral("Total Devoluções/Bonificações:"), totals, nullptr, arial(5, true));
    }

    void buildResumo()
    {
        const auto id = StatementLayoutId::ResultadoVendaResumo;
        Report& r = make(id, 2, "Q_RelatorioSomenteResumo", 113.8);
        Band& header = pageHeader(r, id, 69.9);
        header.beforePrint = [this] { ppHeaderBandBeforePrint(StatementLayoutId::ResultadoVendaResumo); };
        addRule(header, QStringLiteral("rvr_RegFiltros"), 49.7);
        addGridHeading(header, QStringLiteral("rvrGrade"), 69.9 - 12.5);
        addGridDetail(r.detail(3.7), QStringLiteral("rvrGrade"));
        addGridSummary(r.summary(3.7), QStringLiteral("rvrGrade"));
        r.beforePrint = [this] { startOfPrint(StatementLayoutId::ResultadoVendaResumo); };
    }

    // The returns layouts: no net line, group aggregates and a summary.
    void buildDevAnalitico()
    {
        const auto id = StatementLayoutId::DevAnalitico;
        Report& r = make(id, 1, "Q_Devolucoes");
        Band& header = pageHeader(r, id, 55.0);
        header.addLabel(QStringLiteral("devA_Titulo2"), {0, 50.5, 100, 3.8}, QStringLiteral("Devoluções / Bonificações"),
                        arial(8, true));
        const std::vector<Column> cols = returnsColumnsOf(ReturnsSet::DevAnalitico);

        // Rows come by billing date first; a group without bands on the date closes the type
        // and reason groups whenever the date changes, without printing the date.
        r.addGroup(QStringLiteral("devA_GrupoData"), QStringLiteral("DATA_FATURAMENTO"));
        Group& type = r.addGroup(QStringLiteral("devA_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
        type.reprintHeader = true;  // the headings live in this header
        {
            Band& h = type.header(16.1);
            static const char* const small[] = {"pisCofins", "stIpi", "acrescimo", nullptr};
            HeadingStyle style;
            style.font = arial(7, true);
            style.rowHeight = 3.0;
            style.smallKeys = small;
            const double bottom = addHeadings(h, cols, 0.4, QStringLiteral("devA"), kCurrencyDevA, style);
            addFieldBar(h, QStringLiteral("devA_Tipo"), bottom + 0.5, 5.0, {}, 0, QStringLiteral("DESCRICAO_TIPO"),
                        arial(7, true), arial(7, true));
            Band& f = type.footer(6.6);
            f.beforePrint = [this] { typeCaption(QStringLiteral("devA_TipoCaption"), q.Q_Devolucoes); };
            addAggregateRow(f, cols, QStringLiteral("devATipo"), QStringLiteral("devA_TipoCaption"),
                            QStringLiteral("Total Tipo Devolução"), &type, arial(7, true), arial(5, true), true);
        }
        Group& reason = r.addGroup(QStringLiteral("devA_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
        reason.keepTogether = true;
        reason.header(5.0).addText(QStringLiteral("devA_Motivo"), {2.0, 0.8, 150, 3.4}, nullptr,
                                   QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {}, arial(7, true));
        addAggregateRow(reason.footer(6.9), cols, QStringLiteral("devAMotivo"), QStringLiteral("devA_LblMotivo"),
                        QStringLiteral("Total Motivo Devolução"), &reason, arial(7, true), arial(5, true), true);
        addDetailFields(r.detail(3.7), cols, QStringLiteral("devA"), kCurrencyDevA, arial(5));
        addAggregateRow(r.summary(6.4), cols, QStringLiteral("devATotal"), QStringLiteral("devA_LblTotal"),
                        QStringLiteral("Total Devoluções/Bonificações"), nullptr, arial(7, true), arial(5, true), true,
                        [](const Column& c) {
                            const QString key = QLatin1String(c.key);
                            if (key == QLatin1String("qtde"))
                                return kInteger;
                            if (key == QLatin1String("peso"))
                                return kThreePlain;
                            return kTwoPlain;
                        });
        r.beforePrint = [this] { startOfPrint(StatementLayoutId::DevAnalitico); };
    }

    void buildDevSintetico(bool byClient)
    {
        const auto id = byClient ? StatementLayoutId::DevSinteticoCliente : StatementLayoutId::DevSintetico;
        const QString p = prefixOf(id);
        Report& r = make(id, 1, byClient ? "Q_DevolucaoSinteticoCliente" : "Q_DevolucaoSintetico");
        db::Query& query = byClient ? q.Q_DevolucaoSinteticoCliente : q.Q_DevolucaoSintetico;
        const std::vector<Column> cols = returnsColumnsOf(byClient ? ReturnsSet::DevSinteticoCliente : ReturnsSet::DevSintetico);
        const CurrencyNames& currency = byClient ? kCurrencyDevSC : kCurrencyDevS;

        Band& header = pageHeader(r, id, byClient ? 65.4 : 65.1);
        header.addLabel(p + QStringLiteral("_Titulo2"), {0, 50.3, 100, 3.8}, QStringLiteral("Devoluções / Bonificações"),
                        arial(8, true));
        addHeadings(header, cols, 54.6, p, currency);

        Group& type = r.addGroup(p + QStringLiteral("_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
        type.reprintHeader = true;
        addFieldBar(type.header(6.4), p + QStringLiteral("_Tipo"), 0.7, 5.0, {}, 0, QStringLiteral("DESCRICAO_TIPO"),
                    arial(byClient ? 8 : 7, true), arial(byClient ? 8 : 7, true));
        const QString typeCaptionName = p + QStringLiteral("_TipoCaption");
        Band& typeFooter = type.footer(byClient ? 6.9 : 6.4);
        typeFooter.beforePrint = [this, typeCaptionName, &query] { typeCaption(typeCaptionName, query); };
        addAggregateRow(typeFooter, cols, p + QStringLiteral("Tipo"), typeCaptionName,
                        QStringLiteral("Total Tipo Devolução"), &type, arial(7, true), arial(5, true), true);

        Group& reason = r.addGroup(p + QStringLiteral("_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
        reason.keepTogether = true;
        reason.header(byClient ? 5.0 : 6.4).addText(p + QStringLiteral("_Motivo"), {2.0, 1.0, 150, 3.6}, nullptr,
                                                    QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {}, arial(byClient ? 8 : 7, true));
        addAggregateRow(reason.footer(byClient ? 6.9 : 5.8), cols, p + QStringLiteral("Motivo"),
                        p + QStringLiteral("_LblMotivo"), QStringLiteral("Total Motivo Devolução"), &reason,
                        arial(7, true), arial(5, true), false);

        if (byClient) {
            Group& client = r.addGroup(p + QStringLiteral("_GrupoCliente"), QStringLiteral("DESCRICAO_CLIENTE"));
            Band& h = client.header(5.0);
            h.addLabel(p + QStringLiteral("_LblCliente"), {2.0, 0.6, 13, 3.6}, QStringLiteral("Cliente:"), arial(8, true));
            h.addText(p + QStringLiteral("_Cliente"), {15.0, 0.8, 150, 3.4}, nullptr, QStringLiteral("DESCRICAO_CLIENTE"),
                      {}, arial(7, true));
            addRule(h, p + QStringLiteral("_RegCliente"), 4.5);
            addAggregateRow(client.footer(6.4), cols, p + QStringLiteral("Cliente"), p + QStringLiteral("_LblTotalCliente"),
                            QStringLiteral("Total Cliente"), &client, arial(7, true), arial(5, true), true);
        }
        addDetailFields(r.detail(3.7), cols, p, currency, arial(5));

        Band& s = r.summary(4.2);
        s.addLabel(p + QStringLiteral("_LblTotal"), {10.6, 0.6, 42, 3.2}, QStringLiteral("Total Devoluções/Bonificações"),
                   arial(7, true));
        addTotalsRow(s, cols, 0.6, p + QStringLiteral("Total"), {}, QString(), kReturnsPeriod, nullptr, arial(5));
        if (!byClient)
            s.addText(p + QStringLiteral("Total_BONIFICACAO"), {205.6, 1.2, 10.1, 2.6}, nullptr,
                      QStringLiteral("BONIFICACAO"), kTwo, arial(5), Qt::AlignRight)
                .shrinkToFit = true;
        r.beforePrint = [this, id] { startOfPrint(id); };
    }

    // ---- handlers -----------------------------------------------------------------------

    Report& report(StatementLayoutId id) { return *reports[size_t(id)]; }

    void opened(const char* name)
    {
        if (hooks.queryOpened)
            hooks.queryOpened(QLatin1String(name));
    }

    // Start of print, one family for the seven layouts (PPR_ResultadoVendaBeforePrint,
    // ppReportDevAnaliticoBeforePrint, ...). The engine runs it at each pass; the first pass
    // starts the print.
    void startOfPrint(StatementLayoutId id)
    {
        Report& r = report(id);
        const QString p = prefixOf(id);
        if (r.currentPass() <= 1)
            AbriuResumos = false;

        // The logo, tried once for the life of the layouts.
        report::Image& logo = element<report::Image>(p + QStringLiteral("_Logo"));
        if (logo.visible && logo.tag.toInt() == 0) {
            logo.tag = 1;
            try {
                const std::optional<QImage> image = hooks.logo ? hooks.logo() : LogotipoEmpresa();
                if (image && !image->isNull())
                    logo.picture = *image;
            } catch (...) {
                // A missing or unreadable logo leaves the page without one.
            }
        }

        const StatementOptions& o = state.options;
        element<Label>(p + QStringLiteral("_Matriz")).caption = matrixCaption(o);
        const CurrencyCaption currency = currencyCaption(o, currencySign(headerCurrency(o)));
        element<Label>(p + QStringLiteral("_CapMoeda")).caption = currency.caption;
        element<Label>(p + QStringLiteral("_Moeda")).caption = currency.value;
        applyLanguage();

        switch (id) {
        case StatementLayoutId::ResultadoVenda:
            DataDevolucao = QDateTime();
            setReasonBands(r, QStringLiteral("rv_GrupoMotivo"));
            break;
        case StatementLayoutId::ResultadoVendaSintetico:
            setReasonBands(r, QStringLiteral("rvsDev_GrupoMotivo"));
            break;
        case StatementLayoutId::ResultadoVendaSinteticoCliente:
            setReasonBands(r, QStringLiteral("rvscDev_GrupoMotivo"));
            break;
        case StatementLayoutId::ResultadoVendaResumo:
            break;
        case StatementLayoutId::DevAnalitico:
        case StatementLayoutId::DevSintetico:
        case StatementLayoutId::DevSinteticoCliente:
            setReasonBands(r, p + QStringLiteral("_GrupoMotivo"));
            setCategoryChecks(p);
            break;
        }
    }

    QString currencySign(double codigo)
    {
        if (hooks.currencySign)
            return hooks.currencySign(codigo);
        const QVariant sign = BuscaValorPorChave(QStringLiteral("quira_fin.indice"), QStringLiteral("cifra"),
                                                 QStringLiteral("codigo_indice"), QString(), codigo);
        return sign.isNull() ? QString() : sign.toString();
    }

    // ppHeaderBand1BeforePrint, ppHeaderBand2BeforePrint, ppHeaderBand3BeforePrint,
    // ppHeaderBand7BeforePrint: the category check boxes on every page of the sales layouts.
    void ppHeaderBandBeforePrint(StatementLayoutId id) { setCategoryChecks(prefixOf(id)); }

    void setCategoryChecks(const QString& p)
    {
        const auto checks = categoryChecks(state.options.categoria);
        if (!checks)
            return;
        element<report::CheckBox>(p + QStringLiteral("_ChkVendas")).checked = checks->first;
        element<report::CheckBox>(p + QStringLiteral("_ChkTransferencia")).checked = checks->second;
    }

    // The reason group's bands print only with "Utiliza Quebra por Motivo nas Devoluções".
    void setReasonBands(Report& r, const QString& group)
    {
        Group& g = r.group(group);
        const bool on = state.options.quebraMotivoDevolucao;
        if (g.headerBand())
            g.headerBand()->visible = on;
        if (g.footerBand())
            g.footerBand()->visible = on;
    }

    // ppGroupFooterBand3/6/4/8/9/10BeforePrint: "Total " + the closing type + ":".
    void typeCaption(const QString& label, db::Query& query)
    {
        Label& l = element<Label>(label);
        if (query.active() && query.recNo() > 0)
            l.caption = QStringLiteral("Total ") + query.fieldByName(QStringLiteral("DESCRICAO_TIPO")).asString()
                        + QStringLiteral(":");
    }

    // Handlers reach their elements by name; a long analytic print asks for the net line's
    // variables at every billing date, so names are looked up once.
    QHash<QString, report::Element*> elementCache;

    report::Element* findElement(const QString& name)
    {
        auto it = elementCache.constFind(name);
        if (it != elementCache.constEnd())
            return it.value();
        for (const auto& r : reports)
            if (r)
                if (report::Element* e = r->findElement(name)) {
                    elementCache.insert(name, e);
                    return e;
                }
        return nullptr;
    }

    template <class T>
    T& element(const QString& name)
    {
        if (T* t = dynamic_cast<T*>(findElement(name)))
            return *t;
        throw report::LayoutError(QStringLiteral("no statement layout has the element %1").arg(name));
    }

    void setNetLine(const NetVariables& v, const NetLine& n)
    {
        element<Variable>(QLatin1String(v.quantidade)).setValue(n.quantidade);
        element<Variable>(QLatin1String(v.peso)).setValue(n.peso);
        element<Variable>(QLatin1String(v.pesoMedio)).setValue(n.pesoMedio);
        element<Variable>(QLatin1String(v.vendaBruta)).setValue(n.vendaBruta);
        element<Variable>(QLatin1String(v.comissao)).setValue(n.comissao);
        element<Variable>(QLatin1String(v.icms)).setValue(n.icms);
        element<Variable>(QLatin1String(v.pisCofins)).setValue(n.pisCofins);
        element<Variable>(QLatin1String(v.stIpi)).setValue(n.stIpi);
        element<Variable>(QLatin1String(v.vendaLiquida)).setValue(n.vendaLiquida);
        element<Variable>(QLatin1String(v.custoTotal)).setValue(n.custoTotal);
        element<Variable>(QLatin1String(v.desconto)).setValue(n.desconto);
        element<Variable>(QLatin1String(v.acrescimo)).setValue(n.acrescimo);
        element<Variable>(QLatin1String(v.margem)).setValue(n.margem);
        element<Variable>(QLatin1String(v.percMargem)).setValue(n.percMargem);
    }

    // The net line of a billing date.
    void ppGroupFooterBand2BeforePrint()
    {
        db::Query& sales = q.Q_Relatorio;
        db::Query& returns = q.Q_Devolucoes;
        if (sales.active() && sales.recNo() > 0) {
            const db::Field& date = sales.fieldByName(QStringLiteral("DATA_FATURAMENTO"));
            const QDateTime when = date.asDateTime();
            if (!DataDevolucao.isValid() || when != DataDevolucao) {
                if (returns.active()) {
                    QString literal = date.asString();
                    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
                    returns.setFiltered(false);
                    returns.setFilter(QStringLiteral("data_faturamento = '") + literal + QLatin1Char('\''));
                    returns.setFiltered(true);
                    returns.last();
                }
                DataDevolucao = when;
                setNetLine(kNetAnalitico, netLine(readFigures(sales, kSalesOfDate), readFigures(returns, kReturnsTotals)));
                if (returns.active())
                    returns.first();
            }
        }
        Variable& perc = element<Variable>(QLatin1String(kNetAnalitico.percMargem));
        element<Variable>(QLatin1String(kNetAnalitico.percMargemCopia)).setValue(perc.value());
    }

    // The period's returns and net totals, Q_Total opened once per print.
    void ppSummaryBand1BeforePrint()
    {
        if (AbriuResumos)
            return;
        db::Query& sales = q.Q_Relatorio;
        if (sales.active() && sales.recordCount() > 0) {
            db::Query& total = q.Q_Total;
            total.close();
            bindStatementParameters(total, state.parameters);
            bindSalesTotals(total, sales);
            total.open();
            opened("Q_Total");
        }
        AbriuResumos = true;
    }

    // The synthetic net lines: the period's returns opened once per print, then sales less
    // returns from the current rows.
    void synteticNetLine(db::Query& sales, db::Query& returns, const char* returnsName, const NetFields& salesFields,
                         const NetVariables& v)
    {
        if (!AbriuResumos) {
            openStatementQuery(returns, state.parameters);
            opened(returnsName);
            AbriuResumos = true;
        }
        setNetLine(v, netLine(readFigures(sales, salesFields), readFigures(returns, kReturnsTotals)));
        Variable& perc = element<Variable>(QLatin1String(v.percMargem));
        element<Variable>(QLatin1String(v.percMargemCopia)).setValue(perc.value());
    }

    void ppSummaryBand3BeforePrint()
    {
        synteticNetLine(q.Q_RelatorioSintetico, q.Q_DevolucaoSintetico, "Q_DevolucaoSintetico", kSalesSintetico,
                        kNetSintetico);
    }

    void ppSummaryBand4BeforePrint()
    {
        synteticNetLine(q.Q_RelatorioSinteticoCliente, q.Q_DevolucaoSinteticoCliente, "Q_DevolucaoSinteticoCliente",
                        kSalesSinteticoCliente, kNetSinteticoCliente);
    }

    // Captions follow the interface language: only "ICMS" changes, to "IVA" in Spanish.
    void applyLanguage()
    {
        const int language = languageDispatcher().activeLanguage();
        if (!LanguageDispatcher::isTranslated(language))
            return;
        const QString caption = language == LanguageDispatcher::Spanish ? QStringLiteral("IVA") : QStringLiteral("ICMS");
        for (const char* name : kTranslatedIcms)
            element<Label>(QLatin1String(name)).caption = caption;
    }
};

StatementLayouts::StatementLayouts(StatementQuerySet& queries, const StatementRunState& state)
    : m(std::make_unique<Impl>(queries, state))
{
    for (const char* name : kPipelines)
        m->sources.push_back(std::make_unique<report::QueryPipeline>(queries.byName(QLatin1String(name))));
    m->buildResultadoVenda();
    m->buildSintetico(false);
    m->buildSintetico(true);
    m->buildResumo();
    m->buildDevAnalitico();
    m->buildDevSintetico(false);
    m->buildDevSintetico(true);
    m->applyLanguage();
    QObject::connect(&ActiveLanguage::instance(), &ActiveLanguage::changed, &m->languageContext,
                     [impl = m.get()](int) { impl->applyLanguage(); });
}

StatementLayouts::~StatementLayouts() = default;

report::Report& StatementLayouts::layout(StatementLayoutId id) { return m->report(id); }

report::Element& StatementLayouts::element(const QString& name)
{
    if (report::Element* e = m->findElement(name))
        return *e;
    throw report::LayoutError(QStringLiteral("no statement layout has the element %1").arg(name));
}

QString StatementLayouts::defaultProductLabel()
{
    const QString configured = qEnvironmentVariable("QUIRA_PRODUCT_LABEL");
    return configured.isEmpty() ? QStringLiteral("MARVESSA Software") : configured;
}

void StatementLayouts::setProductLabel(const QString& label)
{
    m->productLabel = label;
    for (size_t i = 0; i < m->reports.size(); ++i)
        m->reports[i]->find<Label>(prefixOf(StatementLayoutId(i)) + QStringLiteral("_Produto")).caption = label;
}

QString StatementLayouts::productLabel() const { return m->productLabel; }

void StatementLayouts::setHooks(StatementLayoutHooks hooks) { m->hooks = std::move(hooks); }

bool StatementLayouts::abriuResumos() const { return m->AbriuResumos; }

QDateTime StatementLayouts::dataDevolucao() const { return m->DataDevolucao; }

}  // namespace quira
