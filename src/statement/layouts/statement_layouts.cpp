// The seven statement layouts and their handlers.
//
// Each layout is assembled from the shared pieces of layout_parts.h over the column tables of
// layout_tables.h; this file says which pieces a layout has, where, and which handler runs
// before which band. Handlers carry the window's names (PPR_ResultadoVendaBeforePrint,
// ppGroupFooterBand2BeforePrint, ...) so a reader finds the rule behind each.
//
// Generation order. The engine runs the report's before-print handler at the start of each
// pass, then each band's handler just before the band prints. The sales layouts generate in
// two passes; the first pass of a generation is the start of a print: its summary data (Q_Total,
// the synthetic returns, the product-line grid) is read once per print, and the second pass
// prints what the first read. Both passes compute the same values, so the pages of the second
// pass equal those of the first.
//
// The database is read on the layouts' own thread only (see statement_layouts.h): the logo
// and the currency sign before page 1, the summary data after it or when its band comes. A
// generating thread elsewhere asks for them and waits; it reads the queries' rows, never the
// connection.
//
// The analytic net line selects the billing date of the footer being printed in Q_Devolucoes'
// rows (indexed by date once per print), reads the date's returns totals on its last row and
// moves back to the first row, so that the date's returns child report, which prints right
// after in the same footer, lists the date's rows from the start. DataDevolucao keeps a footer
// generated again for the same date from selecting and reading once more.
#include "statement/layouts/statement_layouts.h"

#include <QHash>
#include <QObject>
#include <QThread>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

#include "core/language.h"
#include "data/lookups.h"
#include "db/query.h"
#include "report/page_store.h"
#include "report/query_pipeline.h"
#include "statement/layouts/band_computations.h"
#include "statement/layouts/layout_parts.h"
#include "statement/layouts/layout_tables.h"
#include "statement/layouts/rows_by_date.h"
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
const CurrencyNames* const kCurrencyColumns[] = {&kCurrencyDevA,  &kCurrencyRvVen,  &kCurrencyRvDev,
                                                 &kCurrencyDevS,  &kCurrencyRvsVen, &kCurrencyRvsDev,
                                                 &kCurrencyDevSC, &kCurrencyRvscVen, &kCurrencyRvscDev};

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

// The net line's elements of one layout: a variable per measure, the "%" column's copy of
// the percentage, and whether discount, margin and "%" print (synthetic layouts).
struct NetLineElements {
    NetMeasures<const char*> variables;
    const char* percMargemCopia;
    bool printsExtras;
};

const NetLineElements kNetAnalitico{
    {"vQtdeLiquida", "vPesoLiquido", "vPesoMedioLiq", "vVendaBrutaLiq", "vComissaoLiquida", "vIcmsLiquido",
     "vPisCofinsLiq", "vSTIPILiq", "vBonificacao", "vDespesasAcessorias", "vVendaLiquida", "vCustoTotalLiq",
     "vMargemContrib", "vPercMargemContrib"},
    "vPercMargemContribCopia", false};
const NetLineElements kNetSintetico{
    {"vQtdeSint", "vPesoSint", "vPrecoMedioSint", "vVendaBrutaSint", "vComissaoSint", "vIcmsSint", "vPisCofinsSint",
     "vSTIPISint", "vBonificacaoSint", "vDespesasAcessoriasSint", "vVendaLiqSint", "vCustoSint", "vMargemContribSint",
     "vPercMargemContribSint"},
    "vPercMargemContribSintCopia", true};
const NetLineElements kNetSinteticoCliente{
    {"vQtdeSintCli", "vPesoSintCli", "vPesoMedioSintCli", "vVendaBrutaSintCli", "vComissaoSintCli", "vIcmsSintCli",
     "vPisCofinsSintCli", "vSTIPISintCli", "vBonificacaoSintCli", "vDespAcessoriasSintCli", "vVendaLiqSintCli",
     "vCustoSintCli", "vMargemContribSintCli", "vPercMargemContribSintCli"},
    "vPercMargemContribSintCliCopia", true};

