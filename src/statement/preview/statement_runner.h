#pragma once
// The statement run behind the window's preview and print buttons.
//
// One runner per statement window, kept for the window's life: it owns the statement's
// queries, the state of the last run and the seven layouts (built at first use), so a
// second run reuses them. run() does the whole click: the checks, bound lists and queries
// (prepareStatementRun) under a progress dialog with Cancel, the captions and the currency
// column (StatementLayouts::setRunState), then the preview window ("Visualização", modal, owned by
// the statement window and released even when showing fails; it streams the pages and shows
// the first at once) or the printer (every page generated under the progress dialog, then
// the print dialog; printing to a file allowed).
//
//   if (auto message = m_runner->run(statementOptions(), quira::StatementRunner::Output::Preview)) {
//       quira::showStatementMessage(*message, this);
//       focusControl(message->focus);
//       quira::Abort();
//   }
//
// A cancelled run shows nothing and returns no message. Server errors leave as exceptions
// (the guard hands them to the error window); the queries and layouts stay usable.
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "statement/options/statement_options.h"
#include "statement/options/statement_run_state.h"
#include "statement/queries/statement_query_set.h"
#include "statement/run/statement_run.h"

class QWidget;

namespace report {
class PageStore;
}

namespace quira {

class StatementLayouts;

class StatementRunner {
public:
    enum class Output { Preview, Printer };

    // `window` parents the boxes, the progress dialog and the preview.
    explicit StatementRunner(QWidget* window);
    ~StatementRunner();
    StatementRunner(const StatementRunner&) = delete;
    StatementRunner& operator=(const StatementRunner&) = delete;

    // The message that ended the run, if a check or the lack of data did.
    std::optional<StatementMessage> run(const StatementOptions& options, Output output);

    StatementQuerySet& queries() { return m_queries; }
    StatementLayouts& layouts();
    // Options, parameters and captions of the last run that reached its layout.
    const StatementRunState& state() const { return m_state; }
    // Progress dialog delay, in milliseconds (tests shorten it).
    void setProgressDelay(int ms) { m_progressDelay = ms; }
    // Hears of the printer's pages once generated, before the print dialog (to compare them
    // with another run's).
    void setPagesGenerated(std::function<void(const report::PageStore&)> listener)
    {
        m_pagesGenerated = std::move(listener);
    }

private:
    QPointer<QWidget> m_window;
    StatementQuerySet m_queries;
    StatementRunState m_state;
    std::unique_ptr<StatementLayouts> m_layouts;
    int m_progressDelay = 500;
    std::function<void(const report::PageStore&)> m_pagesGenerated;
};

// The preview window over layout `id`, modal, parented by `window`: page 1 shows as soon as it
// is generated; whatever the layouts read from the database they read on this thread (what
// page 1 needs before generation starts, the summary data once page 1 is on screen). With
// `composition` (the run's parameters, outliving the window) its lines open their billing rows.
void previewStatement(StatementLayouts& layouts, StatementLayoutId id, QWidget* window,
                      const StatementParameters* composition = nullptr);

// Shows a message of the run as a box: information boxes carry `window`'s caption unless the
// message names one; warning and error boxes without a caption are captioned after their icon.
void showStatementMessage(const StatementMessage& message, QWidget* window);

}  // namespace quira
