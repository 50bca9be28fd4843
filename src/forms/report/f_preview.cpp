#include "forms/report/f_preview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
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

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/report/glyphs.h"
#include "forms/report/page_viewer.h"
#include "forms/report/report_devices.h"
#include "report/devices.h"
#include "report/layout.h"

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
        report::renderPage(m_document, page - 1, painter, pixelsPerMm);
    }

private:
    const report::Document& m_document;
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

    buildToolBar();
    layout->addWidget(ToolBar1);

    ppViewer1 = new quira::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setFrameShape(QFrame::NoFrame);
    layout->addWidget(ppViewer1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    Panel1->setFrameShape(QFrame::NoFrame);
    auto* statusRow = new QHBoxLayout(Panel1);
    statusRow->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(boldFont(8));
    QPalette statusPalette = L_Status->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPalette);
    statusRow->addWidget(L_Status, 1);
    layout->addWidget(Panel1);

    // Context menu; its shortcuts work anywhere in the window.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [this](const char* name, const QString& caption, const QKeySequence& shortcut) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        PopupMenu1->addAction(action);
        addAction(action);
        return action;
    };
    Imprime1 = addItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = addItem("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = addItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = addItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    connect(Imprime1, &QAction::triggered, B_Imprime, &QToolButton::click);
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ppViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ppViewer1->mapToGlobal(at)); });

    connect(B_Sair, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_SairClick(); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_ImprimeClick(); }); });
    connect(SpeedButton3, &QToolButton::clicked, ppViewer1, &quira::PageViewer::firstPage);
    connect(SpeedButton4, &QToolButton::clicked, ppViewer1, &quira::PageViewer::priorPage);
    connect(SpeedButton5, &QToolButton::clicked, ppViewer1, &quira::PageViewer::nextPage);
    connect(SpeedButton6, &QToolButton::clicked, ppViewer1, &quira::PageViewer::lastPage);
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { quira::guarded([this] { AdrockComboBox1Change(); }); });
    connect(ppViewer1, &quira::PageViewer::pageChanged, this, &TF_Preview::ppViewer1PageChange);
    connect(ppViewer1, &quira::PageViewer::statusChanged, this, &TF_Preview::ppViewer1StatusChange);

    NumEdit1->OnEnter = [this](TNumEdit&) { NumEdit1Enter(); };
    NumEdit1->OnExit = [this](TNumEdit&) { NumEdit1Exit(); };
    NumEdit1->installEventFilter(this);
    setTabOrder(NumEdit1, AdrockComboBox1);
}

TF_Preview::~TF_Preview()
{
    // Nothing may reach the viewer or the pages while they go away.
    NumEdit1->OnEnter = nullptr;
    NumEdit1->OnExit = nullptr;
    disconnect(ppViewer1, nullptr, this, nullptr);
    ppViewer1->setSource(nullptr);
}

void TF_Preview::buildToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    // A line along the bottom edge.
    ToolBar1->setStyleSheet(QStringLiteral("QFrame#ToolBar1 { border: none; border-bottom: 1px solid palette(mid); }"));
    auto* row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(4);

    B_Sair = barButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                       quira::glyphs::exit(), ToolBar1);
    B_Imprime = barButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), quira::glyphs::print(), ToolBar1);
    row->addWidget(B_Sair);
    row->addWidget(B_Imprime);
    auto* divider = new QFrame(ToolBar1);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);

    QFrame* paging = loweredPanel(QStringLiteral("PanelPaginacao"), ToolBar1);
    auto* pagingColumn = new QVBoxLayout(paging);
    pagingColumn->setContentsMargins(6, 2, 6, 3);
    pagingColumn->setSpacing(1);
    pagingColumn->addWidget(navyLabel(QStringLiteral("Paginação"), paging));
    auto* pagingRow = new QHBoxLayout;
    pagingRow->setSpacing(2);
    SpeedButton3 = speedButton(QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"),
                               quira::glyphs::first(), paging);
    SpeedButton4 = speedButton(QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                               quira::glyphs::prior(), paging);
    NumEdit1 = new TNumEdit(paging);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setFont(boldFont(10));
    NumEdit1->setFixedSize(64, 24);
    NumEdit1->setValue(1);
    SpeedButton5 = speedButton(QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                               quira::glyphs::next(), paging);
    SpeedButton6 = speedButton(QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                               quira::glyphs::last(), paging);
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton3, SpeedButton4, NumEdit1, SpeedButton5, SpeedButton6})
        pagingRow->addWidget(w);
    pagingColumn->addLayout(pagingRow);
    row->addWidget(paging);

    QFrame* zoom = loweredPanel(QStringLiteral("PanelZoom"), ToolBar1);
    auto* zoomColumn = new QVBoxLayout(zoom);
    zoomColumn->setContentsMargins(6, 2, 6, 3);
    zoomColumn->setSpacing(1);
    zoomColumn->addWidget(navyLabel(QStringLiteral("Zoom"), zoom));
    AdrockComboBox1 = new QComboBox(zoom);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->addItems(quira::zoomItems());
    AdrockComboBox1->setMaxVisibleItems(quira::zoomItems().size());
    AdrockComboBox1->setFixedWidth(140);
    zoomColumn->addWidget(AdrockComboBox1);
    row->addWidget(zoom);
    row->addStretch(1);
}

