/*
 * Shows a report in a modal window while a worker thread is still generating it, and prints it.
 * Execute keeps the report and shows the window; entering the page field, or a timer where focus
 * never comes, starts generate(). The worker fills m_store, whose listener queues pagesArrived on
 * the window's thread, and a last queued call, generationFinished, joins the worker and sets
 * Executed or m_failed. The viewer reads m_pages, which refers to m_store or m_document, so it is
 * detached before the pages are replaced, and the worker is joined before the members are
 * destroyed.
 */
#include "forms/report/f_preview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHideEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/report/glyphs.h"
#include "forms/report/page_viewer.h"
#include "forms/report/report_devices.h"
#include "report/devices.h"
#include "report/layout.h"
#include "report/page_store.h"

namespace {

const QColor kNavy(0, 0, 128);
constexpr int kPageKeySteps = 10;

// The generated document as the viewer reads it.
class DocumentPages : public quira::PageSource {
public:
    explicit DocumentPages(const report::Document& document) : m_document(document) {}
    int pageCount() const override { return m_document.pageCount(); }
    QSizeF pageSizeMm(int) const override { return m_document.paperSize; }
    void drawPage(int page, QImage& image, double pixelsPerMm) const override
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The viewer counts pages from 1 and the document from 0: page 1 is drawn from index 0.
        report::renderPage(m_document, page - 1, painter, pixelsPerMm);
    }

private:
    const report::Document& m_document;
};

// The page store as the viewer reads it while the worker fills it.
class StoredPages : public quira::PageSource {
public:
    explicit StoredPages(const report::PageStore& store) : m_store(store) {}
    int pageCount() const override { return m_store.pageCount(); }
    QSizeF pageSizeMm(int) const override { return m_store.paperSize(); }
    bool complete() const override { return m_complete; }
    // The page count grows while the worker runs and can't show that the report is finished, so
    // generationFinished sets this flag.
    void setComplete() { m_complete = true; }
    void drawPage(int page, QImage& image, double pixelsPerMm) const override
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The page is drawn inside the callback and no reference to it is kept, because the worker
        // may still be adding or replacing pages. count is passed on to renderPage with it.
        m_store.withPage(page, [&](const report::Page& p, const report::Document& resources, int count) {
            report::renderPage(p, resources, count, painter, pixelsPerMm);
        });
    }

private:
    const report::PageStore& m_store;
    bool m_complete = false;
};

QFont boldFont(int points)
{
    QFont font(QStringLiteral("MS Sans Serif"), points);
    font.setBold(true);
    return font;
}

QLabel* navyLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton* barButton(const QString& name, const QString& caption, const QString& hint, const QIcon& icon,
                       QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A click leaves the focus in the page field. Taking the focus would run NumEdit1Exit and jump
    // to the typed page before the button acts.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(64, 48);
    button->setFont(boldFont(8));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, kNavy);
    button->setPalette(palette);
    return button;
}

QToolButton* speedButton(const QString& name, const QString& hint, const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 24);
    return button;
}

QFrame* loweredPanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

// The menu shortcuts win over the page field's own editing keys (Ctrl+Z is undo there).
bool isMenuShortcut(const QKeyEvent& key)
{
    // Keys from the numeric pad carry KeypadModifier, which is ignored here. Escape must come
    // alone, and P, G and Z need Ctrl and nothing else: Ctrl+Shift+P doesn't match.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier)
        return key.key() == Qt::Key_Escape;
    if (mods == Qt::ControlModifier)
        return key.key() == Qt::Key_P || key.key() == Qt::Key_G || key.key() == Qt::Key_Z;
    return false;
}

}  // namespace

TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    quira::installReportDevices();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Comes first because the actions and connections below use the buttons, the page field and
    // the zoom list it creates.
    buildToolBar();
    layout->addWidget(toolBar);

    viewer = new quira::PageViewer(this);
    viewer->setObjectName(QStringLiteral("ppViewer1"));
    viewer->setDeadSpace(30);
    viewer->setPageColor(palette().color(QPalette::Base));
    viewer->setFrameShape(QFrame::NoFrame);
    layout->addWidget(viewer, 1);

    statusPanel = new QFrame(this);
    statusPanel->setObjectName(QStringLiteral("Panel1"));
    statusPanel->setFixedHeight(15);
    statusPanel->setFrameShape(QFrame::NoFrame);
    auto* statusRow = new QHBoxLayout(statusPanel);
    statusRow->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), statusPanel);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(boldFont(8));
    QPalette statusPalette = L_Status->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPalette);
    statusRow->addWidget(L_Status, 1);
    layout->addWidget(statusPanel);

    // Context menu; its shortcuts work anywhere in the window.
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [this](const char* name, const QString& caption, const QKeySequence& shortcut) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        contextMenu->addAction(action);
        // Adding the action to the window as well as to the menu lets its shortcut work while the
        // menu is closed.
        addAction(action);
        return action;
    };
    printAction = addItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    contextMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    goToPageAction = addItem("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    zoomAction = addItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    contextMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
    exitAction = addItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    // The menu items click the buttons, so both ways run the same guarded handler, and a disabled
    // button would also stop its menu item.
    connect(printAction, &QAction::triggered, B_Imprime, &QToolButton::click);
    connect(exitAction, &QAction::triggered, B_Sair, &QToolButton::click);
    connect(goToPageAction, &QAction::triggered, this, [this] { pageField->setFocus(Qt::ShortcutFocusReason); });
    connect(zoomAction, &QAction::triggered, this, [this] { zoomList->setFocus(Qt::ShortcutFocusReason); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu->popup(mapToGlobal(at)); });
    viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(viewer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu->popup(viewer->mapToGlobal(at)); });

    connect(B_Sair, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_SairClick(); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_ImprimeClick(); }); });
    connect(firstPageButton, &QToolButton::clicked, viewer, &quira::PageViewer::firstPage);
    connect(priorPageButton, &QToolButton::clicked, viewer, &quira::PageViewer::priorPage);
    connect(nextPageButton, &QToolButton::clicked, viewer, &quira::PageViewer::nextPage);
    connect(lastPageButton, &QToolButton::clicked, viewer, &quira::PageViewer::lastPage);
    // activated comes only from a choice by the user, so setCurrentIndex in FormShow doesn't run
    // the handler.
    connect(zoomList, &QComboBox::activated, this,
            [this] { quira::guarded([this] { AdrockComboBox1Change(); }); });
    connect(viewer, &quira::PageViewer::pageChanged, this, &TF_Preview::ppViewer1PageChange);
    connect(viewer, &quira::PageViewer::statusChanged, this, &TF_Preview::ppViewer1StatusChange);

    pageField->OnEnter = [this](TNumEdit&) { NumEdit1Enter(); };
    pageField->OnExit = [this](TNumEdit&) { NumEdit1Exit(); };
    pageField->installEventFilter(this);
    installDrill();
    setTabOrder(pageField, zoomList);
}

TF_Preview::~TF_Preview()
{
    // Must come first: the worker writes to m_store and calls back into this object, and
    // destroying a std::thread that is still joinable ends the program.
    stopGeneration();
    // Nothing may reach the viewer or the pages while they go away.
    pageField->OnEnter = nullptr;
    pageField->OnExit = nullptr;
    disconnect(viewer, nullptr, this, nullptr);
    // The viewer is a child widget, deleted after this class's members, so it must not keep a
    // pointer to m_pages.
    viewer->setSource(nullptr);
}

