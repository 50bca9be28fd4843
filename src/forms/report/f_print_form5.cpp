/*
 * Base window for printing a report: a fixed-size dialog with a tool strip whose view and print
 * buttons run handlers that descendants override. A click passes through a guarded wrapper to
 * ExecutaVisualiza or ExecutaImprime, and both go through runGuarded, which shares the
 * BotaoClicado flag so that one report action runs at a time. Showing the window runs FormCreate
 * once and FormShow after it. Preview and printReport are the two ways out for a finished report
 * object, to the screen or to the printer.
 */
#include "forms/report/f_print_form5.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <memory>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "forms/base/keyboard.h"
#include "forms/base/translation.h"
#include "forms/report/f_preview.h"
#include "forms/report/glyphs.h"
#include "forms/report/report_devices.h"
#include "report/devices.h"
#include "report/layout.h"

namespace {

// Each row gives an object name, a property and its Portuguese, Spanish and English texts. The
// names must match those passed to addToolButton in the constructor, so a button renamed there has
// to be renamed here too.
const quira::TranslationRow kRows[] = {
    {"", "windowTitle", u"Relatorio", u"Reporte", u"Report"},
    {"B_Visualiza", "text", u"&Visualiza", u"&Ver", u"&View"},
    {"B_Imprime", "text", u"&Imprime", u"&Imprime", u"&Print"},
    {"B_Envia", "text", u"&Envia", u"&Envia", u"&Send"},
    {"B_Sair", "text", u"&Sair", u"&Salir", u"E&xit"},
    {"B_Visualiza", "toolTip", u"Exibir o relatório em vídeo", u"Vea el informe en video", u"View the report on video"},
    {"B_Imprime", "toolTip", u"Imprimir o relatório", u"Imprimir el informe", u"Print the report"},
    {"B_Envia", "toolTip", u"Enviar E-mail", u"Enviar correo", u"Send E-mail"},
    {"B_Sair", "toolTip", u"Fechar a janela", u"Cierre la ventana", u"Close the window"},
};

}  // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : TF_Global_Form5(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    // Single border, the system-menu icon only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    B_Visualiza = addToolButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    B_Exportar = addToolButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    // Created but hidden, and not connected to a handler in this constructor; the same holds for
    // B_Envia below.
    B_Exportar->hide();
    B_Envia = addToolButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
    B_Envia->hide();
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    toolBarSeparator = addToolDivider(QStringLiteral("ToolButton1"));
    quira::glyphs::setStripGlyph(B_Visualiza, quira::glyphs::view());
    quira::glyphs::setStripGlyph(B_Imprime, quira::glyphs::print());
    quira::glyphs::setStripGlyph(B_Exportar, quira::glyphs::exportTo());
    quira::glyphs::setStripGlyph(B_Envia, quira::glyphs::mail());
    quira::glyphs::setStripGlyph(B_Sair, quira::glyphs::exit());

    // The takeover of the two report buttons: the handlers the window binds are kept aside
    // and the guarded wrappers run them. They dispatch late, so a descendant's overrides
    // are the ones that run.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) { B_ImprimeClick(sender); };
    connect(B_Visualiza, &QToolButton::clicked, this, [this] { quira::guarded([this] { ExecutaVisualiza(); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { quira::guarded([this] { ExecutaImprime(); }); });
    // Leaving skips runGuarded, so BotaoClicado does not block it and the focused field's exit
    // check is not forced here.
    connect(B_Sair, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_SairClick(); }); });

    m_keyPreview = new quira::KeyPreview(this, [this](QChar& key) { FormKeyPress(key); });
    quira::installReportDevices();
    siLang_F_Print_Form5 = new quira::WindowTranslator(this, kRows);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    setClientSize(481, 199);
}

// Defined where QPrinter is a complete type, which the smart pointer holding it needs in order to
// delete it.
TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TF_Print_Form5::runFormCreate()
{
    if (m_created)
        return;
    // Set before FormCreate runs, because that method processes pending events and could come back
    // here. It also means a FormCreate that fails is not tried again.
    m_created = true;
    quira::guarded([this] { FormCreate(); });
}

void TF_Print_Form5::FormCreate()
{
    QCoreApplication::processEvents();
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow() {}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not run FormShow again.
    if (event->spontaneous())
        return;
    if (!m_centred && !parentWidget()) {
        // Centred on the screen, the first time it shows.
        m_centred = true;
        // Subtracting the window's own centre turns the screen's centre into a top-left corner.
        // For the 481 by 199 window on a free area of 1920 by 1080 at the origin, (959, 539) minus
        // (240, 99) gives (719, 440).
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // FormCreate has to come before FormShow, so descendants can rely on its set-up when the
    // window shows.
    runFormCreate();
    quira::guarded([this] { FormShow(); });
}

void TF_Print_Form5::FormKeyPress(QChar& key)
{
    // The key is passed on by reference, so the rule can change it for the caller.
    quira::applyEnterRule(this, key);
}

void TF_Print_Form5::B_VisualizaClick(QObject*) {}
void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick()
{
    close();
}

void TF_Print_Form5::ExecutaVisualiza()
{
    runGuarded(EventoVisualizaFilho, B_Visualiza);
}

void TF_Print_Form5::ExecutaImprime()
{
    runGuarded(EventoImprimeFilho, B_Imprime);
}

void TF_Print_Form5::runGuarded(const ClickHandler& handler, QObject* sender)
{
    // The focused field's exit check runs now and may stop the click (Abort).
    quira::takeFocusOff(this);
    // A handler may run its own event loop, as the modal preview does, so a second click can
    // arrive before the first ends. Abort is called outside the try block, which leaves the flag
    // set for the run still in progress.
    if (BotaoClicado)
        quira::Abort();
    BotaoClicado = true;
    try {
        if (handler)
            handler(sender);
    } catch (...) {
        // Without this reset, a failed handler would leave both report buttons refusing later
        // clicks. The exception goes on to the guarded wrapper around the click.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

QPrinter* TF_Print_Form5::printer()
{
    // Built on first use and kept by the window; callers get a plain pointer and must not delete
    // it.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

QPrintDialog* TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        // The dialog works on the same printer object that printer() returns, so choices accepted
        // in it stay there for later use. It is a child of the window and is reused each time.
        m_printDialog = new QPrintDialog(printer(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::B_ConfiguraClick()
{
    quira::execModal(PrintDialog1(), quira::DialogKind::PrintDialog);
}

void TF_Print_Form5::Preview(QObject*, report::Report& report)
{
    // Owned by the application object: no parent; released when Execute returns or fails.
    auto preview = std::make_unique<TF_Preview>();
    // Execute blocks until the preview closes, so the caller's report must stay alive until this
    // returns.
    preview->Execute(report);
}

void TF_Print_Form5::printReport(report::Report& report)
{
    quira::installReportDevices();
    report.allowPrintToFile = true;
    // The device has to be chosen before output reads the report. Both settings are written to the
    // caller's object and are not restored afterwards.
    report.device = report::Device::Printer;
    report::output(report);
}
