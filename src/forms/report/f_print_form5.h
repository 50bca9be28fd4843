#pragma once
// TF_Print_Form5: the base of every report window.
//
// A filter window whose toolbar starts a report on the screen (B_Visualiza) or on the
// printer (B_Imprime). The base guards both buttons: the focused field's exit check runs
// first (and can stop the click), and a second click while a report is running is refused
// silently. Report windows derive from it, put their filter controls into clientArea() and
// override the click handlers:
//
//   class TF_MeuRelatorio : public TF_Print_Form5 {
//   protected:
//       // One handler for both buttons, told apart by the sender.
//       void B_VisualizaClick(QObject* sender) override
//       {
//           ...validate (showInformation + quira::Abort() on a user error), open queries...
//           if (sender == B_Imprime)
//               printReport(m_report);           // the engine's printer (print dialog)
//           else
//               Preview(sender, m_report);       // TF_Preview, modal; returns when closed
//       }
//       void B_ImprimeClick(QObject* sender) override { B_VisualizaClick(sender); }
//   };
//
// The guard calls EventoVisualizaFilho / EventoImprimeFilho with the clicked button; they
// dispatch to the virtual handlers above unless a descendant stores other handlers there.
// BotaoClicado is true exactly while one of them runs. Failures inside a handler reach the
// exception handler (quira::guarded) after the flag is reset; Abort() ends a click silently.
//
// Export operations (a query to a workbook, a report to a PDF file, and the export dialog)
// are public so any report window can offer them.
#include <QDialog>
#include <functional>
#include <memory>

#include "forms/base/forms.h"

class QPrinter;
class QPrintDialog;
class QToolButton;

namespace db {
class Query;
}
namespace report {
class Report;
}
namespace quira {
class KeyPreview;
class WindowTranslator;
}

class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    // Toolbar, left to right.
    QToolButton* B_Visualiza;
    QToolButton* B_Imprime;
    QToolButton* B_Exportar;  // hidden
    QToolButton* B_Envia;     // hidden
    QToolButton* B_Sair;
    QFrame* toolBarSeparator;
    quira::WindowTranslator* siLang_F_Print_Form5;

    // A report started by one of the two buttons is running.
    bool BotaoClicado = false;
    using ClickHandler = std::function<void(QObject* sender)>;
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;

    // Runs FormCreate once (guarded); later calls do nothing. quira::createForm calls it;
    // otherwise it runs before the first show.
    void runFormCreate();

    // Shows `report` in the preview window (modal); returns when the window closes.
    void Preview(QObject* sender, report::Report& report);
    // Sends `report` to the printer: its device becomes Printer (and it may print to a
    // file); the engine shows the print dialog when the report asks for it.
    void printReport(report::Report& report);

    // The printer dialog with page selection (made on first use); its printer keeps the
    // choices for later prints.
    QPrintDialog* PrintDialog1();
    QPrinter* printer();

    // Export operations.
    // The query to a workbook, cell by cell (0 columns: every field); asks before
    // overwriting; shows the success message. Failures propagate.
    void exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The query to a typed workbook, then offers to open it. Every failure is reported with
    // the export's own message and goes no further.
    void exportar_excel2(db::Query& Q_Registro, const QString& caminho);
    // The report printed into a PDF file; asks before overwriting. The report keeps the
    // PDF device, the file name and the print dialog switched off afterwards.
    void exportar_pdf(report::Report& ppRelatorio, const QString& caminho);
    // The export dialog (TF_RelatorioExportar) for that query and report.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);

    // Window size below the title bar, as the form resource gives it.
    void setClientSize(int width, int height);

public slots:
    // Printer set-up for descendants: shows PrintDialog1; the answer is not used.
    void B_ConfiguraClick();

protected:
    // Processes the pending window messages; clears BotaoClicado.
    virtual void FormCreate();
    virtual void FormShow();
    // The Enter rule; `key` cleared means swallowed.
    virtual void FormKeyPress(QChar& key);
    // The report handlers; empty in the base.
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    // Closes the window.
    virtual void B_SairClick();

    void showEvent(QShowEvent* event) override;

private:
    void ExecutaVisualiza();
    void ExecutaImprime();
    void runGuarded(const ClickHandler& handler, QObject* sender);
    // Opens a workbook with the desktop's application for it; warns when none can.
    void AbrePlanilha(const QString& caminho);
    QWidget* boxParent();

    quira::KeyPreview* m_keyPreview;
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr;
    bool m_created = false;
    bool m_centred = false;
};