void TF_Preview::buildToolBar()
{
    toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(55);
    // A line along the bottom edge.
    toolBar->setStyleSheet(QStringLiteral("QFrame#ToolBar1 { border: none; border-bottom: 1px solid palette(mid); }"));
    auto* row = new QHBoxLayout(toolBar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(4);

    B_Sair = barButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                       quira::glyphs::exit(), toolBar);
    B_Imprime = barButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), quira::glyphs::print(), toolBar);
    row->addWidget(B_Sair);
    row->addWidget(B_Imprime);
    auto* divider = new QFrame(toolBar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);

    QFrame* paging = loweredPanel(QStringLiteral("PanelPaginacao"), toolBar);
    auto* pagingColumn = new QVBoxLayout(paging);
    pagingColumn->setContentsMargins(6, 2, 6, 3);
    pagingColumn->setSpacing(1);
    pagingColumn->addWidget(navyLabel(QStringLiteral("Paginação"), paging));
    auto* pagingRow = new QHBoxLayout;
    pagingRow->setSpacing(2);
    firstPageButton = speedButton(QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"),
                               quira::glyphs::first(), paging);
    priorPageButton = speedButton(QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                               quira::glyphs::prior(), paging);
    pageField = new TNumEdit(paging);
    pageField->setObjectName(QStringLiteral("NumEdit1"));
    pageField->setToolTip(QStringLiteral("Ir para a página ..."));
    pageField->setAlignment(Qt::AlignHCenter);
    pageField->setDecimals(0);
    pageField->setShowSeparator(true);
    pageField->setFont(boldFont(10));
    pageField->setFixedSize(64, 24);
    pageField->setValue(1);
    nextPageButton = speedButton(QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                               quira::glyphs::next(), paging);
    lastPageButton = speedButton(QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                               quira::glyphs::last(), paging);
    for (QWidget* w : std::initializer_list<QWidget*>{firstPageButton, priorPageButton, pageField, nextPageButton, lastPageButton})
        pagingRow->addWidget(w);
    pagingColumn->addLayout(pagingRow);
    row->addWidget(paging);

    QFrame* zoom = loweredPanel(QStringLiteral("PanelZoom"), toolBar);
    auto* zoomColumn = new QVBoxLayout(zoom);
    zoomColumn->setContentsMargins(6, 2, 6, 3);
    zoomColumn->setSpacing(1);
    zoomColumn->addWidget(navyLabel(QStringLiteral("Zoom"), zoom));
    zoomList = new QComboBox(zoom);
    zoomList->setObjectName(QStringLiteral("AdrockComboBox1"));
    zoomList->setToolTip(QStringLiteral("Zoom"));
    zoomList->setEditable(false);
    // The item texts double as keys: zoomForItem turns the chosen text into a zoom, so the list
    // must show what zoomItems() returns.
    zoomList->addItems(quira::zoomItems());
    zoomList->setMaxVisibleItems(quira::zoomItems().size());
    zoomList->setFixedWidth(140);
    zoomColumn->addWidget(zoomList);
    row->addWidget(zoom);
    row->addStretch(1);
}

void TF_Preview::Execute(report::Report& report)
{
    // Only the address is kept. The report must stay alive while the window uses it, which
    // includes the worker thread's run.
    m_report = &report;
    // Maximised; the geometry covers the screen also where no window manager applies the
    // state.
    if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    quira::execModal(this);
}

void TF_Preview::Execute(report::Report& report, report::Document pages)
{
    // Both members are set before the window is shown, because showing it leads to generate(),
    // which uses m_pregenerated once and clears it. The report itself is still needed for the
    // print options.
    m_document = std::move(pages);
    m_pregenerated = true;
    Execute(report);
}

// Pages count from 1. A number outside the pages present gives an empty list, so while the worker
// runs a later call can find texts that an earlier one did not.
QStringList TF_Preview::pageTexts(int page) const
{
    QStringList texts;
    const auto collect = [&](const report::Page& p, int pageCount) {
        for (const report::Command& c : p.commands)
            if (c.kind == report::Command::Kind::Text)
                texts << report::printedText(c, pageCount);
    };
    if (m_store) {
        if (page >= 1 && page <= m_store->pageCount())
            m_store->withPage(page, [&](const report::Page& p, const report::Document&, int count) { collect(p, count); });
    } else if (page >= 1 && page <= m_document.pageCount()) {
        collect(m_document.pages[size_t(page - 1)], m_document.pageCount());
    }
    return texts;
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they must not reset the flags and start the report again.
    if (!event->spontaneous())
        quira::guarded([this] { FormShow(); });
}

void TF_Preview::FormShow()
{
    // The flags are cleared before the field gets the focus, since NumEdit1Enter starts the report
    // only while all three are false.
    Executed = false;
    m_started = false;
    m_failed = false;
    // The first item, shown without being applied: the viewer starts at page width.
    zoomList->setCurrentIndex(0);
    viewer->setZoom(quira::zoomForItem(zoomList->itemText(0)));
    pageField->setFocus(Qt::OtherFocusReason);
    // Where the window manager gives the window no focus, the page field is never entered;
    // the report still has to show.
    QTimer::singleShot(0, this, [this] {
        // If the field was entered in the meantime, m_started is set and NumEdit1Enter returns at
        // once, so the report isn't generated twice.
        if (isVisible() && !Executed)
            quira::guarded([this] { NumEdit1Enter(); });
    });
}

