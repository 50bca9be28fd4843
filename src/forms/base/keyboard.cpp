/*
 * Shows a window each typed character ahead of its focused control and moves the focus for Enter
 * and for toolbar actions. An application-wide filter turns a key press into a character and
 * passes it to the handler by reference. The result decides what follows: unchanged goes on to the
 * control, cleared is swallowed, changed is sent as a new key press. applyEnterRule fits that
 * contract, since clearing its key argument is how it swallows Enter.
 */
#include "forms/base/keyboard.h"

#include "core/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

namespace quira {

KeyPreview::KeyPreview(QWidget* window, std::function<void(QChar&)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // Installed on the application because a filter on the window itself would not see key presses
    // delivered to its child controls.
    qApp->installEventFilter(this);
}

QChar KeyPreview::typedCharacter(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return {};
    const int key = event.key();
    // Ctrl+letter maps to its control code: Ctrl+C gives 67 - 65 + 1 = 3 and Ctrl+V gives 22. Ctrl
    // with another key types nothing.
    if (mods & Qt::ControlModifier)
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(char16_t(key - Qt::Key_A + 1)) : QChar();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(u'\r');
    case Qt::Key_Escape: return QChar(char16_t(27));
    case Qt::Key_Backspace: return QChar(char16_t(8));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return {};
    default: break;
    }
    const QString text = event.text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    // m_resending lets the substituted key press through without a second preview; the widget
    // check makes the cast below valid.
    if (event->type() != QEvent::KeyPress || m_resending || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window)
        return false;
    // An ignored key event travels up to the parents: preview it once, at the focused
    // control (or at the window when nothing has the focus).
    QWidget* focused = QApplication::focusWidget();
    if (widget != focused && !(widget == m_window && (!focused || focused->window() != m_window)))
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const QChar typed = typedCharacter(*keyEvent);
    if (typed.isNull())
        return false;
    QChar key = typed;
    guarded([&] { m_handler(key); });
    if (key.isNull())
        return true;
    if (key == typed)
        return false;
    // The handler changed the character: the control receives the new one.
    QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    // The new event has key code 0 and no modifiers, so the control must read the character from
    // its text, as typedCharacter does.
    m_resending = true;
    QApplication::sendEvent(widget, &changed);
    m_resending = false;
    return true;
}

namespace {

QTableView* gridOf(QWidget* widget, QWidget* window)
{
    // A cell editor is a descendant of its grid, so the search climbs through the parents. A null
    // widget simply finds nothing.
    for (QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (auto* grid = qobject_cast<QTableView*>(w))
            return grid;
    return nullptr;
}

bool isMultiLine(QWidget* widget, QWidget* window)
{
    for (QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return true;
    return false;
}

void nextColumn(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    if (!model || model->columnCount() == 0)
        return;
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (model->rowCount() == 0)
        return;
    const int columns = model->columnCount();
    int column = current.isValid() ? current.column() : -1;
    // Wraps around and skips hidden columns: with 4 columns, 3 leads to 0, and with column 1
    // hidden, 0 leads to 2. Without a current cell, -1 makes the search start at column 0.
    // Counting the steps ends the loop even if all columns are hidden.
    for (int step = 0; step < columns; ++step) {
        column = (column + 1) % columns;
        if (!grid->isColumnHidden(column))
            break;
    }
    grid->setCurrentIndex(model->index(row, column));
}

bool acceptsTabFocus(QWidget* w, QWidget* window)
{
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
        && w->isVisibleTo(window) && !w->focusProxy();
}

}  // namespace

void focusNextControl(QWidget* window, QWidget* from)
{
    QWidget* start = from ? from : window;
    // The focus chain is a ring, so returning to the start means that no other control qualifies
    // and the focus stays put.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (acceptsTabFocus(w, window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void applyEnterRule(QWidget* window, QChar& key)
{
    if (key != u'\r')
        return;
    QWidget* focused = window->focusWidget();
    if (QTableView* grid = gridOf(focused, window)) {
        nextColumn(grid);
        return;
    }
    if (isMultiLine(focused, window))
        return;
    // Left uncleared, the Enter could travel from a control that ignores it up to QDialog, which
    // would click its default button.
    key = QChar();
    focusNextControl(window, focused);
}

void takeFocusOff(QWidget* window)
{
    QWidget* focused = window->focusWidget();
    if (!focused)
        return;
    // The focus-out event is handled inside this call. A TNumEdit that is out of range takes the
    // focus back there, so the comparison below finds the same control again.
    focused->clearFocus();
    if (window->focusWidget() == focused)
        Abort();
}

}  // namespace quira
