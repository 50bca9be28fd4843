#pragma once
// Message boxes, file dialogs and modal windows: every one goes through this module.
//
// Boxes. Two shapes:
//   messageDlg(text, icon, buttons)            caption from the icon, in the active language:
//                                              "Information", "Warning", "Error", "Confirm"
//                                              (Question icon) — see the captions table
//   messageBox(text, caption, icon, buttons)   the caller's caption ("Atenção", the window's)
// Button captions follow the active language ("&Yes" / "&Sí" / "&Yes"). The answer is the
// button pressed; closing the box answers its escape button (Cancel, else No, else OK).
//
//   if (quira::messageBox("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?",
//                         caption, quira::MessageIcon::Warning,
//                         quira::MessageButton::Yes | quira::MessageButton::No)
//       == quira::MessageButton::No)
//       return;
//
// Modal windows: execModal(window) instead of window->exec(). File dialogs:
// getSaveFileName / getOpenFileName. Print dialogs: execModal(dialog, DialogKind::PrintDialog).
//
// Test hook. A test installs a handler that receives each box or window instead of the real
// dialog, records it, may act on it, and returns the answer:
//
//   std::vector<quira::DialogRequest> shown;
//   quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
//       shown.push_back(r);
//       if (r.kind == quira::DialogKind::ModalWindow) {   // the window is shown (not modal)
//           QTest::keyClicks(r.window->findChild<QLineEdit*>("caminho"), "/tmp/x.pdf");
//           r.window->findChild<QToolButton*>("B_Sair")->click();
//           return quira::DialogAnswer{};                 // exec() returns the window's result
//       }
//       return quira::DialogAnswer::pressing(quira::MessageButton::Yes);
//   });
//
// A handler may itself run code that shows boxes: they reach the same handler. With no hook
// the real dialog is shown.
#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace quira {

enum class DialogKind { MessageBox, ModalWindow, OpenFile, SaveFile, PrintDialog };

enum class MessageIcon { None, Information, Warning, Error, Question };

// In the order buttons appear in a box.
enum class MessageButton : unsigned {
    None = 0,
    Yes = 0x1,
    No = 0x2,
    OK = 0x4,
    Cancel = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    All = 0x80,
    NoToAll = 0x100,
    YesToAll = 0x200,
    Help = 0x400,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct DialogRequest {
    DialogKind kind = DialogKind::MessageBox;
    QString caption;
    QString text;                        // message boxes
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons;
    QStringList buttonCaptions;          // as shown, in order, in the active language
    MessageButton defaultButton = MessageButton::None;
    MessageButton escapeButton = MessageButton::None;
    QWidget* window = nullptr;           // modal windows and print dialogs
    QString directory;                   // file dialogs: start folder or file
    QString filter;                      // file dialogs: "PDF (*.pdf)"
    QString defaultSuffix;               // file dialogs: "xlsx"
};

struct DialogAnswer {
    MessageButton button = MessageButton::None;  // boxes; None answers the escape button
    std::optional<int> result;                   // modal windows: exec()'s result; unset: the
                                                 // window's own result() (set by done())
    QString path;                                // file dialogs; empty means cancelled

    static DialogAnswer pressing(MessageButton button)
    {
        DialogAnswer answer;
        answer.button = button;
        return answer;
    }
    static DialogAnswer choosing(const QString& path)
    {
        DialogAnswer answer;
        answer.path = path;
        return answer;
    }
};

using DialogHook = std::function<DialogAnswer(const DialogRequest&)>;

// Installs the hook (empty: real dialogs again); returns the previous one.
DialogHook setDialogHook(DialogHook hook);
bool dialogHookInstalled();

// Installs a hook for the lifetime of the scope and restores the previous one after.
class DialogHookScope {
public:
    explicit DialogHookScope(DialogHook hook) : m_previous(setDialogHook(std::move(hook))) {}
    ~DialogHookScope() { setDialogHook(std::move(m_previous)); }
    DialogHookScope(const DialogHookScope&) = delete;
    DialogHookScope& operator=(const DialogHookScope&) = delete;

private:
    DialogHook m_previous;
};

// The caption of a button in the active language ("&Sí" for Yes in Spanish).
QString buttonCaption(MessageButton button);
// The caption of messageDlg boxes for the icon, in the active language.
QString messageDlgCaption(MessageIcon icon);

// A box with the caller's caption.
MessageButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                         MessageButtons buttons = MessageButton::OK, QWidget* parent = nullptr);

// A box captioned after its icon ("Warning", "Confirm"...) in the active language.
MessageButton messageDlg(const QString& text, MessageIcon icon,
                         MessageButtons buttons = MessageButton::OK, QWidget* parent = nullptr);

// Shorthands for the one-OK-button boxes of user errors; an empty caption captions the box
// after its icon.
void showInformation(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
void showWarning(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);

// An error box (error icon, OK) with the text: the display of failures before the error
// window takes over.
void showPlainError(const QString& text);

// Makes showPlainError the guard's exception handler (quira::setExceptionHandler).
void installPlainErrorHandler();

// Runs `window` modally and returns its result (QDialog::exec), through the hook when one is
// installed: the window is then shown without a nested loop while the hook runs, and hidden
// after it. `kind` tells the hook what it is (ModalWindow or PrintDialog).
int execModal(QDialog* window, DialogKind kind = DialogKind::ModalWindow);

// File dialogs; an empty text means cancelled. `defaultSuffix` is added to a name typed
// without one.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory = {},
                        const QString& filter = {}, const QString& defaultSuffix = {});
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& directory = {},
                        const QString& filter = {});

}  // namespace quira