void TF_Preview::generate()
{
    // A second worker must not start while one runs: m_store would be replaced under the first,
    // and assigning to a joinable std::thread ends the program.
    if (!m_report || generating())
        return;
    // Detach first, then release: the viewer points to m_pages, and m_pages may refer to the
    // m_store that is replaced further down.
    viewer->setSource(nullptr);
    m_pages.reset();
    // The lines of earlier pages open nothing in the new ones.
    m_hitsPage = 0;
    m_hits.clear();
    m_selected.reset();
    // A ready document needs no worker, so Executed is set right here instead of in
    // generationFinished.
    if (m_pregenerated) {
        m_pregenerated = false;
        m_pages = std::make_unique<DocumentPages>(m_document);
        viewer->setSource(m_pages.get());
        Executed = true;
        return;
    }
    m_failed = false;
    m_store = std::make_unique<report::PageStore>();
    auto pages = std::make_unique<StoredPages>(*m_store);
    viewer->setSource(pages.get());
    m_pages = std::move(pages);
    m_knownCount = 0;
    // One notification waits in the event queue at most; it reads whatever arrived since.
    m_notifyPending = false;
    // exchange returns the former value, so only the first page of a burst queues a call: five
    // pages stored before the window's thread comes round lead to one pagesArrived. The queued
    // connection moves the work to the window's thread.
    m_store->setListener([this] {
        if (!m_notifyPending.exchange(true))
            QMetaObject::invokeMethod(this, [this] { pagesArrived(); }, Qt::QueuedConnection);
    });
    report::Report* r = m_report;
    report::PageStore* store = m_store.get();
    m_firstPageSignalled = false;
    // Sent before the thread exists, so directly connected handlers finish before generation
    // begins.
    emit generationStarting();
    m_worker = std::thread([this, r, store] {
        // Below the window's own thread: paging and scrolling stay smooth while pages come.
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
        // An exception leaving the thread's function would end the program, so it travels to
        // generationFinished as an exception_ptr. Cancellation is what stopGeneration asks for and
        // counts as no failure.
        std::exception_ptr failure;
        try {
            r->generate(*store);
        } catch (const report::GenerationCancelled&) {
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, because widgets may be touched only on the window's thread.
        QMetaObject::invokeMethod(this, [this, failure] { generationFinished(failure); }, Qt::QueuedConnection);
    });
}

void TF_Preview::pagesArrived()
{
    // Cleared before the store is read, so a page that arrives from here on queues another call.
    // If it were cleared afterwards, a page arriving in between could go unnoticed.
    m_notifyPending = false;
    if (!m_store)
        return;
    const int known = m_store->knownPageCount();
    // Pages drawn before the count was known, or replaced by different ones, draw again.
    if (known != m_knownCount || m_store->takeReplacedChanges()) {
        m_knownCount = known;
        viewer->pagesChanged();
    } else {
        viewer->pagesAdded();
    }
    if (!m_firstPageSignalled && m_store->pageCount() >= 1) {
        m_firstPageSignalled = true;
        // The viewer only queued its paint, and a handler may keep the event loop busy (a
        // database read): paint page 1 now so it is on screen when the signal says so.
        QTimer::singleShot(0, this, [this] {
            viewer->viewport()->repaint();
            emit firstPageShown();
        });
    }
}

void TF_Preview::generationFinished(std::exception_ptr failure)
{
    // The worker queues this call as its last step, so the join is short. The thread is no longer
    // joinable if stopGeneration joined it before the call was delivered.
    if (m_worker.joinable())
        m_worker.join();
    // Takes in the last pages, then marks the source complete; pagesAdded below gives the viewer a
    // chance to notice that. The cast gives null when the source is not a page store.
    pagesArrived();
    if (auto* stored = dynamic_cast<StoredPages*>(m_pages.get()))
        stored->setComplete();
    viewer->pagesAdded();
    if (failure) {
        // Clearing m_started lets B_ImprimeClick generate again, while m_failed keeps
        // NumEdit1Enter from retrying whenever the field gets the focus back.
        m_started = false;  // printing tries again
        m_failed = true;
        L_Status->setText(failedStatus());
        quira::guarded([&] { std::rethrow_exception(failure); });
        return;
    }
    Executed = true;
}

void TF_Preview::stopGeneration()
{
    if (!m_worker.joinable())
        return;
    emit generationStopping();
    // cancel() must come before join(), or closing the window would wait for the whole report. The
    // join still blocks until the worker has stopped, after which m_store has no writer.
    m_store->cancel();
    m_worker.join();
}

void TF_Preview::waitForGeneration()
{
    if (!generating())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker's end arrives as a queued event, so the wait runs a nested event loop; a plain
    // blocking wait would keep generationFinished from running. The timer checks every 20 ms, and
    // user input is held back so that no click or key acts in the meantime.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!generating())
            loop.quit();
    });
    poll.start(20);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}

