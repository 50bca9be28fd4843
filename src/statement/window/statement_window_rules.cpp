// The statement window's exit rules, search buttons and currency panel.
//
// Every filter field checks itself when the focus leaves it: the rule itself (lookup, label,
// message, value, focus) is statement/filters'; this file shows its outcome. A search button
// moves the focus to its field, builds its statement (after the rule of the field left behind
// ran), opens a search dialog, writes (numeric field) or appends (memo) the chosen value and
// runs the field's rule directly.
#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <functional>
#include <stdexcept>

#include "core/guard.h"
#include "data/lookups.h"
#include "date_field.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "statement/filters/filter_rules.h"
#include "statement_window.h"

namespace {

// Turns a chosen code of type double into memo text through quira::keyText. lookUpMemoLine uses it
// for doubles and takes other types as their own text.
QString decimalText(double value)
{
    return quira::keyText(QVariant(value));
}

}  // namespace

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

// Two tables drive the wiring. The first ties a field to its search button, for the click and for
// F3. The second gives the numeric fields their exit rule through OnExit. The three memos
// (dbeEmpresa, dbeMemoLinhaProdutos, dbeTabelaPreco) are in the first table only, because the
// second takes TNumEdit fields. A new numeric filter with a search needs a row in both.
void Window::connectRules()
{
    struct Pair {
        // A plain QWidget, since the table mixes numeric fields and memos.
        QWidget* field;
        QToolButton* button;
        void (Window::*click)();
    };
    const Pair pairs[] = {
        {dbeEmpresa, B_Empresa, &Window::B_EmpresaClick},
        {dbeAgente, B_Agente, &Window::B_AgenteClick},
        {edtMatriz, btnMatriz, &Window::btnMatrizClick},
        {dbeCliente, B_Cliente, &Window::B_ClienteClick},
        {dbePedido, B_Pedido, &Window::B_PedidoClick},
        {dbeMemoLinhaProdutos, B_Linha, &Window::B_LinhaClick},
        {dbeProduto, B_Produto, &Window::B_ProdutoClick},
        {dbeAlmoxarifado, B_Almoxarifado, &Window::B_AlmoxarifadoClick},
        {edtRegiaoVendas, B_RegiaoVendas, &Window::B_RegiaoVendasClick},
        {edtCategoriaPedido, b_CategoriaPedido, &Window::b_CategoriaPedidoClick},
        {edtTipoCliente, b_TipoCliente, &Window::b_TipoClienteClick},
        {dbeTabelaPreco, Btn_TabelaPreco, &Window::Btn_TabelaPrecoClick},
        {edtFiltrarMoeda, btnFiltrarMoeda, &Window::btnFiltrarMoedaClick},
        {edtConverterPara, btnConverterPara, &Window::btnConverterParaClick},
    };
    for (const Pair& pair : pairs) {
        // F3 in the field clicks the button (see eventFilter).
        pair.field->setProperty("searchButton", QVariant::fromValue<QObject*>(pair.button));
        pair.field->installEventFilter(this);
        // Copied out of the row because the lambda outlives this method, while the table is a
        // local array. Capturing pair by reference would leave it dangling at the first click.
        auto click = pair.click;
        // The click runs inside quira::guarded because the handlers can throw: focusField and
        // showOutcome abort, and edtConverterParaExit raises an error when the quotation fails.
        connect(pair.button, &QToolButton::clicked, this, [this, click] { quira::guarded([this, click] { (this->*click)(); }); });
    }

    struct Rule {
        TNumEdit* field;
        void (Window::*exit)();
    };
    const Rule rules[] = {
        {dbeAgente, &Window::dbeAgenteExit},
        {edtMatriz, &Window::edtMatrizExit},
        {dbeCliente, &Window::dbeClienteExit},
        {dbePedido, &Window::dbePedidoExit},
        {dbeProduto, &Window::dbeProdutoExit},
        {dbeAlmoxarifado, &Window::dbeAlmoxarifadoExit},
        {edtRegiaoVendas, &Window::edtRegiaoVendasExit},
        {edtCategoriaPedido, &Window::edtCategoriaPedidoExit},
        {edtTipoCliente, &Window::edtTipoClienteExit},
        {edtFiltrarMoeda, &Window::edtFiltrarMoedaExit},
        {edtConverterPara, &Window::edtConverterParaExit},
    };
    for (const Rule& rule : rules) {
        auto exit = rule.exit;
        // Not guarded here, so a refusal's abort reaches whoever called OnExit.
        // applySavedStatement relies on this: it calls OnExit itself and catches EAbort to note
        // the field that refused.
        rule.field->OnExit = [this, exit](TNumEdit&) { (this->*exit)(); };
    }

    // idClicked comes from a click, by the user or through click(), and not from setChecked().
    // Code that changes the mode and wants its side effects must click the button, as
    // applySavedStatement does.
    connect(rgMoeda, &QButtonGroup::idClicked, this, [this] { quira::guarded([this] { rgMoedaClick(); }); });
}

