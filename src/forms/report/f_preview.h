#pragma once
// TF_Preview: the on-screen preview of a report.
//
// A maximised modal window around the page viewer: B_Sair and B_Imprime, the paging panel
// (first, prior, the page field NumEdit1, next, last), the zoom list, and the status strip.
// The caller creates it, calls Execute and releases it afterwards; the window does not own
// the report.
//
// The report is generated the first time the page field gets the focus during a showing
// (which happens as the window opens), once per showing, on a worker thread into a page
// store on disk: page 1 shows as soon as it exists, whatever the report's length, and the
// window stays responsive while the rest generate. The page count in the status grows as
// pages arrive; a page asked for before it exists is shown when it does, the status saying
// how far generation is. A two-pass report shows its first pass as it streams (the page
// count in the pages reads "…" until that pass ends) and each page of the second pass
// replaces its first-pass twin as it arrives. Closing the window cancels the generation.
// Handlers therefore run on the worker thread: they read the layout and the rows in memory,
// never a widget and never the database. What a report reads from the database it reads on
// the window's thread, around the signals below (generationStarting before the worker starts,
// firstPageShown once page 1 is on screen, generationStopping before a running generation is
// cancelled, so that a worker waiting for the window's thread can give up).
//
// Components the window description names keep their names as object names (tests and
// translations find them by it); the members say what they are. The page field follows the
// page shown; typing a number and pressing Enter (or leaving the field) goes to that page. In
// the page field, Page Up / Page Down scroll by ten steps and turn the page at the top or
// bottom; Ctrl+Home / Ctrl+End go to the first / last page, Home / End to the top / bottom
// of the page; the arrows scroll by one step. Context menu: Imprime (Ctrl+P), Ir para
// página ... (Ctrl+G), Zoom (Ctrl+Z), Sair (Esc).
#include <QDialog>
#include <QPoint>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <vector>
#include <memory>
#include <thread>

#include "report/document.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace report {
class PageStore;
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

    // Members; the object name each carries in brackets.
    QFrame* toolBar;                   // [ToolBar1]
    QToolButton* B_Sair;               // [B_Sair]
    QToolButton* B_Imprime;            // [B_Imprime]
    QToolButton* firstPageButton;      // [SpeedButton3]
    QToolButton* priorPageButton;      // [SpeedButton4]
    TNumEdit* pageField;               // [NumEdit1]
    QToolButton* nextPageButton;       // [SpeedButton5]
    QToolButton* lastPageButton;       // [SpeedButton6]
    QComboBox* zoomList;               // [AdrockComboBox1]
    quira::PageViewer* viewer;         // [ppViewer1]
    QFrame* statusPanel;               // [Panel1]
    QLabel* L_Status;                  // [L_Status]
    QMenu* contextMenu;                // [PopupMenu1]
    QAction* printAction;              // [Imprime1]
    QAction* goToPageAction;           // [Irparapgina1]
    QAction* zoomAction;               // [Zoom1]
    QAction* exitAction;               // [Sair1]

    // Lines that open (f_preview_drill.cpp): once the pages are generated, the pointer over a
    // band that lineOpenable accepts highlights it and the status line says it opens; a click
    // selects it; a double click, or Enter on the selected band, calls openLine.
    std::function<bool(const report::Hit&)> lineOpenable;
    std::function<void(const report::Hit&)> openLine;
    static QString openableStatus() { return QStringLiteral("Duplo clique ou Enter abre a composição desta linha"); }
    // The hits of page `page` (1-based); none while it is not there.
    std::vector<report::Hit> pageHits(int page) const;
    // The band that opens under `viewportPos` of the viewer's viewport, if any.
    std::optional<report::Hit> openableHitAt(QPoint viewportPos) const;
    // The band a click selected on the page shown.
    std::optional<report::Hit> selectedLine() const { return m_selected; }
    // Where on its page (mm) the double click that opens a line falls, during openLine; none
    // for a line opened with Enter.
    std::optional<QPointF> openedAt() const { return m_openedAt; }

    // The report Execute attached; nullptr before.
    report::Report* report() const { return m_report; }
    // The texts page `page` (1-based) prints, in drawing order, as a person reads them on
    // screen; none while the page is not there.
    QStringList pageTexts(int page) const;

    // The report has been generated, every page of it, during this showing.
    bool Executed = false;
    // Generation runs (on the worker thread) at the moment.
    bool generating() const { return m_worker.joinable(); }
    // The status line's text after a generation failed (the error window says why).
    static QString failedStatus() { return QStringLiteral("Erro ao gerar o relatório"); }

signals:
    // On the window's thread: a generation is about to start on the worker.
    void generationStarting();
    // On the window's thread, once per generation: its first page has been drawn.
    void firstPageShown();
    // On the window's thread: a running generation is being cancelled (the window closes).
    void generationStopping();

protected:
    void FormShow();
    void B_SairClick();
    void B_ImprimeClick();
    void NumEdit1Enter();
    void NumEdit1Exit();
    // True when the key was handled here. Handlers keep the names the window description
    // gives them (NumEdit1 is the page field, AdrockComboBox1 the zoom list, ppViewer1 the
    // viewer).
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void AdrockComboBox1Change();
    void ppViewer1PageChange(int page);
    void ppViewer1StatusChange(const QString& status);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void hideEvent(QHideEvent* event) override;

private:
    void generate();
    void buildToolBar();
    // Called on the GUI thread when the store got pages, and once when generation ended.
    void pagesArrived();
    void generationFinished(std::exception_ptr failure);
    // Cancels a running generation and waits for the worker to stop.
    void stopGeneration();
    // Waits (events still served, input not) until the running generation ends.
    void waitForGeneration();

    report::Report* m_report = nullptr;
    report::Document m_document;
    bool m_pregenerated = false;
    bool m_started = false;
    // The last generation of this showing failed: the page field does not start another
    // (one failure, one error window), the status line says so until printing tries again.
    bool m_failed = false;
    std::unique_ptr<quira::PageSource> m_pages;
    // Lines that open: the band selected, the hits of the page last asked for.
    void installDrill();
    bool drillEvent(QObject* watched, QEvent* event);
    std::optional<report::Hit> m_selected;
    std::optional<QPointF> m_openedAt;
    mutable int m_hitsPage = 0;
    mutable std::vector<report::Hit> m_hits;
    std::unique_ptr<report::PageStore> m_store;
    std::thread m_worker;
    std::atomic<bool> m_notifyPending{false};
    int m_knownCount = 0;
    bool m_firstPageSignalled = false;
};