// Field names of the totals a net line subtracts (no average weight, margin or percentage).
using NetFields = NetMeasures<const char*>;
const NetFields kSalesOfDate{"QUANTIDADE_GERAL_DATA", "PESO_GERAL_DATA", nullptr, "VENDA_BRUTA_GERAL_DATA",
                             "COMISSAO_GERAL_DATA", "ICMS_GERAL_DATA", "PIS_COFINS_GERAL_DATA",
                             "STIPI_GERAL_DATA", "DESCONTO_GERAL", "DESP_ACESSORIAS_GERAL_DATA",
                             "TOTAL_VENDA_LIQUIDA_DATA", "CUSTO_TOTAL_GERAL_DATA"};
const NetFields kSalesSintetico{"QUANTIDADE_GERAL", "PESO_GERAL", nullptr, "VENDA_BRUTA_GERAL", "COMISSAO_GERAL",
                                "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL", "DESCONTO_GERAL",
                                "DESP_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL", "CUSTO_TOTAL_GERAL"};
const NetFields kSalesSinteticoCliente{"QUANTIDADE_GERAL", "PESO_GERAL", nullptr, "VENDA_BRUTA_GERAL",
                                       "COMISSAO_GERAL", "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL",
                                       "DESCONTO_GERAL", "DESPESAS_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL",
                                       "CUSTO_TOTAL_GERAL"};
const NetFields kReturnsTotals{"QUANTIDADE_GERAL", "PESO_GERAL", nullptr, "VENDA_BRUTA_GERAL", "COMISSAO_GERAL",
                               "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL", nullptr,
                               "DESPESAS_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL", "CUSTO_TOTAL_GERAL"};

// The current row's totals as the server's exact text gives them; zeros when the source has
// no current row.
NetMeasures<Decimal> readFigures(db::Query& q, const NetFields& f)
{
    NetMeasures<Decimal> n;
    if (!q.active() || q.eof() || q.bof() || q.recNo() <= 0)
        return n;
    for (size_t i = 0; i < std::size(NetFields::members); ++i)
        if (const char* field = f.*NetFields::members[i])
            n.*NetMeasures<Decimal>::members[i] = Decimal::parse(q.fieldByName(QLatin1String(field)).asString());
    return n;
}

QString prefixOf(StatementLayoutId id) { return QLatin1String(kNames[int(id)].prefix); }

}  // namespace

QString statementLayoutName(StatementLayoutId id) { return QLatin1String(kLayoutNames[int(id)]); }

struct StatementLayouts::Impl {
    explicit Impl(StatementQuerySet& queries) : q(queries), returnsOfDate(queries.Q_Devolucoes, QStringLiteral("DATA_FATURAMENTO")) {}

    StatementQuerySet& q;
    StatementRunState state;
    StatementLayoutHooks hooks;
    QString productLabel = defaultProductLabel();
    std::vector<std::unique_ptr<report::QueryPipeline>> sources;
    std::array<std::unique_ptr<Report>, 7> reports;
    // Lives on the layouts' thread: language changes and a generating thread's requests for
    // data arrive through it.
    QObject context;

    // The analytic layout's returns of the billing date being printed.
    RowsByDate returnsOfDate;
    QDateTime DataDevolucao;

    // What the layouts read from the database. Written on the layouts' thread, read by the
    // generating thread; the mutex orders both, `changed` wakes a generation that waits.
    std::mutex mutex;
    std::condition_variable changed;
    bool abandoned = false;
    // The logo, tried once for the life of the layouts; the currency signs read so far.
    bool logoTried = false;
    std::optional<QImage> logoImage;
    QHash<double, QString> signs;
    // The summary data, read once per print: prints started, the print whose data is read
    // (or whose reading failed), and what that print needs.
    struct Summary {
        int print = 0;
        int readFor = 0;
        int failedFor = 0;
        int requestedFor = 0;
        std::exception_ptr failure;
        StatementLayoutId layout = StatementLayoutId::ResultadoVenda;
        std::vector<double> salesTotals;  // Q_Total's _V parameters; empty: Q_Total is not opened
    } summary;
    bool fetching = false;  // the layouts' thread is reading the summary data

