// forms-demo: a base window with a few numeric fields, to type into by hand.
//
//   forms-demo [--locale pt_BR] [--language 1|2|3] [--screenshot out.png]
//
// With --screenshot the window is filled with sample values, grabbed into the PNG and closed.
#include "core/language.h"
#include "forms/base/dialogs.h"
#include "forms/base/forms.h"
#include "forms/base/numedit.h"
#include "forms/base/translation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

namespace {

// Each row holds an object name, a property and the Portuguese, Spanish and English texts, in the
// order of the --language numbers. The lbl names must match the object names given in the form's
// constructor, because those captions are created without text.
const quira::TranslationRow kRows[] = {
    {"", "windowTitle", u"Campos numéricos", u"Campos numéricos", u"Numeric fields"},
    {"B_Sair", "text", u"&Sair", u"&Salir", u"E&xit"},
    {"B_Sair", "toolTip", u"Fechar a janela", u"Cierre la ventana", u"Close the window"},
    {"lblCodigo", "text", u"Código (0 decimais)", u"Código (0 decimales)", u"Code (0 decimals)"},
    {"lblValor", "text", u"Valor (2 decimais)", u"Valor (2 decimales)", u"Amount (2 decimals)"},
    {"lblQuantidade", "text", u"Quantidade (1 a 999)", u"Cantidad (1 a 999)", u"Quantity (1 to 999)"},
    {"lblCotacao", "text", u"Cotação (4 decimais, à esquerda)", u"Cotización (4 decimales, a la izquierda)",
     u"Quotation (4 decimals, left)"},
};

// A form whose four numeric fields differ in decimals, limits and alignment. The constructor
// builds them through addField, and main fills them for a screenshot.
class TF_DemoNumEdit : public TF_Single_Form5 {
public:
    TF_DemoNumEdit()
    {
        auto* form = new QFormLayout(clientArea());
        edtCodigo = addField(form, "lblCodigo", "edtCodigo", 0);
        edtValor = addField(form, "lblValor", "edtValor", 2);
        edtQuantidade = addField(form, "lblQuantidade", "edtQuantidade", 0);
        // The limits come before the value, and the field opens at 1, the lowest value allowed.
        // The range is also written out in the warning below and in the lblQuantidade texts, so
        // change them together.
        edtQuantidade->setMinValue(1);
        edtQuantidade->setMaxValue(999);
        edtQuantidade->setValue(1);
        edtQuantidade->OnOutOfRange = [](TNumEdit&) {
            quira::showWarning(QStringLiteral("Informe uma quantidade de 1 a 999."), QStringLiteral("Atenção"));
        };
        edtCotacao = addField(form, "lblCotacao", "edtCotacao", 4);
        edtCotacao->setAlignment(Qt::AlignLeft);
        // Comes after the fields, so the labels named in kRows already exist in the window.
        new quira::WindowTranslator(this, kRows);
        resize(420, 220);
    }

    // Public so that main can set sample values. The client area is the Qt parent of these widgets
    // and deletes them.
    TNumEdit* edtCodigo;
    TNumEdit* edtValor;
    TNumEdit* edtQuantidade;
    TNumEdit* edtCotacao;

private:
    // Adds one row to the layout; the order of the calls is the order on screen. The label stays
    // empty here, and its object name links it to its rows in kRows.
    TNumEdit* addField(QFormLayout* form, const char* label, const char* name, int decimals)
    {
        auto* caption = new QLabel(clientArea());
        caption->setObjectName(QString::fromLatin1(label));
        auto* edit = new TNumEdit(clientArea());
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDecimals(decimals);
        edit->setMinimumWidth(160);
        form->addRow(caption, edit);
        return edit;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption localeOption("locale", "Locale of the separators (default: the system's).", "name");
    QCommandLineOption languageOption("language", "Interface language: 1 Portuguese, 2 Spanish, 3 English.", "n", "1");
    QCommandLineOption screenshotOption("screenshot", "Fill sample values, save the window as PNG and quit.", "file");
    parser.addOptions({localeOption, languageOption, screenshotOption});
    parser.process(app);
    // The default reaches only QLocale objects constructed afterwards, so it is set before the
    // window is created.
    if (parser.isSet(localeOption))
        QLocale::setDefault(QLocale(parser.value(localeOption)));
    quira::languageDispatcher().setActiveLanguage(parser.value(languageOption).toInt());

    auto* window = quira::createForm<TF_DemoNumEdit>();
    // No code here deletes the window; closing it does.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (parser.isSet(screenshotOption)) {
        const QString file = parser.value(screenshotOption);
        window->edtCodigo->setValue(12345);
        window->edtValor->setValue(1234567.5);
        window->edtCotacao->setValue(5.4321);
        // The quantity keeps the 1 from the constructor and only receives the focus.
        window->edtQuantidade->setFocus();
        // The delay gives the event loop time to lay out and paint the window. The file name is
        // captured by value because its variable is gone before app.exec starts. With the window
        // as context, the callback is dropped if the window is closed earlier.
        QTimer::singleShot(300, window, [window, file] {
            window->grab().save(file);
            window->close();
        });
    }
    return app.exec();
}