// --- Exit rules ---

namespace filters = quira::filters;

namespace {

// The rule's message as the window shows it.
void showMessage(Window& w, const filters::RuleMessage& message)
{
    switch (message.style) {
    case filters::MessageStyle::None:
        break;
    case filters::MessageStyle::Information:
        quira::showInformation(message.text, w.windowTitle(), &w);
        break;
    case filters::MessageStyle::WarningDialog:
        quira::messageDlg(message.text, quira::MessageIcon::Warning, quira::MessageButton::OK, &w);
        break;
    // The one style that brings its own caption from the rule.
    case filters::MessageStyle::WarningBox:
        quira::messageBox(message.text, message.caption, quira::MessageIcon::Warning, quira::MessageButton::OK, &w);
        break;
    }
}

// Shows a numeric field's outcome: message, value, label, then the focus. A refusal ends
// with a silent abort (the field keeps the focus, whatever moved it stops). A value put back
// takes the focus back only from another field: when the focus is taken off every field (a
// report button's click), the click goes on with the value as typed.
void showOutcome(Window& w, TNumEdit* field, QLabel* label, const filters::RuleOutcome& outcome)
{
    // Read before the box: the box moves the activation.
    const bool toAnotherField = w.focusWidget() != nullptr;
    showMessage(w, outcome.message);
    // Values other than Zero and Emptied leave the field as typed.
    if (outcome.value == filters::ValueAfter::Zero)
        field->setValue(0);
    else if (outcome.value == filters::ValueAfter::Emptied)
        field->clear();
    if (label)
        label->setText(outcome.label);
    // Message, value and label are already in place when the abort is thrown, so a refused field
    // still shows its outcome. The abort also skips whatever the caller has after showOutcome, so
    // state that must survive a refusal has to be stored before the call.
    if (outcome.focus == filters::FocusAfter::Stays) {
        field->setFocus(Qt::OtherFocusReason);
        quira::Abort();
    }
    if (outcome.focus == filters::FocusAfter::PutBack && toAnotherField)
        field->setFocus(Qt::OtherFocusReason);
}

void showMemoOutcome(QPlainTextEdit* memo, QLabel* label, const filters::MemoOutcome& outcome)
{
    // Without a text the memo is left alone, which keeps its cursor and undo history; setPlainText
    // resets both.
    if (outcome.text)
        memo->setPlainText(*outcome.text);
    label->setText(outcome.label);
}

}  // namespace

void Window::dbeEmpresaExit()
{
    lblEmpresa->setText(filters::companiesRule(dbeEmpresa->toPlainText()).label);
}

// The pattern of the numeric exits: the rule judges the current value and showOutcome puts the
// result on screen. It runs from OnExit when the field is left or a saved statement is applied,
// and directly from lookUpNumber after a choice.
void Window::dbeAgenteExit()
{
    showOutcome(*this, dbeAgente, lblAgente, filters::agentRule(dbeAgente->Value()));
}

void Window::dbeClienteExit()
{
    showOutcome(*this, dbeCliente, lblCliente, filters::customerRule(dbeCliente->Value()));
}

void Window::dbePedidoExit()
{
    showOutcome(*this, dbePedido, lblPedido, filters::orderRule(dbePedido->Value()));
}

void Window::dbeProdutoExit()
{
    showOutcome(*this, dbeProduto, lblProduto, filters::productRule(dbeProduto->Value()));
}