    // ---- building ---------------------------------------------------------------------

    Report& make(StatementLayoutId id, int passes, const char* mainQuery, double userLeft = 90.0)
    {
        auto r = std::make_unique<Report>(statementLayoutName(id));
        r->page.paper = report::Paper::A4;
        r->page.orientation = report::Orientation::Landscape;
        r->page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
        r->passes = passes;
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
                                 const QString& prefix, const NetLineElements& e)
    {
        report::Region& region = band.addRegion(prefix + QStringLiteral("_Liquido"),
                                                {0, below.box.bottom() + 0.5, kPageWidth, 5.2});
        region.shiftRelativeTo = &below;
        addRule(region, prefix + QStringLiteral("_RegLiquido"), 0.3);
        region.addLabel(prefix + QStringLiteral("_LblLiquido"), {10.6, 1.2, 42, 3.2}, QStringLiteral("Total Líquido:"),
                        arial(7, true));
        const Font font = arial(5, true);
        // The quantity is whole; the other figures are exact decimal text.
        auto add = [&](const char* name, const char* key, const QString& format, bool visible) {
            const Column& col = columnOf(columns, key);
            const bool whole = name == e.variables.quantidade;
            Variable& var = region.addVariable(QLatin1String(name), {col.left, 1.8, col.width, 2.6},
                                               whole ? VariableType::Integer : VariableType::String,
                                               format.isEmpty() ? QLatin1String(col.format) : format, font);
            var.visible = visible;
            var.shrinkToFit = true;
        };
        const NetMeasures<const char*>& v = e.variables;
        add(v.quantidade, "qtde", kInteger, true);
        add(v.peso, "peso", kThree, true);
        add(v.pesoMedio, "pesoMedio", kTwo, true);
        add(v.vendaBruta, "vendaBruta", kTwo, true);
        add(v.comissao, "comissao", kThree, true);
        add(v.icms, "icms", kTwo, true);
        add(v.pisCofins, "pisCofins", kTwo, true);
        add(v.stIpi, "stIpi", kTwo, true);
        add(v.desconto, "desconto", kTwo, e.printsExtras);
        add(v.acrescimo, "acrescimo", kTwo, true);
        add(v.vendaLiquida, "vendaLiquida", kTwo, true);
        add(v.custoTotal, "custoTotal", kTwo, true);
        add(v.margem, "margem", kTwo, e.printsExtras);
        add(v.percMargem, "margem", kPercent, false);
        add(e.percMargemCopia, "perc", kTwo, e.printsExtras);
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

    // ---- reading the database on the layouts' thread -------------------------------------

    bool onOwnThread() const { return QThread::currentThread() == context.thread(); }

    // Runs `read` on the layouts' thread: at once when called there, else queued there while
    // the calling thread waits (report::GenerationCancelled when the wait is abandoned).
    void readOnOwnThread(const std::function<void()>& read)
    {
        if (onOwnThread()) {
            read();
            return;
        }
        struct Call {
            bool done = false;
            std::exception_ptr failure;
        };
        auto call = std::make_shared<Call>();
        QMetaObject::invokeMethod(
            &context,
            [this, call, read] {
                std::exception_ptr failure;
                try {
                    read();
                } catch (...) {
                    failure = std::current_exception();
                }
                std::lock_guard lock(mutex);
                call->failure = failure;
                call->done = true;
                changed.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return call->done || abandoned; });
        if (!call->done)
            throw report::GenerationCancelled();
        if (call->failure)
            std::rethrow_exception(call->failure);
    }

    void readLogo()
    {
        {
            std::lock_guard lock(mutex);
            if (logoTried)
                return;
        }
        std::optional<QImage> image;
        try {
            image = hooks.logo ? hooks.logo() : LogotipoEmpresa();
        } catch (...) {
            // A missing or unreadable logo leaves the page without one.
        }
        std::lock_guard lock(mutex);
        logoTried = true;
        logoImage = image;
    }

    void readSign(double codigo)
    {
        {
            std::lock_guard lock(mutex);
            if (signs.contains(codigo))
                return;
        }
        QString sign;
        if (hooks.currencySign) {
            sign = hooks.currencySign(codigo);
        } else {
            const QVariant cifra = BuscaValorPorChave(QStringLiteral("quira_fin.indice"), QStringLiteral("cifra"),
                                                      QStringLiteral("codigo_indice"), QString(), codigo);
            sign = cifra.isNull() ? QString() : cifra.toString();
        }
        std::lock_guard lock(mutex);
        signs.insert(codigo, sign);
    }

    std::optional<QImage> logo()
    {
        {
            std::lock_guard lock(mutex);
            if (logoTried)
                return logoImage;
        }
        readOnOwnThread([this] { readLogo(); });
        std::lock_guard lock(mutex);
        return logoImage;
    }

    QString currencySign(double codigo)
    {
        {
            std::lock_guard lock(mutex);
            auto it = signs.constFind(codigo);
            if (it != signs.constEnd())
                return *it;
        }
        readOnOwnThread([this, codigo] { readSign(codigo); });
        std::lock_guard lock(mutex);
        return signs.value(codigo);
    }

    void opened(const char* name)
    {
        if (hooks.queryOpened)
            hooks.queryOpened(QLatin1String(name));
    }

    // A print starts (the first pass of a generation): its summary data is read afresh.
    void startSummary(StatementLayoutId id)
    {
        std::vector<double> totals;
        db::Query& sales = q.Q_Relatorio;
        if (id == StatementLayoutId::ResultadoVenda && sales.active() && sales.recordCount() > 0) {
            // Period totals: the same on every row.
            if (sales.recNo() <= 0)
                sales.first();
            for (const QString& name : salesTotalNames())
                totals.push_back(sales.fieldByName(name).asFloat());
        }
        std::lock_guard lock(mutex);
        ++summary.print;
        summary.layout = id;
        summary.salesTotals = std::move(totals);
    }

    // Opens what the summary bands of `id` print.
    void readSummary(StatementLayoutId id, const std::vector<double>& salesTotals)
    {
        switch (id) {
        case StatementLayoutId::ResultadoVenda:
            if (!salesTotals.empty()) {
                db::Query& total = q.Q_Total;
                total.close();
                bindStatementParameters(total, state.parameters);
                const QStringList& names = salesTotalNames();
                for (int i = 0; i < names.size(); ++i)
                    total.paramByName(names[i] + QStringLiteral("_V")).asFloat(salesTotals[size_t(i)]);
                total.open();
                opened("Q_Total");
            }
            break;
        case StatementLayoutId::ResultadoVendaSintetico:
            openStatementQuery(q.Q_DevolucaoSintetico, state.parameters);
            opened("Q_DevolucaoSintetico");
            openStatementQuery(q.Q_ResumoFaturamento, state.parameters);
            opened("Q_ResumoFaturamento");
            break;
        case StatementLayoutId::ResultadoVendaSinteticoCliente:
            openStatementQuery(q.Q_DevolucaoSinteticoCliente, state.parameters);
            opened("Q_DevolucaoSinteticoCliente");
            break;
        case StatementLayoutId::ResultadoVendaResumo:
        case StatementLayoutId::DevAnalitico:
        case StatementLayoutId::DevSintetico:
        case StatementLayoutId::DevSinteticoCliente:
            break;
        }
    }

    // On the layouts' thread: reads the summary data of the print under way unless read. A
    // print that starts meanwhile is read for in turn; a nested call (events served while the
    // server works) leaves it to the call under way.
    void fetchSummary()
    {
        if (fetching)
            return;
        fetching = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{fetching};
        for (;;) {
            int print = 0;
            StatementLayoutId id;
            std::vector<double> totals;
            {
                std::lock_guard lock(mutex);
                print = summary.print;
                if (print == 0 || summary.readFor == print || summary.failedFor == print)
                    return;
                id = summary.layout;
                totals = summary.salesTotals;
            }
            std::exception_ptr failure;
            try {
                readSummary(id, totals);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (print != summary.print)
                continue;
            if (failure) {
                summary.failedFor = print;
                summary.failure = failure;
            } else {
                summary.readFor = print;
            }
            changed.notify_all();
            return;
        }
    }

    // The band that prints the summary data: it is read (or waited for) now.
    void needSummary()
    {
        if (onOwnThread()) {
            fetchSummary();
            std::lock_guard lock(mutex);
            if (summary.failedFor == summary.print)
                std::rethrow_exception(summary.failure);
            return;
        }
        std::unique_lock lock(mutex);
        const int print = summary.print;
        if (summary.readFor != print && summary.failedFor != print && summary.requestedFor != print) {
            summary.requestedFor = print;
            QMetaObject::invokeMethod(&context, [this] { fetchSummary(); }, Qt::QueuedConnection);
        }
        changed.wait(lock, [&] { return summary.readFor == print || summary.failedFor == print || abandoned; });
        if (summary.failedFor == print)
            std::rethrow_exception(summary.failure);
        if (summary.readFor != print)
            throw report::GenerationCancelled();
    }

    bool summaryRead()
    {
        std::lock_guard lock(mutex);
        return summary.print > 0 && summary.readFor == summary.print;
    }

    // ---- handlers -----------------------------------------------------------------------

    Report& report(StatementLayoutId id) { return *reports[size_t(id)]; }

    // Start of print, one family for the seven layouts (PPR_ResultadoVendaBeforePrint,
    // ppReportDevAnaliticoBeforePrint, ...). The engine runs it at each pass; the first pass
    // starts the print.
    void startOfPrint(StatementLayoutId id)
    {
        Report& r = report(id);
        const QString p = prefixOf(id);
        if (r.currentPass() <= 1) {
            startSummary(id);
            if (id == StatementLayoutId::ResultadoVenda) {
                returnsOfDate.index();
                DataDevolucao = QDateTime();
            }
        }

        report::Image& logoElement = element<report::Image>(p + QStringLiteral("_Logo"));
        if (logoElement.visible && logoElement.tag.toInt() == 0) {
            logoElement.tag = 1;
            const std::optional<QImage> image = logo();
            if (image && !image->isNull())
                logoElement.picture = *image;
        }

        const StatementOptions& o = state.options;
        element<Label>(p + QStringLiteral("_Matriz")).caption = matrixCaption(o);
        const CurrencyCaption currency = currencyCaption(o, currencySign(headerCurrency(o)));
        element<Label>(p + QStringLiteral("_CapMoeda")).caption = currency.caption;
        element<Label>(p + QStringLiteral("_Moeda")).caption = currency.value;
        applyLanguage();

        switch (id) {
        case StatementLayoutId::ResultadoVenda:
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

    void setNetLine(const NetLineElements& e, const NetLine& n)
    {
        using Names = NetMeasures<const char*>;
        element<Variable>(QLatin1String(e.variables.quantidade)).setValue(n.quantidade);
        for (size_t i = 1; i < std::size(Names::members); ++i)
            element<Variable>(QLatin1String(e.variables.*Names::members[i]))
                .setValue(n.figures.*NetMeasures<QString>::members[i]);
        element<Variable>(QLatin1String(e.percMargemCopia)).setValue(n.figures.percMargem);
    }

    // The net line of a billing date: the date's sales less the date's returns, whose
    // totals sit on the date's last returns row. The date's returns child report prints
    // right after in the same footer, from the date's first row.
    void ppGroupFooterBand2BeforePrint()
    {
        db::Query& sales = q.Q_Relatorio;
        if (!sales.active() || sales.recNo() <= 0)
            return;
        const QDateTime when = sales.fieldByName(QStringLiteral("DATA_FATURAMENTO")).asDateTime();
        if (DataDevolucao.isValid() && when == DataDevolucao)
            return;
        returnsOfDate.select(when);
        NetMeasures<Decimal> returns;
        if (returnsOfDate.lastRowOfDate())
            returns = readFigures(q.Q_Devolucoes, kReturnsTotals);
        DataDevolucao = when;
        setNetLine(kNetAnalitico, netLine(readFigures(sales, kSalesOfDate), returns));
        returnsOfDate.first();
    }

    // The period's returns and net totals of Q_Total.
    void ppSummaryBand1BeforePrint() { needSummary(); }

    // The synthetic net lines: sales less the period's returns, from the current rows.
    void synteticNetLine(db::Query& sales, db::Query& returns, const NetFields& salesFields, const NetLineElements& e)
    {
        needSummary();
        setNetLine(e, netLine(readFigures(sales, salesFields), readFigures(returns, kReturnsTotals)));
    }

    void ppSummaryBand3BeforePrint()
    {
        synteticNetLine(q.Q_RelatorioSintetico, q.Q_DevolucaoSintetico, kSalesSintetico, kNetSintetico);
    }

    void ppSummaryBand4BeforePrint()
    {
        synteticNetLine(q.Q_RelatorioSinteticoCliente, q.Q_DevolucaoSinteticoCliente, kSalesSinteticoCliente,
                        kNetSinteticoCliente);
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

StatementLayouts::StatementLayouts(StatementQuerySet& queries) : m(std::make_unique<Impl>(queries))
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
    QObject::connect(&ActiveLanguage::instance(), &ActiveLanguage::changed, &m->context,
                     [impl = m.get()](int) { impl->applyLanguage(); });
}

StatementLayouts::StatementLayouts(StatementQuerySet& queries, const StatementRunState& state)
    : StatementLayouts(queries)
{
    setRunState(state);
}

StatementLayouts::~StatementLayouts() = default;

report::Report& StatementLayouts::layout(StatementLayoutId id) { return m->report(id); }

void StatementLayouts::setRunState(const StatementRunState& state)
{
    m->state = state;
    for (const LayoutNames& names : kNames) {
        element<Label>(QLatin1String(names.run.empresa)).caption = state.EmpresasCabecalho;
        element<Label>(QLatin1String(names.run.linha)).caption = state.LinhaProdutoCabecalho;
        element<Label>(QLatin1String(names.run.tabela)).caption = state.TabelaPrecoCabecalho;
    }
    const bool tabela = state.options.exibirTabelaPreco;
    const QString heading = tabela ? QStringLiteral("Preço") : QStringLiteral("Moeda");
    const QString field = tabela ? QStringLiteral("NUMERO_TABELA") : QStringLiteral("CIFRA_CONVERSAO");
    for (const CurrencyNames* c : kCurrencyColumns) {
        element<Label>(QLatin1String(c->upper)).visible = tabela;
        element<Label>(QLatin1String(c->lower)).caption = heading;
        element<report::DBText>(QLatin1String(c->text)).field = field;
    }
}

const StatementRunState& StatementLayouts::runState() const { return m->state; }

void StatementLayouts::prepare(StatementLayoutId id)
{
    (void)id;
    {
        std::lock_guard lock(m->mutex);
        m->abandoned = false;
        m->signs.clear();
    }
    m->readLogo();
    m->readSign(headerCurrency(m->state.options));
}

void StatementLayouts::fetchSummary() { m->fetchSummary(); }

void StatementLayouts::abandonWaits()
{
    std::lock_guard lock(m->mutex);
    m->abandoned = true;
    m->changed.notify_all();
}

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

bool StatementLayouts::abriuResumos() const { return m->summaryRead(); }

QDateTime StatementLayouts::dataDevolucao() const { return m->DataDevolucao; }

}  // namespace quira
