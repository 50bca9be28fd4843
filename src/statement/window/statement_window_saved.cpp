// The statement window's saved statements: the "Salvos" box in the tool bar, "Salvar..." and
// "Excluir", and filling the controls from a saved statement.
//
// A saved statement fills the controls in tab order as a person would type them: each field
// gets its text and then its own exit handling runs (a numeric field's OnExit, a memo's focus
// leaving), so a code that no longer exists shows the same message as when typed. A refusal
// does not stop the filling: the other fields still get their values, and the focus goes to
// the first field that refused. The period comes from the saved rule on the server's date, the
// "Comparar com" choice as saved.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "core/guard.h"
#include "core/language.h"
#include "data/lookups.h"
#include "date_field.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/base/toolbar.h"
#include "forms/base/translation.h"
#include "statement/saved/saved_store.h"
#include "statement/window/compare_group.h"
#include "statement/window/save_statement_dialog.h"
#include "statement_window.h"

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

namespace {

const quira::TranslationRow kRows[] = {
    {"lblSalvos", "text", u"Salvos", u"Guardados", u"Saved"},
    {"cbSalvos", "toolTip", u"Demonstrativos salvos", u"Estados guardados", u"Saved statements"},
    {"B_Salvar", "text", u"Salvar...", u"Guardar...", u"Save..."},
    {"B_Salvar", "toolTip", u"Salvar os filtros com um nome", u"Guardar los filtros con un nombre",
     u"Save the filters under a name"},
    {"B_Excluir", "text", u"Excluir", u"Eliminar", u"Delete"},
    {"B_Excluir", "toolTip", u"Excluir o demonstrativo salvo escolhido", u"Eliminar el estado guardado elegido",
     u"Delete the chosen saved statement"},
};

const quira::TranslationRow kDelete = {"", "", u"Excluir o demonstrativo salvo \"%1\"?",
                                       u"¿Eliminar el estado guardado \"%1\"?", u"Delete the saved statement \"%1\"?"};
const quira::TranslationRow kGone = {"", "", u"O demonstrativo salvo \"%1\" não existe mais.",
                                     u"El estado guardado \"%1\" ya no existe.",
                                     u"The saved statement \"%1\" no longer exists."};
const quira::TranslationRow kBadFile = {"", "", u"Os demonstrativos salvos não puderam ser lidos.",
                                        u"Los estados guardados no se pudieron leer.",
                                        u"The saved statements could not be read."};
const quira::TranslationRow kNewerFile = {
    "", "", u"Os demonstrativos salvos são de uma versão mais nova: podem ser usados, mas não alterados por esta.",
    u"Los estados guardados son de una versión más nueva: se pueden usar, pero esta no los modifica.",
    u"The saved statements are a newer version's: they can be used, but this version does not change them."};
const quira::TranslationRow kNotChanged = {"", "", u"Os demonstrativos salvos não foram alterados.",
                                           u"Los estados guardados no se modificaron.",
                                           u"The saved statements were not changed."};

QString text(const quira::TranslationRow& row)
{
    return row.text(quira::ActiveLanguage::instance().textLanguage());
}

// While a saved statement fills the controls, the focus moves that exit rules make are not
// exits of their own: focus events inside the window are held back, except the memo exits
// sent on purpose.
class QuietFocus : public QObject {
public:
    explicit QuietFocus(QWidget* window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~QuietFocus() override { QCoreApplication::instance()->removeEventFilter(this); }

    void leave(QWidget* field)
    {
        m_passing = true;
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(field, &out);
        m_passing = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_passing || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && m_window->isAncestorOf(widget);
    }

private:
    QWidget* m_window;
    bool m_passing = false;
};

// The list reads the file again each time it opens: another window may have saved since.
class SavedList : public QComboBox {
public:
    SavedList(QWidget* parent, std::function<void()> refresh) : QComboBox(parent), m_refresh(std::move(refresh)) {}
    void showPopup() override
    {
        m_refresh();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refresh;
};

}  // namespace

void Window::buildSavedStatementsBar(quira::WindowTranslator* translator)
{
    auto* row = static_cast<QHBoxLayout*>(toolBar->layout());
    const auto add = [row](QWidget* widget) { row->insertWidget(row->count() - 1, widget); };  // before the stretch

    lblSalvos = new QLabel(QStringLiteral("Salvos"), toolBar);
    lblSalvos->setObjectName(QStringLiteral("lblSalvos"));
    lblSalvos->setContentsMargins(6, 0, 4, 0);
    {
        // The strip's bold navy, as its buttons.
        QFont font(QStringLiteral("MS Sans Serif"), 8);
        font.setBold(true);
        lblSalvos->setFont(font);
        QPalette palette = lblSalvos->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        lblSalvos->setPalette(palette);
    }
    cbSalvos = new SavedList(toolBar, [this] { quira::guarded([this] { refreshSavedStatements(); }); });
    cbSalvos->setObjectName(QStringLiteral("cbSalvos"));
    cbSalvos->setFixedWidth(200);  // the strip fits the window in every language
    cbSalvos->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblSalvos->setBuddy(cbSalvos);
    add(lblSalvos);
    add(cbSalvos);
    B_Salvar = new QToolButton(toolBar);
    B_Excluir = new QToolButton(toolBar);
    for (auto [button, name] : {std::pair{B_Salvar, "B_Salvar"}, std::pair{B_Excluir, "B_Excluir"}}) {
        button->setObjectName(QString::fromLatin1(name));
        quira::styleToolButton(button);
        add(button);
    }
    {
        // The strip's navy is for every state: a disabled "Excluir" must look disabled.
        QPalette palette = B_Excluir->palette();
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, palette.color(QPalette::Disabled, QPalette::Text));
        B_Excluir->setPalette(palette);
    }
    B_Excluir->setEnabled(false);
    translator->addRows(kRows);