void Window::dbeAlmoxarifadoExit()
{
    showOutcome(*this, dbeAlmoxarifado, lblAlmoxarifado, filters::warehouseRule(dbeAlmoxarifado->Value()));
}

void Window::edtRegiaoVendasExit()
{
    showOutcome(*this, edtRegiaoVendas, lblRegiaoVendas, filters::regionRule(edtRegiaoVendas->Value()));
}

void Window::edtCategoriaPedidoExit()
{
    showOutcome(*this, edtCategoriaPedido, lblCategoriaPedido,
                filters::orderCategoryRule(edtCategoriaPedido->Value()));
}

void Window::edtTipoClienteExit()
{
    // Reset first, so that if the rule throws, the key of the previous customer type does not stay
    // behind with a new code in the field.
    vSequencialTipoCliente = 0;
    const filters::CustomerTypeOutcome outcome = filters::customerTypeRule(edtTipoCliente->Value());
    // Stored before showOutcome, which may abort.
    vSequencialTipoCliente = outcome.key;
    showOutcome(*this, edtTipoCliente, lblTipoCliente, outcome);
}

void Window::edtMatrizExit()
{
    const filters::HeadOfficeOutcome outcome = filters::headOfficeRule(edtMatriz->Value(), nomenclaturaRegistroExterior);
    // Kept for the customer search, which passes it to customerLookup. It is stored before
    // showOutcome so that a refusal cannot leave the former head office's number here.
    cnpjMatriz = outcome.cnpj;
    showOutcome(*this, edtMatriz, txtMatriz, outcome);
}

void Window::dbeMemoLinhaProdutosExit()
{
    const filters::MemoOutcome outcome = filters::productLinesRule(dbeMemoLinhaProdutos->toPlainText());
    showMemoOutcome(dbeMemoLinhaProdutos, lblLinha, outcome);
    // The joined form of the lines, which B_ProdutoClick passes to the product search.
    vLinhaProdutos = outcome.joined;
}

void Window::dbeTabelaPrecoExit()
{
    showMemoOutcome(dbeTabelaPreco, Lbl_TabelaPreco, filters::priceTablesRule(dbeTabelaPreco->toPlainText()));
}

void Window::edtFiltrarMoedaExit()
{
    showOutcome(*this, edtFiltrarMoeda, txtFiltrarMoeda, filters::currencyRule(edtFiltrarMoeda->Value()));
}

void Window::edtConverterParaExit()
{
    const filters::ConversionOutcome outcome = filters::conversionRule(edtConverterPara->Value());
    showOutcome(*this, edtConverterPara, txtConverterPara, outcome);
    // This tests whether a quotation is present, not its size: 5.25 is written as 5.25, and a
    // present 0 would be written too. With no quotation, a failure text becomes an exception,
    // raised after the currency and its label are shown; with neither, edtValorCotacao keeps its
    // value. A refused currency aborts in showOutcome and does not get here.
    if (outcome.quotation)
        edtValorCotacao->setValue(*outcome.quotation);
    else if (!outcome.quotationFailure.isEmpty())
        throw std::runtime_error(outcome.quotationFailure.toStdString());
}

// --- Currency mode ---

void Window::setCurrencyFieldEnabled(TNumEdit* field, QToolButton* button, bool enabled)
{
    // Read-only instead of disabled: with ClickFocus the field leaves the Tab order but can still
    // be clicked to select its text.
    field->setReadOnly(!enabled);
    field->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::ClickFocus);
    QPalette palette = field->palette();
    // Both colours come from the window's palette, not the field's, so switching back and forth
    // restores the normal background.
    palette.setColor(QPalette::Base, enabled ? this->palette().color(QPalette::Base)
                                             : this->palette().color(QPalette::Button));
    field->setPalette(palette);
    button->setEnabled(enabled);
}

