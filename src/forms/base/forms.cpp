/*
 * Builds three dialog layers on top of one another: a toolbar strip over a client area, then
 * closing, keyboard and lifetime handling, then searching, printing and query sorting. Button
 * clicks and the exit shortcut end in virtual handlers run through quira::guarded, so a
 * descendant's override takes part without new connections. FormCreate runs before the first
 * FormShow, and FormDestroy must run while the descendant still exists; a flag for each keeps it
 * from running twice. Sorting rewrites the statement lines first and then reopens the query on
 * them.
 */
#include "forms/base/forms.h"

#include "core/guard.h"
#include "forms/base/keyboard.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

// --- TF_Global_Form5 ---

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(m_client, 1);
    m_strip = quira::buildToolbarStrip(this, layout);
    // These public pointers are copies for descendants. addToolButton and addToolDivider work
    // through m_strip, so pointing toolBar at another widget does not redirect them.
    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    toolBar = m_strip.toolBar;
    Bevel_Panel = m_strip.Bevel_Panel;
}

TF_Global_Form5::~TF_Global_Form5() = default;

QToolButton* TF_Global_Form5::addToolButton(const QString& name, const QString& caption, const QString& hint)
{
    return m_strip.addButton(name, caption, hint);
}

QFrame* TF_Global_Form5::addToolDivider(const QString& name) { return m_strip.addDivider(name); }

void TF_Global_Form5::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers a plain Escape with reject(), which would bypass B_SairClick. Ignoring the
    // key leaves closing to the exitAction shortcut.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TF_Single_Form5 ---

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    // setWindowFlags replaces the whole set, so Qt::Dialog must be repeated here; the maximize
    // button stays absent until TF_Consult_Form5 adds its flag.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    // The virtual call is made at click time, after construction, so an override of B_SairClick is
    // reached although the connection is made in this constructor.
    connect(B_Sair, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_SairClick(); }); });

    windowMenu = new QMenu(this);
    windowMenu->setObjectName(QStringLiteral("PopupMenu3"));
    exitAction = new QAction(QStringLiteral("&Sair"), this);
    exitAction->setObjectName(QStringLiteral("Sair1"));
    exitAction->setShortcut(QKeySequence(Qt::Key_Escape));
    exitAction->setShortcutContext(Qt::WindowShortcut);
    windowMenu->addAction(exitAction);
    addAction(exitAction);  // the shortcut works without the menu open
    connect(exitAction, &QAction::triggered, this, [this] { quira::guarded([this] { Sair1Click(); }); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { windowMenu->popup(mapToGlobal(at)); });

    m_keyPreview = new quira::KeyPreview(this, [this](QChar& key) { FormKeyPress(key); });
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::runFormCreate()
{
    if (m_created)
        return;
    // Set before the handler runs: FormCreate processes events, and a show event arriving
    // meanwhile must not start it again. A FormCreate that fails is not retried either.
    m_created = true;
    quira::guarded([this] { FormCreate(); });
}

void TF_Single_Form5::runFormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    quira::guarded([this] { FormDestroy(); });
}

void TF_Single_Form5::FormCreate() { QCoreApplication::processEvents(); }

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::FormDestroy() {}

void TF_Single_Form5::FormKeyPress(QChar& key) { quira::applyEnterRule(this, key); }

void TF_Single_Form5::B_SairClick() { close(); }

// Going through the button gives Escape, the menu and the mouse one path; it also means that a
// disabled B_Sair blocks all three.
void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window, and must not run FormShow again.
    if (event->spontaneous())
        return;
    runFormCreate();
    quira::guarded([this] { FormShow(); });
}

bool TF_Single_Form5::event(QEvent* event)
{
    // This is the last point where the virtual call still reaches a descendant's FormDestroy; in
    // the base destructor that part is already gone. The base event() then deletes the object, so
    // nothing may touch it afterwards.
    if (event->type() == QEvent::DeferredDelete)
        runFormDestroy();
    return TF_Global_Form5::event(event);
}

// --- TF_Consult_Form5 ---

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    toolBarSeparator = addToolDivider(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    connect(B_Localiza, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_LocalizaClick(); }); });
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->hide();
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

QPrintDialog* TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

// The abort raised when the control keeps the focus also ends an override that calls this first,
// before its own search starts.
void TF_Consult_Form5::B_LocalizaClick() { quira::takeFocusOff(this); }

void TF_Consult_Form5::sortQuery(QStringList& lines, const QString& fieldName, const std::function<void()>& reopen)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        lines = quira::orderByStatement(lines, fieldName);
        reopen();
    } catch (...) {
        // Override cursors stack, so each path needs exactly one restore. Here it comes before the
        // handler, so that anything the handler shows does not appear under the hourglass.
        QApplication::restoreOverrideCursor();
        quira::handleException(std::current_exception());
        return;
    }
    QApplication::restoreOverrideCursor();
}

namespace quira {

QStringList orderByStatement(QStringList lines, const QString& fieldName)
{
    static const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
    static const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
    qsizetype found = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(orderMarker))
            found = i;
    if (found >= 0)
        lines.erase(lines.begin() + found, lines.end());
    else
        lines.append(whereMarker);
    lines.append(orderMarker);
    QString quoted = fieldName;
    // A quote inside the name would otherwise end the quoted identifier early: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    lines.append(QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"'));
    return lines;
}

}  // namespace quira
