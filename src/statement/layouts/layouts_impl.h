#pragma once
// Inside the statement layouts: the tables the builders and the handlers share, and the
// layouts' implementation: build_common.cpp (pieces every layout uses), one build_*.cpp per
// layout family, statement_layouts.cpp (reading the database, handlers, the public class).
#include <QHash>
#include <QObject>
#include <QThread>
#include <array>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/language.h"
#include "data/lookups.h"
#include "db/query.h"
#include "report/page_store.h"
#include "report/query_pipeline.h"
#include "statement/layouts/band_computations.h"
#include "statement/layouts/charts_page.h"
#include "statement/layouts/layout_handles.h"
#include "statement/layouts/layout_parts.h"
#include "statement/layouts/layout_tables.h"
#include "statement/layouts/rows_by_date.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/options/statement_run_state.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_query_set.h"

namespace quira {
namespace layouts {

using report::Band;
using report::Font;
using report::Group;
using report::Label;
using report::Pipeline;
using report::Report;
using report::Variable;
using report::VariableType;


constexpr QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb kLightGrey = qRgb(0xE6, 0xE6, 0xE6);

inline const char* const kLayoutNames[] = {
    "PPR_ResultadoVenda",        "PPR_ResultadoVendaSintetico", "PPR_ResultadoVendaSinteticoCliente",
    "PPR_ResultadoVendaResumo",  "ppReportDevAnalitico",        "ppReportDevSintetico",
    "ppReportDevSinteticoCliente",
};

// The queries a layout's elements may read; each layout has a pipeline over each.
inline const char* const kPipelines[] = {
    "Q_Relatorio",           "Q_RelatorioSintetico", "Q_RelatorioSinteticoCliente",
    "Q_RelatorioSomenteResumo", "Q_ResumoFaturamento", "Q_Devolucoes",
    "Q_DevolucaoSintetico",  "Q_DevolucaoSinteticoCliente", "Q_Total",
};

// The headings (by their prefix) whose "ICMS" (<prefix>_Cabicms0) reads "IVA" in Spanish; the
// synthetic layout's sales headings and the by-client layout's returns headings keep "ICMS".
inline const char* const kTranslatedIcms[] = {"rvVen", "rvDev", "rvsDev", "rvscVen", "devA", "devS", "devSC"};

// The value label names of one layout's header and footer.
struct LayoutNames {
    const char* prefix;
    RunLabels run;
};

inline const LayoutNames kNames[] = {
    {"rv", {"ppLabel127", "ppLabel906", "ppTabelaPrecoResultadoVenda"}},
    {"rvs", {"ppLabel130", "ppLabel908", "ppTabelaPrecoResultVendaSintetico"}},
    {"rvsc", {"ppLabel197", "ppLabel910", "ppTabelaPrecoVendaSinteticoCliente"}},
    {"rvr", {"ppTxtEmpresaResumo", "ppLabel911", "ppTxtTabelaPrecoResumo"}},
    {"devA", {"ppLabel540", "ppLabel905", "ppTabelaPrecoDevAnalitico"}},
    {"devS", {"ppLabel607", "ppLabel907", "ppTabelaPrecoDevSintetico"}},
    {"devSC", {"ppLabel685", "ppLabel909", "ppTabelaPrecoDevSinteticoCliente"}},
};

// The currency column of each detail line: upper and lower heading, data text.
inline const CurrencyNames kCurrencyDevA{"ppLabel864", "ppLabel800", "ppDBText422"};
inline const CurrencyNames kCurrencyRvVen{"ppLabel865", "ppLabel798", "ppDBText423"};
inline const CurrencyNames kCurrencyRvDev{"ppLabel866", "ppLabel799", "ppDBText424"};
inline const CurrencyNames kCurrencyDevS{"ppLabel867", "ppLabel804", "ppDBText427"};
inline const CurrencyNames kCurrencyRvsVen{"ppLabel868", "ppLabel801", "ppDBText428"};
inline const CurrencyNames kCurrencyRvsDev{"ppLabel869", "ppLabel802", "ppDBText432"};
inline const CurrencyNames kCurrencyDevSC{"ppLabel870", "ppLabel807", "ppDBText434"};
inline const CurrencyNames kCurrencyRvscVen{"ppLabel871", "ppLabel805", "ppDBText435"};
inline const CurrencyNames kCurrencyRvscDev{"ppLabel872", "ppLabel806", "ppDBText436"};

// Totals rows, one table each: column key and field.

// The synthetic returns queries' own period totals; the bonus cell (a column the query fixes
// at 0) only where the query has it.
inline const Total kReturnsPeriod[] = {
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

inline const NetLineElements kNetAnalitico{
    {"vQtdeLiquida", "vPesoLiquido", "vPesoMedioLiq", "vVendaBrutaLiq", "vComissaoLiquida", "vIcmsLiquido",
     "vPisCofinsLiq", "vSTIPILiq", "vBonificacao", "vDespesasAcessorias", "vVendaLiquida", "vCustoTotalLiq",
     "vMargemContrib", "vPercMargemContrib"},
    "vPercMargemContribCopia", false};
inline const NetLineElements kNetSintetico{
    {"vQtdeSint", "vPesoSint", "vPrecoMedioSint", "vVendaBrutaSint", "vComissaoSint", "vIcmsSint", "vPisCofinsSint",
     "vSTIPISint", "vBonificacaoSint", "vDespesasAcessoriasSint", "vVendaLiqSint", "vCustoSint", "vMargemContribSint",
     "vPercMargemContribSint"},
    "vPercMargemContribSintCopia", true};
inline const NetLineElements kNetSinteticoCliente{
    {"vQtdeSintCli", "vPesoSintCli", "vPesoMedioSintCli", "vVendaBrutaSintCli", "vComissaoSintCli", "vIcmsSintCli",
     "vPisCofinsSintCli", "vSTIPISintCli", "vBonificacaoSintCli", "vDespAcessoriasSintCli", "vVendaLiqSintCli",
     "vCustoSintCli", "vMargemContribSintCli", "vPercMargemContribSintCli"},
    "vPercMargemContribSintCliCopia", true};

// Field names of the totals a net line subtracts (no average weight, margin or percentage).
using NetFields = NetMeasures<const char*>;
inline const NetFields kSalesOfDate{"QUANTIDADE_GERAL_DATA", "PESO_GERAL_DATA", nullptr, "VENDA_BRUTA_GERAL_DATA",
                             "COMISSAO_GERAL_DATA", "ICMS_GERAL_DATA", "PIS_COFINS_GERAL_DATA",
                             "STIPI_GERAL_DATA", "DESCONTO_GERAL", "DESP_ACESSORIAS_GERAL_DATA",
                             "TOTAL_VENDA_LIQUIDA_DATA", "CUSTO_TOTAL_GERAL_DATA"};
inline const NetFields kSalesSintetico{"QUANTIDADE_GERAL", "PESO_GERAL", nullptr, "VENDA_BRUTA_GERAL", "COMISSAO_GERAL",
                                "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL", "DESCONTO_GERAL",
                                "DESP_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL", "CUSTO_TOTAL_GERAL"};
inline const NetFields kSalesSinteticoCliente{"QUANTIDADE_GERAL", "PESO_GERAL", nullptr, "VENDA_BRUTA_GERAL",
                                       "COMISSAO_GERAL", "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL",
                                       "DESCONTO_GERAL", "DESPESAS_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL",
                                       "CUSTO_TOTAL_GERAL"};
inline const NetFields kReturnsTotals{"QUANTIDADE_GERAL", "PESO_GERAL", nullptr, "VENDA_BRUTA_GERAL", "COMISSAO_GERAL",
                               "ICMS_GERAL", "PIS_COFINS_GERAL", "STIPI_GERAL", nullptr,
                               "DESPESAS_ACESSORIAS_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL", "CUSTO_TOTAL_GERAL"};

// The current row's totals as the server's exact text gives them; zeros when the source has
// no current row.
inline NetMeasures<Decimal> readFigures(db::Query& q, const NetFields& f)
{
    NetMeasures<Decimal> n;
    if (!q.active() || q.eof() || q.bof() || q.recNo() <= 0)
        return n;
    for (size_t i = 0; i < std::size(NetFields::members); ++i)
        if (const char* field = f.*NetFields::members[i])
            n.*NetMeasures<Decimal>::members[i] = Decimal::parse(q.fieldByName(QLatin1String(field)).asString());
    return n;
}

inline QString prefixOf(StatementLayoutId id) { return QLatin1String(kNames[int(id)].prefix); }


}  // namespace layouts

using namespace layouts;

struct StatementLayouts::Impl {
    explicit Impl(StatementQuerySet& queries) : q(queries), returnsOfDate(queries.Q_Devolucoes, QStringLiteral("DATA_FATURAMENTO")) {}

