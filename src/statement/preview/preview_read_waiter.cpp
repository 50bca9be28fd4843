/*
 * Keeps the windows painting while a preview's read waits on the server, and turns Esc or a close
 * into a stop of that read. wait() alternates a short watch of the socket with one turn of the
 * event loop; during that turn eventFilter(), installed on the whole application, drops input and
 * passes Esc and closes to stop(). stop() sets the flag that wait() acts on and leaves the closing
 * itself to db::afterStatements.
 */
#include "statement/preview/preview_read_waiter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "db/statement_in_flight.h"

namespace quira {
namespace {

// Short enough that painting and Esc feel immediate; the socket wakes the wait earlier.
constexpr int kEventTurnMs = 25;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

}  // namespace

PreviewReadWaiter::PreviewReadWaiter(QWidget* preview, QWidget* window) : m_preview(preview), m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void PreviewReadWaiter::wait(PGconn* conn)
{
    db::waitForSocket(conn, kEventTurnMs);
    m_waiting = true;
    QCoreApplication::processEvents();
    m_waiting = false;
    // Tried again on each later wait until requestCancel returns true.
    if (m_stop && !m_cancelSent)
        m_cancelSent = db::requestCancel(conn);
}

bool PreviewReadWaiter::eventFilter(QObject* watched, QEvent* event)
{
    // m_waiting is set only around wait()'s processEvents, so at other times events pass
    // untouched.
    if (!m_waiting)
        return false;
    if (event->type() == QEvent::Close && watched->isWidgetType()
        && (watched == m_preview || watched == m_window)) {
        event->ignore();
        stop(static_cast<QWidget*>(watched));
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        stop(m_preview);
    return isInput(event->type());
}

void PreviewReadWaiter::stop(QWidget* closing)
{
    // Closing the window after Esc still counts: m_stop is already set, but closeWindow is true
    // this once, so only the window's close is queued.
    const bool closeWindow = closing && closing == m_window && !m_windowCloses;
    if (m_stop && !closeWindow)
        return;
    m_windowCloses = m_windowCloses || closeWindow;
    const bool first = !m_stop;
    m_stop = true;
    if (first) {
        db::afterStatements([preview = m_preview] {
            if (preview)
                preview->close();
        });
    }
    if (closeWindow) {
        db::afterStatements([window = m_window] {
            if (window)
                window->close();
        });
    }
}

}  // namespace quira