// Item 1 converts to a currency; any other index, including no selection, filters by one. Each
// branch empties and locks the other mode's field, then puts the national currency in its own and
// runs that field's rule directly, since setting a value is not leaving the field.
void Window::rgMoedaClick()
{
    // Read before anything changes: if this throws, the panel and the fields stay as they were.
    const double nacional = quira::filters::nationalCurrency();
    if (itemIndex(rgMoeda) == 1) {
        panel_2B->show();
        applyClientHeight();
        setCurrencyFieldEnabled(edtFiltrarMoeda, btnFiltrarMoeda, false);
        edtFiltrarMoeda->clear();
        txtFiltrarMoeda->clear();
        setCurrencyFieldEnabled(edtConverterPara, btnConverterPara, true);
        // The date first: a quotation the server lacks fails the rule below.
        edtDataCotacao->setDate(DataHoraServidor().date());
        edtConverterPara->setValue(nacional);
        // Last on purpose: the rule may throw for lack of a quotation, and by then the panel, the
        // fields and the date are already switched.
        edtConverterParaExit();
    } else {
        panel_2B->hide();
        applyClientHeight();
        setCurrencyFieldEnabled(edtFiltrarMoeda, btnFiltrarMoeda, true);
        edtConverterPara->clear();
        txtConverterPara->clear();
        setCurrencyFieldEnabled(edtConverterPara, btnConverterPara, false);
        edtFiltrarMoeda->setValue(nacional);
        edtFiltrarMoedaExit();
    }
}

// --- Search buttons ---

void Window::focusField(QWidget* field)
{
    // Moving the focus runs the exit rule of the field left behind before setFocus returns, so the
    // check below sees its result. If this field already has the focus, no rule runs.
    field->setFocus(Qt::OtherFocusReason);
    // The field left behind kept the focus (its rule refused): the lookup does not open.
    if (QWidget* focused = focusWidget(); focused && focused != field && isActiveWindow())
        quira::Abort();
}

// The statement comes as a function, not a value, so that it can be built after the focus move. A
// caller whose lookup depends on other fields must read them inside that function, not before the
// call.
void Window::lookUpNumber(TNumEdit* field, const std::function<quira::filters::LookupStatement()>& statement,
                          void (Window::*exitRule)())
{
    focusField(field);
    // Built after the move: the rule of the field left behind may have changed what it reads.
    const quira::filters::LookupStatement s = statement();
    const QVariant chosen =
        singleSearch()->Open(s.sql, s.resultField, s.defaultField, s.defaultOperator, pgWordSearch, {},
                             s.parameters);
    // Cancelled: the field keeps its value and its rule is not run again.
    if (chosen.isNull())
        return;
    field->setValue(chosen.toDouble());
    // The dialog may have taken the focus, so it is put back before the rule judges the new value.
    field->setFocus(Qt::OtherFocusReason);
    (this->*exitRule)();
}

// Unlike lookUpNumber, this takes a finished statement and does not move the focus first: the
// caller must call focusField before it.
void Window::lookUpMemoLine(QPlainTextEdit* memo, const quira::filters::LookupStatement& s,
                            void (Window::*exitRule)())
{
    const QVariant chosen =
        singleSearch()->Open(s.sql, s.resultField, s.defaultField, s.defaultOperator, pgWordSearch, {},
                             s.parameters);
    if (chosen.isNull())
        return;
    // The choice becomes a new last line: a memo with 10 and 20 that receives the text 30 holds
    // three lines. Earlier codes stay.
    memo->appendPlainText(chosen.typeId() == QMetaType::Double ? decimalText(chosen.toDouble()) : chosen.toString());
    memo->setFocus(Qt::OtherFocusReason);
    (this->*exitRule)();
}

void Window::B_EmpresaClick()
{
    focusField(dbeEmpresa);
    lookUpMemoLine(dbeEmpresa, filters::companyLookup(), &Window::dbeEmpresaExit);
}

void Window::B_AgenteClick()
{
    // This lookup needs nothing from the window, so the function itself is passed instead of a
    // lambda.
    lookUpNumber(dbeAgente, filters::agentLookup, &Window::dbeAgenteExit);
}

void Window::btnMatrizClick()
{
    // The customer is cleared before the search opens and stays cleared if the search is
    // cancelled. Its label is set by hand because the customer's rule is not run here.
    dbeCliente->clear();
    lblCliente->setText(QStringLiteral("< Todos >"));
    lookUpNumber(edtMatriz, [this] { return filters::headOfficeLookup(nomenclaturaRegistroExterior); },
                 &Window::edtMatrizExit);
}