void TF_Preview::Execute(report::Report& report)
{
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
    m_document = std::move(pages);
    m_pregenerated = true;
    Execute(report);
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        quira::guarded([this] { FormShow(); });
}

void TF_Preview::FormShow()
{
    Executed = false;
    // The first item, shown without being applied: the viewer starts at page width.
    AdrockComboBox1->setCurrentIndex(0);
    ppViewer1->setZoom(quira::zoomForItem(AdrockComboBox1->itemText(0)));
    NumEdit1->setFocus(Qt::OtherFocusReason);
    // Where the window manager gives the window no focus, the page field is never entered;
    // the report still has to show.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !Executed)
            quira::guarded([this] { NumEdit1Enter(); });
    });
}

void TF_Preview::generate()
{
    if (!m_report)
        return;
    ppViewer1->setSource(nullptr);
    if (m_pregenerated) {
        m_pregenerated = false;
        m_pages = std::make_unique<DocumentPages>(m_document);
        ppViewer1->setSource(m_pages.get());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_document = m_report->generate();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_pages = std::make_unique<DocumentPages>(m_document);
    ppViewer1->setSource(m_pages.get());
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::B_ImprimeClick()
{
    if (!m_report)
        return;
    if (!Executed) {
        generate();
        Executed = true;
    }
    QPrinter printer(QPrinter::HighResolution);
    report::PrintOptions options;
    options.showDialog = m_report->showPrintDialog;
    options.allowPrintToFile = m_report->allowPrintToFile;
    options.title = m_report->documentTitle.isEmpty() ? m_report->name : m_report->documentTitle;
    report::printDocument(m_document, printer, options);
}

void TF_Preview::NumEdit1Enter()
{
    if (Executed)
        return;
    // Long reports take a moment: say so on a window that is already visible.
    L_Status->setText(QStringLiteral("Gerando o relatório ..."));
    if (windowHandle() && windowHandle()->isExposed())
        repaint();
    generate();
    Executed = true;
}

void TF_Preview::NumEdit1Exit()
{
    // The value as text, then as an integer: a value beyond the integers is refused.
    const QString text = QString::number(NumEdit1->Value(), 'g', 15);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text).toStdString());
    ppViewer1->gotoPage(page);
}

bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    const bool onlyCtrl = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        return true;
    case Qt::Key_PageUp:
        if (v->value() <= v->minimum()) {
            // At the top: the bottom of the page before (nothing before the first page).
            if (ppViewer1->absolutePageNo() > 1) {
                ppViewer1->priorPage();
                v->setValue(v->maximum());
            }
        } else {
            v->setValue(v->value() - kPageKeySteps * v->singleStep());
        }
        return true;
    case Qt::Key_PageDown:
        if (v->value() >= v->maximum()) {
            if (ppViewer1->absolutePageNo() < ppViewer1->pageCount()) {
                ppViewer1->nextPage();
                v->setValue(0);
            }
        } else {
            v->setValue(v->value() + kPageKeySteps * v->singleStep());
        }
        return true;
    case Qt::Key_End:
        if (onlyCtrl)
            ppViewer1->lastPage();
        else
            v->setValue(v->maximum());
        return true;
    case Qt::Key_Home:
        if (onlyCtrl)
            ppViewer1->firstPage();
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
    if (watched == NumEdit1) {
        if (event->type() == QEvent::ShortcutOverride && isMenuShortcut(*static_cast<QKeyEvent*>(event)))
            return true;  // not accepted: the window's shortcut runs
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            bool handled = false;
            quira::guarded([&] { handled = NumEdit1KeyDown(key->key(), key->modifiers()); });
            return handled;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::AdrockComboBox1Change()
{
    ppViewer1->setZoom(quira::zoomForItem(AdrockComboBox1->currentText()));
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(int page)
{
    NumEdit1->setValue(page);
}

void TF_Preview::ppViewer1StatusChange(const QString& status)
{
    L_Status->setText(status);
}
