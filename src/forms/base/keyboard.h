#pragma once
// Keyboard rules shared by every window: key preview, the Enter rule, and taking the focus
// off the focused control before a toolbar action.
#include <QChar>
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace quira {

// Key preview: the window sees each typed character before its focused control.
// `handler` receives the character (Enter is '\r', Escape 27, Backspace 8, Ctrl+letter 1..26)
// and may clear it (QChar()) to swallow the key, or change it to another character, which the
// control then receives instead. Keys that type no character (arrows, function keys) are not
// previewed. Owned by the window.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    KeyPreview(QWidget* window, std::function<void(QChar& key)> handler);

    // The character a key press types, as the rules see it; QChar() for none.
    static QChar typedCharacter(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void(QChar&)> m_handler;
    bool m_resending = false;
};

// The Enter rule of the windows. For '\r' with the focus in `window`:
// - in a grid (QTableView, or an editor inside one): the current column moves one to the
//   right, from the last back to the first; the key is left for the grid as well;
// - in a multi-line text (QTextEdit, QPlainTextEdit): nothing, the key types a line break;
// - elsewhere: the key is swallowed (cleared) and the focus moves to the next control in
//   tab order.
// Other keys are left alone.
void applyEnterRule(QWidget* window, QChar& key);

// Moves the focus to the next control of `window` in tab order after `from`.
void focusNextControl(QWidget* window, QWidget* from);

// Takes the focus off the focused control of `window` so that its exit check runs now (the
// window keeps no focused control). When the control refuses to let the focus go (its check
// failed and it took the focus back), ends with Abort(): the caller's action stops silently.
void takeFocusOff(QWidget* window);

}  // namespace quira
