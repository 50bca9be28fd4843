#pragma once
// The base window chain: TF_Global_Form5 (look) -> TF_Single_Form5 (closing, Escape, Enter)
// -> TF_Consult_Form5 (search button, sorting a grid's query by a column title).
//
// Deriving:
//
//   class TF_Minha : public TF_Single_Form5 {
//   public:
//       explicit TF_Minha(QWidget* parent = nullptr) : TF_Single_Form5(parent) {
//           setWindowTitle("Minha janela");
//           auto* edit = new TNumEdit(clientArea());      // controls go in clientArea()
//           edit->setObjectName("edtCodigo");
//           ...
//       }
//   protected:
//       void FormShow() override { TF_Single_Form5::FormShow(); ... }   // base first
//       void B_SairClick() override { ...; TF_Single_Form5::B_SairClick(); }
//   };
//
//   auto* w = quira::createForm<TF_Minha>(parent);   // runs FormCreate
//   quira::execModal(w);                             // or w->show()
//
// Handlers run through quira::guarded: a failure goes to the exception handler, Abort() ends
// the handler silently. FormCreate runs once, from createForm or else before the first show;
// FormShow on every show; FormDestroy when the window is released (release(), deleteLater,
// FormPtr) — a plain `delete` skips a descendant's FormDestroy. Escape clicks B_Sair (exitAction,
// the one item of windowMenu), so a descendant's B_SairClick runs. Enter follows
// quira::applyEnterRule. Object names are the component names: toolBar is ToolBar1,
// windowMenu PopupMenu3, exitAction Sair1, toolBarSeparator ToolButton1.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "forms/base/toolbar.h"

class QAction;
class QFrame;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolButton;

namespace quira {
class KeyPreview;
}

// The common look: a white toolbar strip above the window's own controls.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QWidget* toolBar;
    QFrame* Bevel_Panel;

    // The area below the strip that holds the window's own controls.
    QWidget* clientArea() const { return m_client; }

    // Adds a button, or a divider, at the right end of toolBar.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint);
    QFrame* addToolDivider(const QString& name);

protected:
    // Escape does not close this window on its own (QDialog's default); TF_Single_Form5 does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_client;
    quira::ToolbarStrip m_strip;
};

// Closing, Escape and Enter handling.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair;
    QMenu* windowMenu;
    QAction* exitAction;

    // Runs FormCreate once (guarded); later calls do nothing.
    void runFormCreate();
    // Runs FormDestroy once (guarded); later calls do nothing.
    void runFormDestroy();
    // Releases the window after the current event: FormDestroy, then deletion.
    void release() { deleteLater(); }

protected:
    // Processes the pending window messages.
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormDestroy();
    // The Enter rule; `key` cleared means swallowed.
    virtual void FormKeyPress(QChar& key);
    // Closes the window.
    virtual void B_SairClick();
    // Clicks B_Sair.
    virtual void Sair1Click();

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    quira::KeyPreview* m_keyPreview;
    bool m_created = false;
    bool m_destroyed = false;
};

// A search button and sorting of a grid's query by a column title.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame* toolBarSeparator;
    QToolButton* B_Localiza;
    QToolButton* b_detalhe;
    QToolButton* b_imprime;
    QToolButton* b_grafico;

    // The printer dialog for descendants (made on first use).
    QPrintDialog* PrintDialog1();

    // Sorts `query` (a db::Query) by the field `fieldName`: rewrites its statement lines
    // (see quira::orderByStatement) and opens it again, under the hourglass. A failure goes
    // to the exception handler; the statement keeps the new order clause. Descendants call
    // it from the title click of their grids, with the column's field name.
    template <class Query>
    void CliqueTitulo(Query& query, const QString& fieldName)
    {
        sortQuery(query.sql(), fieldName, [&query] {
            query.close();
            query.open();
        });
    }

protected:
    // Takes the focus off the focused control so that its exit check runs first; ends
    // silently when the control keeps the focus.
    virtual void B_LocalizaClick();

    void sortQuery(QStringList& lines, const QString& fieldName, const std::function<void()>& reopen);

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr;
};

namespace quira {

// The statement lines sorted by `fieldName`: the lines from the last one containing
// "/* Clausula ORDER BY */" on are replaced (without that line, "/* Clausula WHERE */" is
// appended first), then "/* Clausula ORDER BY */" and ORDER BY "<fieldName>" (double quotes
// inside the name doubled) are appended.
QStringList orderByStatement(QStringList lines, const QString& fieldName);

// Creates a window of the chain and runs its FormCreate.
template <class Form, class... Args>
Form* createForm(Args&&... args)
{
    auto* form = new Form(std::forward<Args>(args)...);
    form->runFormCreate();
    return form;
}

// Owns a window of the chain; FormDestroy runs before deletion.
struct FormDeleter {
    void operator()(TF_Single_Form5* form) const
    {
        form->runFormDestroy();
        delete form;
    }
};
template <class Form>
using FormPtr = std::unique_ptr<Form, FormDeleter>;

template <class Form, class... Args>
FormPtr<Form> makeForm(Args&&... args)
{
    return FormPtr<Form>(createForm<Form>(std::forward<Args>(args)...));
}

}  // namespace quira
