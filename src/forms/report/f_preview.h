#pragma once
// TF_Preview: the on-screen preview of a report.
//
// A maximised modal window around the page viewer: B_Sair and B_Imprime, the paging panel
// (first, prior, the page field NumEdit1, next, last), the zoom list, and the status strip.
// The caller creates it, calls Execute and releases it afterwards; the window does not own
// the report.
//
// The report is generated the first time the page field gets the focus during a showing
// (which happens as the window opens), once per showing. The page field follows the page
// shown; typing a number and pressing Enter (or leaving the field) goes to that page. In
// the page field, Page Up / Page Down scroll by ten steps and turn the page at the top or
// bottom; Ctrl+Home / Ctrl+End go to the first / last page, Home / End to the top / bottom
// of the page; the arrows scroll by one step. Context menu: Imprime (Ctrl+P), Ir para
// página ... (Ctrl+G), Zoom (Ctrl+Z), Sair (Esc).
#include <QDialog>
#include <memory>

#include "report/document.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace report {
class Report;
}
namespace quira {
class PageViewer;
class PageSource;
}

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches `report` and shows the window modally; returns when it closes.
    void Execute(report::Report& report);
    // Same with pages generated already: the first showing shows them instead of generating.
    void Execute(report::Report& report, report::Document pages);

    QFrame* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* SpeedButton3;  // first page
    QToolButton* SpeedButton4;  // prior page
    TNumEdit* NumEdit1;
    QToolButton* SpeedButton5;  // next page
    QToolButton* SpeedButton6;  // last page
    QComboBox* AdrockComboBox1;
    quira::PageViewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;

    // The report has been generated during this showing.
    bool Executed = false;

    // The generated pages (empty before the first generation).
    const report::Document& document() const { return m_document; }

protected:
    void FormShow();
    void B_SairClick();
    void B_ImprimeClick();
    void NumEdit1Enter();
    void NumEdit1Exit();
    // True when the key was handled here.
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void AdrockComboBox1Change();
    void ppViewer1PageChange(int page);
    void ppViewer1StatusChange(const QString& status);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void generate();
    void buildToolBar();

    report::Report* m_report = nullptr;
    report::Document m_document;
    bool m_pregenerated = false;
    std::unique_ptr<quira::PageSource> m_pages;
};
