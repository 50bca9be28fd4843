#include "statement/preview/statement_runner.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QScopeGuard>
#include <QWidget>

#include "db/cancel.h"
#include "db/errors.h"
#include "forms/base/dialogs.h"
#include "forms/report/f_preview.h"
#include "forms/report/report_devices.h"
#include "report/devices.h"
#include "report/layout.h"
#include "report/page_store.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/preview/statement_composition_window.h"
#include "statement/run/statement_output.h"
#include "statement/preview/statement_progress.h"

namespace quira {

StatementRunner::StatementRunner(QWidget* window) : m_window(window) {}

StatementRunner::~StatementRunner() = default;

StatementLayouts& StatementRunner::layouts()
{
    if (!m_layouts)
        m_layouts = std::make_unique<StatementLayouts>(m_queries);
    return *m_layouts;
}

namespace {

// While the window's thread reads summary data for a preview, the preview keeps painting
// (and a generation waiting for data is heard); input waits until the data is there.
class PaintingWaiter : public db::StatementWaiter {
public:
    void wait(PGconn* conn) override
    {
        db::waitForSocket(conn, 25);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
};

}  // namespace

void previewStatement(StatementLayouts& layouts, StatementLayoutId id, QWidget* window,
                      const StatementParameters* composition)
{
    auto preview = std::make_unique<TF_Preview>(window);  // released when Execute returns or throws
    TF_Preview* p = preview.get();
    if (composition)
        attachComposition(*preview, layouts.layout(id), id, *composition);
    // Lines open in this preview only: later prints and exports of the layout record no hits.
    const auto hitsOff = qScopeGuard([&layouts, id] { layouts.layout(id).recordHits = false; });
    // The database is read here, on the window's thread, never on the preview's worker.
    QObject::connect(p, &TF_Preview::generationStarting, p, [&layouts, id] { layouts.prepare(id); });
    QObject::connect(p, &TF_Preview::firstPageShown, p, [&layouts] {
        PaintingWaiter waiter;
        db::StatementWaitScope scope(&waiter);
        layouts.fetchSummary();
    });
    QObject::connect(p, &TF_Preview::generationStopping, p, [&layouts] { layouts.abandonWaits(); });
    preview->Execute(layouts.layout(id));
}

std::optional<StatementMessage> StatementRunner::run(const StatementOptions& options, Output output)
{
    installReportDevices();
    QWidget* window = m_window.data();
    auto progress = std::make_unique<StatementProgress>(
        window, [window](const StatementMessage& m) { showStatementMessage(m, window); }, m_progressDelay);

    const StatementRunResult r = prepareStatementRun(options, m_queries, *progress);
    if (r.status == StatementRunStatus::Cancelled)
        return std::nullopt;
    if (r.status == StatementRunStatus::Message)
        return r.message;

    m_state = r.state;
    StatementLayouts& all = layouts();
    all.setRunState(m_state);
    report::Report& report = all.layout(r.layout);

    if (output == Output::Preview) {
        // The preview generates its pages itself and shows the first at once; closing it
        // stops the generation. The progress dialog covered what page 1 waits for.
        progress.reset();
        previewStatement(all, r.layout, window, &m_state.parameters);
        return std::nullopt;
    }

    report::PageStore pages;
    try {
        generatePages(report, pages, progress.get());
    } catch (const StatementCancelled&) {
        return std::nullopt;
    } catch (const db::DatabaseError& e) {
        if (progress->cancelRequested() && db::isCancellation(e))
            return std::nullopt;
        throw;
    }
    progress.reset();
    if (m_pagesGenerated)
        m_pagesGenerated(pages);
    report.allowPrintToFile = true;
    report.device = report::Device::Printer;
    QPrinter printer(QPrinter::HighResolution);
    report::PrintOptions print;
    print.showDialog = report.showPrintDialog;
    print.allowPrintToFile = report.allowPrintToFile;
    print.outputFile = report.fileName;
    print.title = report.documentTitle;
    report::printDocument(pages, printer, print);
    return std::nullopt;
}

void showStatementMessage(const StatementMessage& message, QWidget* window)
{
    MessageIcon icon = MessageIcon::Information;
    switch (message.icon) {
    case StatementMessageIcon::Information:
        icon = MessageIcon::Information;
        break;
    case StatementMessageIcon::Warning:
        icon = MessageIcon::Warning;
        break;
    case StatementMessageIcon::Error:
        icon = MessageIcon::Error;
        break;
    }
    if (!message.caption.isEmpty())
        messageBox(message.text, message.caption, icon, MessageButton::OK, window);
    else if (icon == MessageIcon::Information && window)
        messageBox(message.text, window->windowTitle(), icon, MessageButton::OK, window);
    else
        messageDlg(message.text, icon, MessageButton::OK, window);
}

}  // namespace quira
