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
#include <QString>
#include <memory>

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

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace quira
