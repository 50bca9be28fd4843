#pragma once
// The wait of a preview's reads (layout_reader.h): the windows keep painting while the server
// works, and Esc, or closing the preview or the window it belongs to, stops the read. The
// statement under way is then cancelled on the server (db::requestCancel), so the windows
// answer at once and the server stops working; once no statement is under way, the preview
// closes (and a window the person closed closes too).
//
// Other input is dropped while a read waits: a click could start a statement of its own on
// the busy connection. Queued events run (pages arriving, a generation that ended); what
// they would show of a failure waits for the read (db/statement_in_flight.h).
#include <QObject>
#include <QPointer>

#include "statement/layouts/layout_reader.h"

class QWidget;

namespace quira {

class PreviewReadWaiter : public QObject, public ReadWaiter {
public:
    PreviewReadWaiter(QWidget* preview, QWidget* window);

    void wait(PGconn* conn) override;
    bool stopRequested() const override { return m_stop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The person asked to stop; `closing` is the window they closed (the preview for Esc).
    void stop(QWidget* closing);

    QPointer<QWidget> m_preview;
    QPointer<QWidget> m_window;
    bool m_waiting = false;
    bool m_stop = false;
    bool m_cancelSent = false;
    bool m_windowCloses = false;
};

}  // namespace quira