    StatementQuerySet& q;
    StatementRunState state;
    StatementLayoutHooks hooks;
    QString productLabel = defaultProductLabel();
    std::vector<std::unique_ptr<report::QueryPipeline>> sources;
    std::array<std::unique_ptr<Report>, 7> reports;
    // The elements the handlers and the run write, taken as the builders make them: per
    // layout, and the currency columns and "ICMS" headings of all seven.
    std::array<LayoutHandles, 7> handles;
    std::vector<CurrencyHeadingHandles> currencyHeadings;
    std::vector<report::DBText*> currencyTexts;
    std::vector<report::Label*> icmsHeadings;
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
    // The charts page's rows (Q_Graficos), read with the summary data when charts are on.
    std::vector<ChartRow> chartRows;
    int chartsLanguage = LanguageDispatcher::Portuguese;  // taken at the start of print

    // ---- building ---------------------------------------------------------------------

    Report& make(StatementLayoutId id, int passes, const char* mainQuery, double userLeft = 90.0);

    Band& pageHeader(Report& r, StatementLayoutId id, double height);

    // A silver title bar "Devoluções / Bonificações".
    static void addReturnsTitle(report::Container& c, const QString& prefix, double top);

    // A light-grey bar with a caption and a field after it (captions may be empty).
    static void addFieldBar(report::Container& c, const QString& prefix, double top, double height,
                            const QString& caption, double captionWidth, const QString& field, const Font& font,
                            const Font& fieldFont);