void Window::B_ClienteClick()
{
    // Example: the user types a head office and clicks this button. focusField makes edtMatriz run
    // its exit, which refreshes cnpjMatriz, and only then does the lambda read both. Reading them
    // earlier would search with the previous head office.
    lookUpNumber(dbeCliente,
                 [this] { return filters::customerLookup(nomenclaturaRegistroExterior, edtMatriz->Value(), cnpjMatriz); },
                 &Window::dbeClienteExit);
}

void Window::B_PedidoClick()
{
    lookUpNumber(dbePedido, [this] { return filters::orderLookup(dbeAgente->Value(), dbeCliente->Value()); },
                 &Window::dbePedidoExit);
}

void Window::B_LinhaClick()
{
    // The memo's codes are hidden: the list is written before the move, from the memo as it
    // is (its own rule does not change its codes).
    const QString kept = filters::hideListedLines(filters::ListedMemo::ProductLines, dbeMemoLinhaProdutos->toPlainText());
    // Written only when different, so an unchanged memo keeps its cursor and undo history.
    if (kept != dbeMemoLinhaProdutos->toPlainText())
        dbeMemoLinhaProdutos->setPlainText(kept);
    focusField(dbeMemoLinhaProdutos);
    lookUpMemoLine(dbeMemoLinhaProdutos, filters::productLineLookup(), &Window::dbeMemoLinhaProdutosExit);
}

void Window::B_ProdutoClick()
{
    // If the focus was in the product lines memo, its exit has refreshed vLinhaProdutos by the
    // time this lambda runs.
    lookUpNumber(dbeProduto, [this] { return filters::productLookup(dbePedido->Value(), vLinhaProdutos); },
                 &Window::dbeProdutoExit);
}

// Uses the report search dialog, which takes just the SQL and returns a list of texts, so it
// repeats the steps of lookUpNumber by hand: focus, search, value, focus, rule.
void Window::B_AlmoxarifadoClick()
{
    focusField(dbeAlmoxarifado);
    TF_PesquisaGlobal5Report* dialog = reportSearch();
    dialog->parametrosPesquisa.Sql = filters::warehouseLookup().sql;
    const std::optional<QStringList> chosen = dialog->Open();
    if (!chosen || chosen->isEmpty())
        return;
    // Only the first chosen entry counts. The text "12" gives 12; text that is not a number gives
    // 0.
    dbeAlmoxarifado->setValue(chosen->first().toDouble());
    dbeAlmoxarifado->setFocus(Qt::OtherFocusReason);
    dbeAlmoxarifadoExit();
}

void Window::B_RegiaoVendasClick()
{
    lookUpNumber(edtRegiaoVendas, filters::regionLookup, &Window::edtRegiaoVendasExit);
}

void Window::b_CategoriaPedidoClick()
{
    lookUpNumber(edtCategoriaPedido, filters::orderCategoryLookup, &Window::edtCategoriaPedidoExit);
}

void Window::b_TipoClienteClick()
{
    lookUpNumber(edtTipoCliente, filters::customerTypeLookup, &Window::edtTipoClienteExit);
}

void Window::Btn_TabelaPrecoClick()
{
    // The same order as in B_LinhaClick: hide the listed codes, move the focus, then search.
    const QString kept = filters::hideListedLines(filters::ListedMemo::PriceTables, dbeTabelaPreco->toPlainText());
    if (kept != dbeTabelaPreco->toPlainText())
        dbeTabelaPreco->setPlainText(kept);
    focusField(dbeTabelaPreco);
    lookUpMemoLine(dbeTabelaPreco, filters::priceTableLookup(), &Window::dbeTabelaPrecoExit);
}

void Window::btnFiltrarMoedaClick()
{
    // The button is disabled while the other currency mode is on; a call that does not come from a
    // click stops here, before the focus moves.
    if (!btnFiltrarMoeda->isEnabled())
        return;
    lookUpNumber(edtFiltrarMoeda, filters::currencyLookup, &Window::edtFiltrarMoedaExit);
}

void Window::btnConverterParaClick()
{
    if (!btnConverterPara->isEnabled())
        return;
    // Shares the currency search with the filter field, but this exit rule also fills in the
    // quotation.
    lookUpNumber(edtConverterPara, filters::currencyLookup, &Window::edtConverterParaExit);
}
