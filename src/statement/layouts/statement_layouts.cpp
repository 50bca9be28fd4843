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
// layout generates in one pass. The first pass of a generation is the start of a print: its
// summary data (Q_Total, the synthetic returns, the product-line grid) is read once per print,
// and a second pass, when one is asked for, prints what the first read and gives the same
// pages.
//
// The database is read on the layouts' own thread only (see statement_layouts.h): the logo
// and the currency sign before page 1, the summary data after it or when its band comes. A
// generating thread elsewhere asks for them and waits; it reads the queries' rows, never the
// connection.
//
// The analytic net line selects the billing date of the footer being printed in Q_Devolucoes'
// rows (read with the summary data and indexed by date once per print), reads the date's
// returns totals on its last row and moves back to the first row, so that the date's returns
// child report, which prints right after in the same footer, lists the date's rows from the
// start. DataDevolucao keeps a footer generated again for the same date from selecting and
// reading once more.
#include "statement/layouts/statement_layouts.h"

#include "statement/layouts/layouts_impl.h"

namespace quira {

QString statementLayoutName(StatementLayoutId id) { return QLatin1String(kLayoutNames[int(id)]); }

void StatementLayouts::Impl::readOnOwnThread(const std::function<void()>& read)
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

void StatementLayouts::Impl::readLogo()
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

void StatementLayouts::Impl::readSign(double codigo)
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

std::optional<QImage> StatementLayouts::Impl::logo()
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

QString StatementLayouts::Impl::currencySign(double codigo)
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

void StatementLayouts::Impl::opened(const char* name)
{
    if (hooks.queryOpened)
        hooks.queryOpened(QLatin1String(name));
}

void StatementLayouts::Impl::startSummary(StatementLayoutId id)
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

void StatementLayouts::Impl::readSummary(StatementLayoutId id, const std::vector<double>& salesTotals)
{
    switch (id) {
    case StatementLayoutId::ResultadoVenda:
        // The run leaves the returns closed; a caller that opened them itself keeps its rows.
        if (!q.Q_Devolucoes.active()) {
            openStatementQuery(q.Q_Devolucoes, state.parameters);
            opened("Q_Devolucoes");
        }
        returnsOfDate.index();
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
        readChartSeries();
        break;
    case StatementLayoutId::ResultadoVendaSinteticoCliente:
        openStatementQuery(q.Q_DevolucaoSinteticoCliente, state.parameters);
        opened("Q_DevolucaoSinteticoCliente");
        readChartSeries();
        break;
    case StatementLayoutId::ResultadoVendaResumo:
        readChartSeries();
        break;
    case StatementLayoutId::DevAnalitico:
    case StatementLayoutId::DevSintetico:
    case StatementLayoutId::DevSinteticoCliente:
        break;
    }
}

void StatementLayouts::Impl::readChartSeries()
{
    std::vector<ChartRow> rows;
    if (state.options.graficos) {
        openStatementQuery(q.Q_Graficos, state.parameters);
        opened("Q_Graficos");
        rows = readChartRows(q.Q_Graficos);
        q.Q_Graficos.close();
    }
    std::lock_guard lock(mutex);
    chartRows = std::move(rows);
}

void StatementLayouts::Impl::fetchSummary()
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

void StatementLayouts::Impl::needSummary()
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

bool StatementLayouts::Impl::summaryRead()
{
    std::lock_guard lock(mutex);
    return summary.print > 0 && summary.readFor == summary.print;
}

void StatementLayouts::Impl::startOfPrint(StatementLayoutId id)
{
    Report& r = report(id);
    const LayoutHandles& h = handlesOf(id);
    if (r.currentPass() <= 1) {
        startSummary(id);
        if (id == StatementLayoutId::ResultadoVenda)
            DataDevolucao = QDateTime();
    }

    report::Image& logoElement = *h.header.logo;
    if (logoElement.visible && logoElement.tag.toInt() == 0) {
        logoElement.tag = 1;
        const std::optional<QImage> image = logo();
        if (image && !image->isNull())
            logoElement.picture = *image;
    }

    const StatementOptions& o = state.options;
    h.header.headOffice->caption = matrixCaption(o);
    const CurrencyCaption currency = currencyCaption(o, currencySign(headerCurrency(o)));
    h.header.currencyCaption->caption = currency.caption;
    h.header.currency->caption = currency.value;
    applyLanguage();
    if (h.charts.page) {
        h.charts.page->visible = state.options.graficos;
        std::lock_guard lock(mutex);
        chartsLanguage = languageDispatcher().textLanguage();
    }

    setReasonBands(h.reasonGroup);
    switch (id) {
    case StatementLayoutId::DevAnalitico:
    case StatementLayoutId::DevSintetico:
    case StatementLayoutId::DevSinteticoCliente:
        setCategoryChecks(h.header);
        break;
    default:
        break;
    }
}

void StatementLayouts::Impl::setCategoryChecks(const HeaderHandles& header)
{
    const auto checks = categoryChecks(state.options.categoria);
    if (!checks)
        return;
    header.salesCheck->checked = checks->first;
    header.transferCheck->checked = checks->second;
}

void StatementLayouts::Impl::setReasonBands(Group* reason)
{
    if (!reason)
        return;
    const bool on = state.options.quebraMotivoDevolucao;
    if (reason->headerBand())
        reason->headerBand()->visible = on;
    if (reason->footerBand())
        reason->footerBand()->visible = on;
}

void StatementLayouts::Impl::typeCaption(Label& label, db::Query& query)
{
    if (query.active() && query.recNo() > 0)
        label.caption = QStringLiteral("Total ") + query.fieldByName(QStringLiteral("DESCRICAO_TIPO")).asString()
                        + QStringLiteral(":");
}

void StatementLayouts::Impl::setNetLine(const NetLineHandles& h, const NetLine& n)
{
    using Handles = NetMeasures<Variable*>;
    h.variables.quantidade->setValue(n.quantidade);
    for (size_t i = 1; i < std::size(Handles::members); ++i)
        (h.variables.*Handles::members[i])->setValue(n.figures.*NetMeasures<QString>::members[i]);
    h.percMargemCopia->setValue(n.figures.percMargem);
}

void StatementLayouts::Impl::ppGroupFooterBand2BeforePrint()
{
    needSummary();  // the returns, which the footer's child report lists, come with it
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
    setNetLine(handlesOf(StatementLayoutId::ResultadoVenda).netLine, netLine(readFigures(sales, kSalesOfDate), returns));
    returnsOfDate.first();
}

void StatementLayouts::Impl::syntheticNetLine(db::Query& sales, db::Query& returns, const NetFields& salesFields,
                                              StatementLayoutId id)
{
    needSummary();
    setNetLine(handlesOf(id).netLine, netLine(readFigures(sales, salesFields), readFigures(returns, kReturnsTotals)));
}

void StatementLayouts::Impl::syntheticSummaryBeforePrint()
{
    syntheticNetLine(q.Q_RelatorioSintetico, q.Q_DevolucaoSintetico, kSalesSintetico,
                     StatementLayoutId::ResultadoVendaSintetico);
}

void StatementLayouts::Impl::syntheticByClientSummaryBeforePrint()
{
    syntheticNetLine(q.Q_RelatorioSinteticoCliente, q.Q_DevolucaoSinteticoCliente, kSalesSinteticoCliente,
                     StatementLayoutId::ResultadoVendaSinteticoCliente);
}

void StatementLayouts::Impl::applyLanguage()
{
    const int language = languageDispatcher().activeLanguage();
    if (!LanguageDispatcher::isTranslated(language))
        return;
    const QString caption = language == LanguageDispatcher::Spanish ? QStringLiteral("IVA") : QStringLiteral("ICMS");
    for (Label* heading : icmsHeadings)
        heading->caption = caption;
}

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
    for (const LayoutHandles& h : m->handles) {
        h.header.companies->caption = state.EmpresasCabecalho;
        h.header.productLines->caption = state.LinhaProdutoCabecalho;
        h.header.priceTables->caption = state.TabelaPrecoCabecalho;
    }
    const bool tabela = state.options.exibirTabelaPreco;
    const QString heading = tabela ? QStringLiteral("Preço") : QStringLiteral("Moeda");
    const QString field = tabela ? QStringLiteral("NUMERO_TABELA") : QStringLiteral("CIFRA_CONVERSAO");
    for (const CurrencyHeadingHandles& c : m->currencyHeadings) {
        c.upper->visible = tabela;
        c.lower->caption = heading;
    }
    for (report::DBText* text : m->currencyTexts)
        text->field = field;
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
    try {
        m->readSign(headerCurrency(m->state.options));
    } catch (const std::exception&) {
        // Left for the generation to meet: it asks again and fails where failures are shown.
    }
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
    for (const auto& r : m->reports)
        if (report::Element* e = r->findElement(name))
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
    for (const LayoutHandles& h : m->handles)
        h.productLabel->caption = label;
}

QString StatementLayouts::productLabel() const { return m->productLabel; }

void StatementLayouts::setHooks(StatementLayoutHooks hooks) { m->hooks = std::move(hooks); }

bool StatementLayouts::summaryDataRead() const { return m->summaryRead(); }

std::optional<StatementLayouts::NetLineText> StatementLayouts::netLineText(StatementLayoutId id) const
{
    const NetLineHandles& net = m->handlesOf(id).netLine;
    if (!net.variables.vendaLiquida)
        return std::nullopt;
    return NetLineText{net.variables.vendaLiquida->value().toString(), net.variables.margem->value().toString()};
}

QDateTime StatementLayouts::dataDevolucao() const { return m->DataDevolucao; }

}  // namespace quira