    // Column headings and detail fields (layout_parts.h), their currency column and "ICMS"
    // heading kept in the handles.
    Headings headings(report::Container& c, const std::vector<Column>& columns, double top, const QString& prefix,
                      const CurrencyNames& currency, const HeadingStyle& style = {});
    void detailFields(Band& band, const std::vector<Column>& columns, const QString& prefix,
                      const CurrencyNames& currency, const Font& font, std::span<const Total> formats = {});

    // The net line below a returns child report: rule, "Total Líquido:" and the variables,
    // kept in `handles`.
    report::Region& addNetRegion(Band& band, report::Element& below, const std::vector<Column>& columns,
                                 const QString& prefix, const NetLineElements& e, NetLineHandles& handles);

    // A returns group footer or summary: optional rule, caption and the aggregates. Returns
    // the caption.
    static Label& addAggregateRow(Band& band, const std::vector<Column>& columns, const QString& prefix,
                                const QString& captionName, const QString& caption, report::Group* reset,
                                const Font& captionFont, const Font& valueFont, bool rule,
                                const std::function<QString(const Column&)>& format = {})
    {
        const double top = rule ? 1.4 : 0.8;
        if (rule)
            addRule(band, prefix + QStringLiteral("_Reg"), 0.5);
        Label& label = band.addLabel(captionName, {10.6, top, 42, 3.2}, caption, captionFont);
        addAggregates(band, columns, top + 0.5, prefix, nullptr, reset, valueFont, format);
        return label;
    }

