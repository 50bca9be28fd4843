#pragma once
// The statement run without a window: from the filter values to a chosen layout whose
// queries are open, or to the message a person must see.
//
// prepareStatementRun does, in order: the cost warehouse, the period, the compare period
// (when one is chosen: valid, apart from the period, not for the analytic variant), the currency; the
// companies (each checked through Q_Empresa), the product lines (a line that does not
// resolve is reported and skipped) and the price tables (each checked through
// Q_TabelaPreco) into the parameter set's lists, with the three header captions; then the
// variant's main queries, opened through the binding routine (openStatementQuery), and the
// returns layout when there are no sales; with a comparison, the variant's comparison query
// alone (its rows hold both periods, returns netted as the variant nets them). The lists are bound as arrays, never written to
// the session's keyed lists: the run only reads, so a read-only connection (a hot standby)
// serves it. The first failed check ends the run with its
// message (nothing of the variant is opened); a server error leaves as db::DatabaseError.
//
//   quira::StatementRunNotices notices;                 // prints or shows "Campo Inválido: "
//   quira::StatementRunResult r = quira::prepareStatementRun(options, queries, notices);
//   if (r.status == quira::StatementRunStatus::Ready)
//       generate(r.layout, r.state);                      // applyStatementCaptions first
//   else if (r.status == quira::StatementRunStatus::Message)
//       show(r.message);                                  // and focus r.message.focus
//
// The window shows the messages as boxes; statement-print prints them on one line. Both use
// this one function, so both validate the same way.
#include <QString>

#include "statement/layouts/statement_layouts.h"
#include "statement/options/statement_options.h"
#include "statement/options/statement_run_state.h"

namespace db {
class Query;
}

namespace quira {

struct StatementQuerySet;

enum class StatementMessageIcon { Information, Warning, Error };

struct StatementMessage {
    QString text;
    StatementMessageIcon icon = StatementMessageIcon::Information;
    // Empty: the window's caption for information boxes, the icon's caption otherwise.
    QString caption;
    // Object name of the control that gets the focus after the box; empty: none.
    QString focus;
};

enum class StatementRunStatus {
    Ready,      // layout chosen, its queries open
    Message,    // a check failed or there is nothing to print: show `message`
    Cancelled,  // the person cancelled: nothing to show
};

struct StatementRunResult {
    StatementRunStatus status = StatementRunStatus::Message;
    StatementLayoutId layout = StatementLayoutId::ResultadoVendaSintetico;
    StatementRunState state;
    StatementMessage message;
    // With a comparison: the comparison query opened in place of the variant's main query
    // ("Q_ComparacaoSintetico"); `layout` is the variant's comparison layout. Empty without one.
    QString comparisonQuery;
};

// What the run tells while it goes on, and how it learns that the person cancelled.
class StatementRunNotices {
public:
    virtual ~StatementRunNotices() = default;
    // A message shown while the run goes on ("Campo Inválido: " for a product line).
    virtual void notice(const StatementMessage& message) { (void)message; }
    // The run is about to open a statement query (its name, "Q_RelatorioSintetico").
    virtual void querying(const QString& queryName) { (void)queryName; }
    // True once the person asked to stop; the run then ends as Cancelled.
    virtual bool cancelRequested() const { return false; }
};

// The run's steps up to the chosen layout. Nothing is written on the server; the variant's
// queries of `queries` stay open for the layouts. A statement the server cancels
// while cancelRequested() is true ends as Cancelled (the variant's queries closed); other
// server errors propagate.
StatementRunResult prepareStatementRun(const StatementOptions& options, StatementQuerySet& queries,
                                       StatementRunNotices& notices);

// The parameter set the run binds for `options` with the run's three flags (Empresa,
// vFiltraLinhaProduto, TabelaPreco), its lists left empty (the run fills them from the
// resolved memos). Dates must be valid ("dd/mm/yyyy" texts).
StatementParameters statementParametersFor(const StatementOptions& options, double empresa,
                                           double filtraLinhaProduto, double tabelaPreco);

// The query whose rows the chosen layout lists first: Q_Relatorio for PPR_ResultadoVenda,
// Q_Devolucoes for ppReportDevAnalitico, and so on (Q_RelatorioSomenteResumo for the summary).
db::Query& mainQueryOf(StatementQuerySet& queries, StatementLayoutId layout);
QString mainQueryName(StatementLayoutId layout);

// "Não há dados para a Impressão do Relatório!"
QString noDataMessage();

// The refusal of a comparison for the analytic variant.
QString analyticComparisonMessage();

}  // namespace quira