    connect(cbSalvos, &QComboBox::activated, this,
            [this](int index) { quira::guarded([this, index] { cbSalvosChoose(index); }); });
    connect(B_Salvar, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_SalvarClick(); }); });
    connect(B_Excluir, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_ExcluirClick(); }); });
    connect(cbSalvos, &QComboBox::currentIndexChanged, this,
            [this](int index) { B_Excluir->setEnabled(index >= 0); });
    const auto names = [this] {
        // The caption keeps its whole width in every language.
        lblSalvos->setMinimumWidth(lblSalvos->sizeHint().width());
        lblSalvos->setAccessibleName(lblSalvos->text());
        cbSalvos->setAccessibleName(lblSalvos->text());
        for (QToolButton* button : {B_Salvar, B_Excluir})
            button->setAccessibleName(button->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    };
    names();
    connect(&quira::ActiveLanguage::instance(), &quira::ActiveLanguage::changed, this, names);
}

QString Window::savedStatementsFile() const
{
    return m_savedFile.isEmpty() ? quira::SavedStatementStore::defaultPath() : m_savedFile;
}

void Window::setSavedStatementsFile(const QString& path)
{
    m_savedFile = path;
}

QStringList Window::refreshSavedStatements()
{
    QString problem;
    bool readOnly = false;
    const QList<quira::SavedStatement> list =
        quira::SavedStatementStore(savedStatementsFile()).load(&problem, &readOnly);
    QStringList names;
    for (const quira::SavedStatement& saved : list)
        names << saved.name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    const QString current = cbSalvos->currentIndex() >= 0 ? cbSalvos->currentText() : QString();
    {
        const QSignalBlocker quiet(cbSalvos);
        cbSalvos->clear();
        cbSalvos->addItems(names);
        cbSalvos->setCurrentIndex(current.isEmpty() ? -1 : cbSalvos->findText(current));
    }
    B_Excluir->setEnabled(cbSalvos->currentIndex() >= 0);
    if (!problem.isEmpty())
        quira::showWarning(text(readOnly ? kNewerFile : kBadFile) + QStringLiteral("\n\n") + problem, QString(), this);
    return names;
}

void Window::cbSalvosChoose(int index)
{
    if (index < 0)
        return;
    const QString name = cbSalvos->itemText(index);
    QString problem;
    const QList<quira::SavedStatement> list = quira::SavedStatementStore(savedStatementsFile()).load(&problem);
    const quira::SavedStatement* saved = quira::SavedStatementStore::find(list, name);
    if (!saved) {
        quira::showInformation(text(kGone).arg(name), windowTitle(), this);
        refreshSavedStatements();
        return;
    }
    applySavedStatement(*saved);
}

void Window::B_SalvarClick()
{
    const QStringList names = refreshSavedStatements();
    quira::SaveStatementDialog dialog(this, names, cxDataInicial->displayText(), cxDataFinal->displayText(),
                                      DataHoraServidor().date());
    // Saving a chosen statement again starts from its name and rule.
    if (cbSalvos->currentIndex() >= 0) {
        QString problem;
        const QList<quira::SavedStatement> list = quira::SavedStatementStore(savedStatementsFile()).load(&problem);
        if (const quira::SavedStatement* saved = quira::SavedStatementStore::find(list, cbSalvos->currentText()))
            dialog.setInitial(saved->name, saved->period);
    }
    if (quira::execModal(&dialog) != QDialog::Accepted)
        return;
    QString problem;
    try {
        quira::SavedStatementStore(savedStatementsFile())
            .save(quira::makeSavedStatement(dialog.name(), dialog.rule(), statementOptions(), grpComparar->choice()),
                  &problem);
    } catch (const quira::SavedFileRefused& refused) {
        showRefusal(refused);
        return;
    }
    if (!problem.isEmpty())
        quira::showWarning(text(kBadFile) + QStringLiteral("\n\n") + problem, QString(), this);
    refreshSavedStatements();
    for (int i = 0; i < cbSalvos->count(); ++i)
        if (quira::sameSavedName(cbSalvos->itemText(i), dialog.name()))
            cbSalvos->setCurrentIndex(i);
}

