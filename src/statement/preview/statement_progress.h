#pragma once
// Progress of a statement run in a window: a dialog that appears when the work takes longer
// than about half a second, says what is going on (querying, page N) and offers Cancel.
//
// While it lives it is the layer's statement waiter (db/cancel.h): the window keeps painting
// while the server works, and Cancel asks the server to stop the statement under way. Page
// generation reports each band through page(); after Cancel, page() throws
// StatementCancelled so the generation stops between two bands and nothing is shown.
//
//   quira::StatementProgress progress(window, [&](const quira::StatementMessage& m) { showBox(m); });
//   auto r = quira::prepareStatementRun(options, queries, progress);   // Cancel -> Cancelled
//   report::Document pages = quira::generatePages(report, &progress);  // may throw
//
// Until the dialog shows, only non-input events are processed, so the person cannot start a
// second action by clicking elsewhere; once shown it is application-modal.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "db/cancel.h"
#include "statement/run/statement_page_progress.h"
#include "statement/run/statement_run.h"

class QProgressDialog;
class QWidget;

namespace quira {

class StatementProgress : public QObject,
                          public StatementRunNotices,
                          public StatementPageProgress,
                          public db::StatementWaiter {
    Q_OBJECT
public:
    using NoticeHandler = std::function<void(const StatementMessage&)>;

    // `showAfterMs`: delay before the dialog appears.
    StatementProgress(QWidget* parent, NoticeHandler showNotice, int showAfterMs = 500);
    ~StatementProgress() override;

    // StatementRunNotices
    void notice(const StatementMessage& message) override;
    void querying(const QString& queryName) override;
    bool cancelRequested() const override { return m_cancelled; }

    // StatementPageProgress
    void page(int page) override;

    // db::StatementWaiter
    void wait(PGconn* conn) override;

    // Cancel, as the dialog's button does.
    void cancel();
    // The dialog (object name "StatementProgress"); nullptr until it was first needed.
    QProgressDialog* dialog() const { return m_dialog; }
    bool shown() const;

private:
    void tick();
    void sendCancel();
    void setLabel(const QString& text);

    QPointer<QWidget> m_parent;
    NoticeHandler m_showNotice;
    int m_showAfterMs;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    QProgressDialog* m_dialog = nullptr;
    QString m_label;
    PGconn* m_waitingOn = nullptr;
    bool m_cancelled = false;
    QElapsedTimer m_lastCancel;
    int m_page = 0;
    db::StatementWaitScope m_waitScope;
};

}  // namespace quira