    // One per layout family (build_analitico.cpp, build_sintetico.cpp, build_devolucoes.cpp).
    void buildResultadoVenda();
    void buildReturnsChildAnalitico(Report& r, report::ChildReport& child);
    void buildSintetico(bool byClient);
    void buildReturnsChildSintetico(Report& r, report::ChildReport& child, bool byClient,
                                    const std::vector<Column>& sales);
    void buildResumo();
    void buildDevAnalitico();
    void buildDevSintetico(bool byClient);
    // The charts page after everything else in `summary` (below `last`, the band's lowest
    // element or child report; none for a band without them): a child report hidden unless
    // the options ask for charts, so that without them the pages stay as they are.
    void addChartsPage(Report& r, StatementLayoutId id, Band& summary, report::Element* last);
    void fillCharts(StatementLayoutId id);

    // ---- reading the database on the layouts' thread -------------------------------------

    bool onOwnThread() const { return QThread::currentThread() == context.thread(); }

    // Runs `read` on the layouts' thread: at once when called there, else queued there while
    // the calling thread waits (report::GenerationCancelled when the wait is abandoned).
    void readOnOwnThread(const std::function<void()>& read);

    void readLogo();

    void readSign(double codigo);

    std::optional<QImage> logo();

    QString currencySign(double codigo);

    void opened(const char* name);

    // A print starts (the first pass of a generation): its summary data is read afresh.
    void startSummary(StatementLayoutId id);

    // With charts on, reads Q_Graficos into chartRows (and closes it); else empties them.
    void readChartSeries();

    // Opens what the summary bands of `id` print.
    void readSummary(StatementLayoutId id, const std::vector<double>& salesTotals);

    // On the layouts' thread: reads the summary data of the print under way unless read. A
    // print that starts meanwhile is read for in turn; a nested call (events served while the
    // server works) leaves it to the call under way.
    void fetchSummary();

    // The band that prints the summary data: it is read (or waited for) now.
    void needSummary();

    bool summaryRead();

    // ---- handlers -----------------------------------------------------------------------

    Report& report(StatementLayoutId id) { return *reports[size_t(id)]; }
    LayoutHandles& handlesOf(StatementLayoutId id) { return handles[size_t(id)]; }

    // Start of print, one family for the seven layouts (PPR_ResultadoVendaBeforePrint,
    // ppReportDevAnaliticoBeforePrint, ...). The engine runs it at each pass; the first pass
    // starts the print.
    void startOfPrint(StatementLayoutId id);

    // ppHeaderBand1BeforePrint, ppHeaderBand2BeforePrint, ppHeaderBand3BeforePrint,
    // ppHeaderBand7BeforePrint: the category check boxes on every page of the sales layouts.
    void ppHeaderBandBeforePrint(StatementLayoutId id) { setCategoryChecks(handlesOf(id).header); }

    void setCategoryChecks(const HeaderHandles& header);

    // The reason group's bands print only with "Utiliza Quebra por Motivo nas Devoluções".
    void setReasonBands(Group* reason);

    // ppGroupFooterBand3/6/4/8/9/10BeforePrint: "Total " + the closing type + ":".
    static void typeCaption(Label& label, db::Query& query);

    void setNetLine(const NetLineHandles& h, const NetLine& n);

    // The net line of a billing date: the date's sales less the date's returns, whose
    // totals sit on the date's last returns row. The date's returns child report prints
    // right after in the same footer, from the date's first row.
    void ppGroupFooterBand2BeforePrint();

    // The period's returns and net totals of Q_Total.
    void ppSummaryBand1BeforePrint() { needSummary(); }

    // The synthetic net lines: sales less the period's returns, from the current rows.
    void syntheticNetLine(db::Query& sales, db::Query& returns, const NetFields& salesFields, StatementLayoutId id);

    // Before the summaries of the synthetic layout (ppSummaryBand3BeforePrint) and of the
    // synthetic layout by client (ppSummaryBand4BeforePrint).
    void syntheticSummaryBeforePrint();
    void syntheticByClientSummaryBeforePrint();

    // Captions follow the interface language: only "ICMS" changes, to "IVA" in Spanish.
    void applyLanguage();
};

}  // namespace quira
