/*
 * Shows message boxes, file dialogs and modal windows, or describes them to an installed hook that
 * answers in the user's place. The box functions build a DialogRequest with boxRequest, which
 * settles buttons, captions, default and escape, and pass it to runBox, which chooses between hook
 * and real box. execModal and runFileDialog make the same choice themselves. The hook is a single
 * process-wide value with no lock, and callers run a copy of it, so replacing it during a call
 * does not destroy the function being run.
 */
#include "forms/base/dialogs.h"

#include "core/guard.h"
#include "core/language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <array>

namespace quira {
namespace {

DialogHook& installedHook()
{
    static DialogHook hook;
    return hook;
}

struct ButtonRow {
    MessageButton button;
    QMessageBox::ButtonRole role;
    std::array<const char16_t*, 3> captions;  // Portuguese, Spanish, English
};

// The message-box buttons in the order they appear; the Portuguese column holds the
// English words.
const ButtonRow kButtons[] = {
    {MessageButton::Yes, QMessageBox::YesRole, {u"&Yes", u"&Sí", u"&Yes"}},
    {MessageButton::No, QMessageBox::NoRole, {u"&No", u"&No", u"&No"}},
    {MessageButton::OK, QMessageBox::AcceptRole, {u"OK", u"OK", u"OK"}},
    {MessageButton::Cancel, QMessageBox::RejectRole, {u"Cancel", u"Cancelar", u"Cancel"}},
    {MessageButton::Abort, QMessageBox::RejectRole, {u"&Abort", u"&Abortar", u"&Abort"}},
    {MessageButton::Retry, QMessageBox::AcceptRole, {u"&Retry", u"&Reintente", u"&Retry"}},
    {MessageButton::Ignore, QMessageBox::AcceptRole, {u"&Ignore", u"&Pasar por alto", u"&Ignore"}},
    {MessageButton::All, QMessageBox::YesRole, {u"&All", u"&Todo", u"&All"}},
    {MessageButton::NoToAll, QMessageBox::NoRole, {u"N&o to All", u"N&o a todo", u"N&o to All"}},
    {MessageButton::YesToAll, QMessageBox::YesRole, {u"Yes to &All", u"Sí &a todo", u"Yes to &All"}},
    {MessageButton::Help, QMessageBox::HelpRole, {u"&Help", u"&Ayudar", u"&Help"}},
};

struct CaptionRow {
    MessageIcon icon;
    std::array<const char16_t*, 3> captions;
};

const CaptionRow kCaptions[] = {
    {MessageIcon::Warning, {u"Warning", u"Advertencia", u"Warning"}},
    {MessageIcon::Error, {u"Error", u"Error", u"Error"}},
    {MessageIcon::Information, {u"Information", u"Información", u"Information"}},
    {MessageIcon::Question, {u"Confirm", u"Confirmar", u"Confirm"}},
};

// Turns the 1-based text language into a column of the caption arrays: 2 gives index 1, so Yes
// reads "&Sí". The value must lie between 1 and 3, because the arrays are indexed without a bounds
// check.
int captionIndex() { return ActiveLanguage::instance().textLanguage() - 1; }

// The default button: OK, else Yes, else Retry; the escape button: Cancel, else No, else OK.
MessageButton firstOf(MessageButtons buttons, std::initializer_list<MessageButton> order)
{
    // The order of the list sets the priority, not the bit values. For Yes | No the default list
    // (OK, Yes, Retry) gives Yes and the escape list (Cancel, No, OK) gives No; Abort | Ignore
    // matches neither list and gives None.
    for (MessageButton b : order)
        if (buttons.testFlag(b))
            return b;
    return MessageButton::None;
}

DialogRequest boxRequest(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons)
{
    DialogRequest request;
    request.kind = DialogKind::MessageBox;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    // An empty set becomes OK before anything is derived from it, so such a box still has a
    // button, which is both default and escape.
    if (!buttons)
        buttons = MessageButton::OK;
    request.buttons = buttons;
    // Walking the table rather than the flags fixes the order of the captions: No | Yes and Yes |
    // No both list "&Yes" first.
    for (const ButtonRow& row : kButtons)
        if (buttons.testFlag(row.button))
            request.buttonCaptions << buttonCaption(row.button);
    request.defaultButton = firstOf(buttons, {MessageButton::OK, MessageButton::Yes, MessageButton::Retry});
    request.escapeButton = firstOf(buttons, {MessageButton::Cancel, MessageButton::No, MessageButton::OK});
    return request;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

MessageButton showRealBox(const DialogRequest& request, QWidget* parent)
{
    QMessageBox box(boxIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    // Buttons added by text and role have no standard button value of their own, so the map leads
    // from the clicked widget back to its MessageButton.
    QMap<QAbstractButton*, MessageButton> answers;
    for (const ButtonRow& row : kButtons) {
        if (!request.buttons.testFlag(row.button))
            continue;
        // The caption comes from the table instead of Qt's standard buttons, so it follows the
        // active language and not Qt's own translations.
        QPushButton* button = box.addButton(buttonCaption(row.button), row.role);
        answers.insert(button, row.button);
        if (row.button == request.defaultButton)
            box.setDefaultButton(button);
        if (row.button == request.escapeButton)
            box.setEscapeButton(button);
    }
    box.exec();
    // A clicked button that is null or not in the map counts as the escape button.
    return answers.value(box.clickedButton(), request.escapeButton);
}

MessageButton runBox(const DialogRequest& request, QWidget* parent)
{
    if (installedHook()) {
        DialogHook hook = installedHook();  // the hook may replace itself while it runs
        const DialogAnswer answer = hook(request);
        return answer.button == MessageButton::None ? request.escapeButton : answer.button;
    }
    // Widgets cannot be created without an application object, so the box is answered as if it had
    // been closed.
    if (!qApp)
        return request.escapeButton;
    return showRealBox(request, parent);
}

}  // namespace

DialogHook setDialogHook(DialogHook hook)
{
    DialogHook previous = std::move(installedHook());
    installedHook() = std::move(hook);
    return previous;
}

bool dialogHookInstalled() { return bool(installedHook()); }

QString buttonCaption(MessageButton button)
{
    // Matches one single button: None or a combination of flags has no row and gives an empty
    // caption.
    for (const ButtonRow& row : kButtons)
        if (row.button == button)
            return QString::fromUtf16(row.captions[captionIndex()]);
    return {};
}

QString messageDlgCaption(MessageIcon icon)
{
    for (const CaptionRow& row : kCaptions)
        if (row.icon == icon)
            return QString::fromUtf16(row.captions[captionIndex()]);
    // MessageIcon::None has no row in the table, so such a box is captioned with the application's
    // name.
    return QApplication::applicationName();
}

MessageButton messageBox(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons,
                         QWidget* parent)
{
    return runBox(boxRequest(text, caption, icon, buttons), parent);
}

MessageButton messageDlg(const QString& text, MessageIcon icon, MessageButtons buttons, QWidget* parent)
{
    return runBox(boxRequest(text, messageDlgCaption(icon), icon, buttons), parent);
}

void showInformation(const QString& text, const QString& caption, QWidget* parent)
{
    if (caption.isEmpty())
        messageDlg(text, MessageIcon::Information, MessageButton::OK, parent);
    else
        messageBox(text, caption, MessageIcon::Information, MessageButton::OK, parent);
}

void showWarning(const QString& text, const QString& caption, QWidget* parent)
{
    if (caption.isEmpty())
        messageDlg(text, MessageIcon::Warning, MessageButton::OK, parent);
    else
        messageBox(text, caption, MessageIcon::Warning, MessageButton::OK, parent);
}

void showPlainError(const QString& text) { messageDlg(text, MessageIcon::Error, MessageButton::OK); }

void installPlainErrorHandler()
{
    setExceptionHandler([](std::exception_ptr failure) {
        showPlainError(QString::fromUtf8(exceptionText(failure)));
    });
}

int execModal(QDialog* window, DialogKind kind)
{
    if (!installedHook())
        return window->exec();
    DialogRequest request;
    request.kind = kind;
    request.caption = window->windowTitle();
    request.window = window;
    // The hook may close and delete the window, for instance when it has WA_DeleteOnClose set; the
    // guard turns null then.
    QPointer<QDialog> guard(window);
    // Clears the result of an earlier run, so a hook that leaves the window alone returns 0
    // (Rejected) and not an old value.
    window->setResult(0);
    // show() returns at once, so the hook works on a visible window without an event loop having
    // to be left afterwards.
    window->show();
    DialogHook hook = installedHook();
    const DialogAnswer answer = hook(request);
    // With the window gone its result() cannot be read, so only a result given by the hook counts,
    // else 0.
    if (!guard)
        return answer.result.value_or(0);
    // The hook's explicit result wins over the window's own. If the hook clicks a button that
    // calls accept() and leaves the result unset, result() is 1 and 1 is returned.
    const int result = answer.result.value_or(window->result());
    window->hide();
    return result;
}

namespace {

QString runFileDialog(DialogKind kind, QWidget* parent, const QString& caption, const QString& directory,
                      const QString& filter, const QString& defaultSuffix)
{
    if (installedHook()) {
        DialogRequest request;
        request.kind = kind;
        request.caption = caption;
        request.directory = directory;
        request.filter = filter;
        request.defaultSuffix = defaultSuffix;
        DialogHook hook = installedHook();
        // The path is returned exactly as the hook gave it: defaultSuffix is only reported in the
        // request, not appended, so a hook that wants a suffix has to include it.
        return hook(request).path;
    }
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), caption, directory, filter);
    dialog.setAcceptMode(kind == DialogKind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type a name that does not exist yet, which saving needs; ExistingFile
    // accepts only a file that is there. Both modes select a single file, which is why the first
    // entry is enough below.
    dialog.setFileMode(kind == DialogKind::SaveFile ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                        const QString& defaultSuffix)
{
    return runFileDialog(DialogKind::SaveFile, parent, caption, directory, filter, defaultSuffix);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    return runFileDialog(DialogKind::OpenFile, parent, caption, directory, filter, {});
}

}  // namespace quira
