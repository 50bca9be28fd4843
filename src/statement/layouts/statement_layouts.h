#pragma once
// The statement's seven report layouts, built once over the statement's queries and kept
// between runs. The run picks one, writes captions, visibility and data fields into its
// elements by name, and hands it to the preview, the printer or the PDF writer; the layouts'
// handlers read the run's state (options, parameter set, captions) while pages generate.
//
//   quira::StatementQuerySet queries;
//   quira::StatementRunState state;                   // filled by the run
//   quira::StatementLayouts layouts(queries, state);
//   layouts.element<report::Label>("ppLabel127").caption = state.EmpresasCabecalho;
//   report::Report& r = layouts.layout(quira::StatementLayoutId::ResultadoVendaSintetico);
//   report::Document pages = r.generate();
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
    // Called each time a handler opens a query ("Q_Total", "Q_DevolucaoSintetico", ...).
    std::function<void(const QString& queryName)> queryOpened;
};

class StatementLayouts {
public:
    // `queries` and `state` must outlive the layouts; `state` is read at generation time.
    StatementLayouts(StatementQuerySet& queries, const StatementRunState& state);
    ~StatementLayouts();
    StatementLayouts(const StatementLayouts&) = delete;
    StatementLayouts& operator=(const StatementLayouts&) = delete;

    report::Report& layout(StatementLayoutId id);

    // The element named `name` in whichever of the seven layouts holds it (names are unique
    // across them); report::LayoutError when none does or when it is not a T.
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

    // Window state the handlers keep between bands: AbriuResumos (the summary data of this
    // print are open) and DataDevolucao (the billing date of the last analytic net line).
    bool abriuResumos() const;
    QDateTime dataDevolucao() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace quira
