#pragma once
// The statement's seven report layouts, built once over the statement's queries and kept
// between runs. The run hands them its state (options, parameters, header captions) as one
// value; the layouts write it into their own elements and pick the data their bands print.
//
//   quira::StatementQuerySet queries;
//   quira::StatementLayouts layouts(queries);
//   layouts.setRunState(state);                       // after prepareStatementRun
//   layouts.prepare(quira::StatementLayoutId::ResultadoVendaSintetico);
//   report::Report& r = layouts.layout(quira::StatementLayoutId::ResultadoVendaSintetico);
//   report::Document pages = r.generate();
//
// One thread on the connection. Whatever the layouts read from the database they read on the
// thread that built them (the connection's). prepare() reads what page 1 needs; the summary
// data (period totals, the returns, the product-line grid) is read once per print,
// when fetchSummary() is called or when the band that prints it comes, whichever is first. A
// generation on another thread (the preview's) never touches the connection: it asks the
// layouts' thread through its event queue and waits, so that thread must run its event loop
// meanwhile; abandonWaits() lets such a wait end as report::GenerationCancelled.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "report/layout.h"

namespace quira {

struct StatementQuerySet;
struct StatementRunState;

enum class StatementLayoutId {
    ResultadoVenda,                 // PPR_ResultadoVenda
    ResultadoVendaSintetico,        // PPR_ResultadoVendaSintetico
    ResultadoVendaSinteticoCliente, // PPR_ResultadoVendaSinteticoCliente
    ResultadoVendaResumo,           // PPR_ResultadoVendaResumo
    DevAnalitico,                   // ppReportDevAnalitico
    DevSintetico,                   // ppReportDevSintetico
    DevSinteticoCliente,            // ppReportDevSinteticoCliente
};

// "PPR_ResultadoVenda", ... as the layouts are named.
QString statementLayoutName(StatementLayoutId id);

// What the layouts reach outside their queries, replaceable for tests and tools.
struct StatementLayoutHooks {
    // The company logo (LogotipoEmpresa unless set).
    std::function<std::optional<QImage>()> logo;
    // The sign of a currency index (CIFRA of quira_fin.indice unless set; "" for none).
    std::function<QString(double codigoIndice)> currencySign;
    // Called each time the layouts open a query ("Q_Total", "Q_DevolucaoSintetico", ...).
    std::function<void(const QString& queryName)> queryOpened;
};

class StatementLayouts {
public:
    // `queries` must outlive the layouts.
    explicit StatementLayouts(StatementQuerySet& queries);
    // Same, then setRunState(state).
    StatementLayouts(StatementQuerySet& queries, const StatementRunState& state);
    ~StatementLayouts();
    StatementLayouts(const StatementLayouts&) = delete;
    StatementLayouts& operator=(const StatementLayouts&) = delete;

    report::Report& layout(StatementLayoutId id);

    // The run's state, kept by value: the handlers read its options and parameters, and the
    // header captions and the currency-or-price-table column are written into every layout
    // (company, product-line and price-table values; "Moeda" with CIFRA_CONVERSAO, or with
    // the price-table option "Preço" with NUMERO_TABELA and the upper heading shown).
    void setRunState(const StatementRunState& state);
    const StatementRunState& runState() const;

    // Reads what page 1 of `id` needs from the database (the logo, the currency sign), on this
    // thread, so that a generation elsewhere finds it ready. A failure is not thrown here: the
    // generation asks again and fails with it.
    void prepare(StatementLayoutId id);
    // Reads the summary data of the print under way unless it has been read; on this thread.
    // A failure is kept for the band that needs the data (it fails the generation there).
    void fetchSummary();
    // A generation waiting for data from this thread stops (report::GenerationCancelled).
    void abandonWaits();

    // The element with the designer's name `name` in whichever of the seven layouts holds it
    // (names are unique across them), for tests that check what a layout holds; the handlers
    // and the run reach their elements through the handles the builders keep
    // (layout_handles.h). report::LayoutError when none does or when it is not a T.
    report::Element& element(const QString& name);
    template <class T>
    T& element(const QString& name)
    {
        if (auto* e = dynamic_cast<T*>(&element(name)))
            return *e;
        throw report::LayoutError(QStringLiteral("element %1 has another kind").arg(name));
    }

    // The product line printed at the left of every page footer: the deployment setting
    // QUIRA_PRODUCT_LABEL, else "MARVESSA Software".
    static QString defaultProductLabel();
    void setProductLabel(const QString& label);
    QString productLabel() const;

    void setHooks(StatementLayoutHooks hooks);

    // Window state the handlers keep between bands: whether the summary data of this print
    // are open (AbriuResumos) and the billing date of the last analytic net line
    // (DataDevolucao).
    bool summaryDataRead() const;
    QDateTime dataDevolucao() const;

    // The net sales and margin the layout's net line printed last (the period's in the
    // synthetic layouts, the last billing date's in the analytic one), as its variables hold
    // them; empty for a layout without a net line.
    struct NetLineText {
        QString netSales;
        QString margin;
    };
    std::optional<NetLineText> netLineText(StatementLayoutId id) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace quira