void Window::B_ExcluirClick()
{
    if (cbSalvos->currentIndex() < 0)
        return;
    const QString name = cbSalvos->currentText();
    if (quira::messageDlg(text(kDelete).arg(name), quira::MessageIcon::Question,
                          quira::MessageButton::Yes | quira::MessageButton::No, this)
        != quira::MessageButton::Yes)
        return;
    QString problem;
    try {
        quira::SavedStatementStore(savedStatementsFile()).remove(name, &problem);
    } catch (const quira::SavedFileRefused& refused) {
        showRefusal(refused);
        return;
    }
    if (!problem.isEmpty())
        quira::showWarning(text(kBadFile) + QStringLiteral("\n\n") + problem, QString(), this);
    cbSalvos->setCurrentIndex(-1);
    refreshSavedStatements();
}

void Window::showRefusal(const std::exception& refused)
{
    quira::showWarning(text(kNotChanged) + QStringLiteral("\n\n") + QString::fromUtf8(refused.what()), QString(), this);
}

void Window::applySavedStatement(const quira::SavedStatement& saved)
{
    const quira::StatementOptions o = quira::savedStatementOptions(saved, DataHoraServidor().date());
    QWidget* refused = nullptr;
    {
        QuietFocus quiet(this);
        // The field's own exit handling, as when the focus leaves it. A field that refuses
        // aborts or takes the focus back.
        const auto leave = [this, &refused, &quiet](QWidget* field) {
            try {
                if (auto* number = qobject_cast<TNumEdit*>(field)) {
                    if (number->OnExit)
                        number->OnExit(*number);
                } else {
                    quiet.leave(field);
                }
            } catch (const quira::EAbort&) {
                if (!refused)
                    refused = field;
            }
            if (!refused && focusWidget() == field)
                refused = field;
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
        };
        const auto typeNumber = [&leave](TNumEdit* field, double value) {
            field->setValue(value);
            leave(field);
        };
        const auto typeLines = [&leave](QPlainTextEdit* memo, const QStringList& lines) {
            memo->setPlainText(lines.join(QLatin1Char('\n')));
            leave(memo);
        };
        if (QWidget* focused = focusWidget())
            focused->clearFocus();

        typeLines(dbeEmpresa, o.empresas);
        typeNumber(dbeAgente, o.agente);
        typeNumber(edtMatriz, o.matriz);
        typeNumber(dbeCliente, o.cliente);
        typeNumber(dbePedido, o.pedido);
        typeLines(dbeMemoLinhaProdutos, o.linhasProduto);
        typeNumber(dbeProduto, o.produto);
        typeNumber(dbeAlmoxarifado, o.almoxarifado);
        typeNumber(edtRegiaoVendas, o.regiaoVendas);
        typeNumber(edtCategoriaPedido, o.categoriaPedido);
        typeNumber(edtTipoCliente, o.tipoCliente);
        cxDataInicial->setText(o.dataInicialTexto);
        cxDataFinal->setText(o.dataFinalTexto);
        typeLines(dbeTabelaPreco, o.tabelasPreco);
        ckbQuebraMotivoDevolucao->setChecked(o.quebraMotivoDevolucao);
        CkBExibiTabelaPreco->setChecked(o.exibirTabelaPreco);
        ckbGraficos->setChecked(o.graficos);

        // The currency choice as clicked (it fills its field with the national currency), then
        // the saved currency typed over it.
        if (QAbstractButton* mode = rgMoeda->button(int(o.moedaModo)))
            mode->click();
        if (o.moedaModo == quira::CurrencyMode::Converter) {
            typeNumber(edtConverterPara, o.converterPara);
            setItemIndex(rgConverterPara, int(o.cotacaoFonte));
            edtDataCotacao->setText(o.dataCotacaoTexto);
            // A quotation typed by hand is kept; the day's quotation is the one the rule read.
            if (o.cotacaoFonte == quira::QuotationSource::ValorInformado && o.valorCotacao)
                edtValorCotacao->setValue(*o.valorCotacao);
        } else {
            typeNumber(edtFiltrarMoeda, o.filtrarMoeda);
        }
        setItemIndex(rdjVendas, int(o.categoria));
        setItemIndex(rdgTipoRel, int(o.variante));
        grpComparar->setChoice(saved.compare);
    }
    // Entering the field now starts its editing as a person's click would.
    (refused ? refused : static_cast<QWidget*>(cbSalvos))->setFocus(Qt::OtherFocusReason);
}