void TF_Preview::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Closing the window hides it and so ends an unfinished run; minimising gives a spontaneous
    // event and lets the run go on.
    if (!event->spontaneous())
        stopGeneration();
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::B_ImprimeClick()
{
    if (!m_report)
        return;
    // Printing can come before the field was ever entered or after a failure, so it starts the
    // generation itself. With a ready document generate() sets Executed at once and there is
    // nothing to wait for.
    if (!m_started) {
        m_started = true;
        generate();
    }
    waitForGeneration();
    if (!Executed)
        return;  // generation failed; the error window said why
    QPrinter printer(QPrinter::HighResolution);
    report::PrintOptions options;
    options.showDialog = m_report->showPrintDialog;
    options.allowPrintToFile = m_report->allowPrintToFile;
    options.title = m_report->documentTitle.isEmpty() ? m_report->name : m_report->documentTitle;
    // The type of the viewer's source tells which pages are shown, because a store can remain from
    // an earlier run while a ready document is on display.
    if (m_store && !dynamic_cast<DocumentPages*>(m_pages.get()))
        report::printDocument(*m_store, printer, options);
    else
        report::printDocument(m_document, printer, options);
}

void TF_Preview::NumEdit1Enter()
{
    // The field is entered repeatedly, after each zoom choice for instance, but one show of the
    // window starts the report only once this way.
    if (Executed || m_started || m_failed)
        return;
    m_started = true;
    L_Status->setText(QStringLiteral("Gerando o relatório ..."));
    generate();
}

void TF_Preview::NumEdit1Exit()
{
    // The value as text, then as an integer: a value beyond the integers is refused.
    const QString text = QString::number(pageField->Value(), 'g', 15);
    bool ok = false;
    // The value 3 becomes "3" and page 3; 3000000000 is beyond 2147483647, so toInt fails and the
    // text goes into the error.
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text).toStdString());
    viewer->gotoPage(page);
}

// Returns true when the key was used here and must not reach the field. Arrows, Home and End
// therefore move the report and not the text cursor.
bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar* v = viewer->verticalScrollBar();
    QScrollBar* h = viewer->horizontalScrollBar();
    const bool onlyCtrl = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        return true;
    case Qt::Key_PageUp:
        if (v->value() <= v->minimum()) {
            // At the top: the bottom of the page before (nothing before the first page).
            if (viewer->absolutePageNo() > 1) {
                viewer->priorPage();
                // Read after priorPage(), so that the maximum is asked for once the page has been
                // changed.
                v->setValue(v->maximum());
            }
        } else {
            v->setValue(v->value() - kPageKeySteps * v->singleStep());
        }
        return true;
    case Qt::Key_PageDown:
        // The page turns only when the view is already at the bottom. Otherwise the view moves ten
        // single steps, 200 for a step of 20, and setValue stops at the maximum, so reaching the
        // bottom and turning the page take separate key presses.
        if (v->value() >= v->maximum()) {
            if (viewer->absolutePageNo() < viewer->pageCount()) {
                viewer->nextPage();
                v->setValue(0);
            }
        } else {
            v->setValue(v->value() + kPageKeySteps * v->singleStep());
        }
        return true;
    case Qt::Key_End:
        if (onlyCtrl)
            viewer->lastPage();
        else
            v->setValue(v->maximum());
        return true;
    case Qt::Key_Home:
        if (onlyCtrl)
            viewer->firstPage();
        else
            v->setValue(0);
        return true;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        return true;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        return true;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return true;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return true;
    default:
        return false;
    }
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (drillEvent(watched, event))
        return true;
    if (watched == pageField) {
        if (event->type() == QEvent::ShortcutOverride && isMenuShortcut(*static_cast<QKeyEvent*>(event)))
            return true;  // not accepted: the window's shortcut runs
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            bool handled = false;
            // If the handler throws, handled stays false and the key goes on to the field.
            quira::guarded([&] { handled = NumEdit1KeyDown(key->key(), key->modifiers()); });
            return handled;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::AdrockComboBox1Change()
{
    viewer->setZoom(quira::zoomForItem(zoomList->currentText()));
    // The list would otherwise keep the focus, and the arrow and page keys would no longer scroll
    // the report.
    pageField->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(int page)
{
    // Keeps the field on the page shown, so leaving it unedited asks for the current page again.
    pageField->setValue(page);
}

void TF_Preview::ppViewer1StatusChange(const QString& status)
{
    // After a failure the viewer's own status must not replace the failure text; the next show or
    // generation clears m_failed.
    L_Status->setText(m_failed ? failedStatus() : status);
}
