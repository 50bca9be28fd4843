#pragma once
// TF_Erro: the error window and the application's handler of failures.
//
// One instance lives from load to LibExit (global F_Erro); DBSync makes its Translate the
// handler that quira::handleException calls for every failure but the silent abort.
//
// Translate(sender, failure) looks at the failure's message text only:
//
//   - contains "CTB_ONLINE" (exact case, anywhere): the accounting branch. The server records
//     the inconsistencies (pkg_inconsistencia_contabil.grava_inconsistencia()), the viewer
//     TF_ProcessarContabilizacaoInconsistencia is shown modally when it lists any, and the
//     clearing step (zera_inconsistencia(), then DELETE FROM the table) runs whatever
//     happened to the viewer. Nothing else is shown. A failure of the recording step or of
//     the clearing step leaves Translate as an exception.
//
//   - anything else: the ordinary branch. The message is kept in sMensagemTecnica, the
//     server translates it ("select pkg_erro.mensagem_erro(:1) mensagem from dual", the
//     message bound as text), the memo shows the translation line by line and the window
//     is shown modally (through quira::execModal). When the translation itself fails (no
//     connection, a broken function) the memo shows the technical text instead: the user
//     always sees the failure.
//
// The memo's pop-up menu copies both texts (copyTechnicalInfoAction) or closes the window
// (closeAction, Enter). The window is borderless, 479 by 208 pixels, centred on the screen.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    // Each control's object name is its component name (on the right): tests and the
    // window's translations find it by that name.
    QLabel* backgroundPicture;         // Image1, fills the window
    QLabel* iconPicture;               // Image2
    QPlainTextEdit* messageMemo;       // Memo1
    QToolButton* okButton;             // SpeedButton1
    QMenu* memoMenu;                   // PopupMenu1
    QAction* copyTechnicalInfoAction;  // Copiarinformaestcnicas1
    QAction* closeAction;              // Fechar1

    // The untranslated message of the last failure shown by the ordinary branch.
    QString sMensagemTecnica;

    // The marker of failed accounting postings.
    static QString marcadorContabil() { return QStringLiteral("CTB_ONLINE"); }

    // The exception handler. Consumes the failure; throws only when a step of the
    // accounting branch fails (see above).
    void Translate(QObject* sender, std::exception_ptr failure);
    void Translate(QObject* sender, const QString& message);

    // Closes the modal window with the OK result.
    void SpeedButton1Click();
    // Puts informacoesTecnicas() on the clipboard.
    void Copiarinformaestcnicas1Click();

    // The five items "****** Mensagem Exibida ******", the memo's text (each line ended by
    // CR LF), "", "****** Mensagem Técnica ******" and sMensagemTecnica, each followed by CR LF.
    QString informacoesTecnicas() const;
    // The memo as a list of lines (no lines when it is empty).
    QStringList memoLines() const;

private:
    void translateAccounting();
    void translateOrdinary(const QString& message);
    void setMemoText(const QString& text);
    void showCentred();
};
