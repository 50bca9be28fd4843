// The statement window's exit rules, search buttons and currency panel.
//
// Every filter field checks itself when the focus leaves it. A rule whose value does not
// exist either puts the focus back (the value stays, the label is emptied) or resets the value
// and keeps the focus with a silent abort; either way a click on a report button, which first
// takes the focus off the field, stops there. A search button moves the focus to its field,
// opens a search dialog, writes (numeric field) or appends (memo) the chosen value and runs the
// field's rule directly.
//
// Nothing the user types reaches a statement as text except as a bound value, a keyed-list
// element, or a string literal with its quotes doubled (the product lookup's product lines, the
// head office's document read back from the server). Numbers are written as decimal text.
#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <cmath>
#include <stdexcept>

#include "data/lookups.h"
#include "date_field.h"
#include "db/query.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "core/guard.h"
#include "search/clausula_in.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "search/search_statement.h"
#include "statement_window.h"

namespace {

const QString kTodos = QStringLiteral("<Todos>");
const QString kTodas = QStringLiteral("<Todas>");

// The comment the lookups of this window carry after their first word.
const QString kTag = QStringLiteral("/*PRG# 8906*/");

QString decimalText(double value)
{
    return quira::keyText(QVariant(value));
}

// The memo's lines, trimmed, without the blank ones.
QStringList nonBlankLines(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

}  // namespace

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

void Window::connectRules()
{
    struct Pair {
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
        {edtTipoCliente, b_TipoPedido, &Window::b_TipoPedidoClick},
        {dbeTabelaPreco, Btn_TabelaPreco, &Window::Btn_TabelaPrecoClick},
        {edtFiltrarMoeda, btnFiltrarMoeda, &Window::btnFiltrarMoedaClick},
        {edtConverterPara, btnConverterPara, &Window::btnConverterParaClick},
    };
    for (const Pair& pair : pairs) {
        // F3 in the field clicks the button (see eventFilter).
        pair.field->setProperty("searchButton", QVariant::fromValue<QObject*>(pair.button));
        pair.field->installEventFilter(this);
        auto click = pair.click;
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
        rule.field->OnExit = [this, exit](TNumEdit&) { (this->*exit)(); };
    }

    connect(rgMoeda, &QButtonGroup::idClicked, this, [this] { quira::guarded([this] { rgMoedaClick(); }); });
}

// --- Exit rules ---

namespace {

// One column of one table by the field's value, and the message when no row has it.
struct NameRule {
    const char* table;
    const char* column;
    const char* key;
    const char* notFound;
};

// The rules of the agent, customer, order, product and warehouse: 0 shows "<Todos>"; a code
// gets the value looked up in its label; a code that does not exist is reported in an
// information box titled with the window's caption, its label emptied and the focus put back,
// the value staying as typed.
void lookUpName(QWidget* window, TNumEdit* field, QLabel* label, const NameRule& rule)
{
    if (field->Value() == 0) {
        label->setText(kTodos);
        return;
    }
    const QVariant found = BuscaValorPorChave(QString::fromLatin1(rule.table), QString::fromLatin1(rule.column),
                                              QString::fromLatin1(rule.key), QString(), field->Value());
    if (!found.isNull()) {
        label->setText(found.toString());
        return;
    }
    quira::showInformation(QString::fromUtf8(rule.notFound), window->windowTitle(), window);
    label->clear();
    field->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void Window::dbeEmpresaExit()
{
    if (dbeEmpresa->toPlainText().trimmed().isEmpty())
        lblEmpresa->setText(kTodos);
    else
        lblEmpresa->clear();
}

void Window::dbeAgenteExit()
{
    lookUpName(this, dbeAgente, lblAgente,
               {"quira_fin.representante", "razao_social", "codigo_representante",
                "O agente informado não foi encontrado!"});
}

void Window::dbeClienteExit()
{
    lookUpName(this, dbeCliente, lblCliente,
               {"quira_fin.cliente", "nome_fantazia", "codigo_cliente", "O cliente informado não foi encontrado!"});
}

void Window::dbePedidoExit()
{
    lookUpName(this, dbePedido, Label13,
               {"quira_ven.pedido", "sequencial_pedido", "sequencial_pedido", "O pedido informado não foi encontrado!"});
    // The order number comes back as a number: shown as the field shows codes.
    bool isNumber = false;
    const double number = Label13->text().toDouble(&isNumber);
    if (isNumber)
        Label13->setText(decimalText(number));
}

void Window::dbeProdutoExit()
{
    lookUpName(this, dbeProduto, lblProduto,
               {"quira_ven.produto", "descricao", "codigo_produto", "O produto informado não foi encontrado!"});
}

void Window::dbeAlmoxarifadoExit()
{
    if (dbeAlmoxarifado->Value() == 0) {
        quira::messageBox(QStringLiteral("Informe o Almoxarifado de Custo!"), QStringLiteral("Atenção"),
                          quira::MessageIcon::Warning, quira::MessageButton::OK, this);
        lblAlmoxarifado->clear();
        quira::Abort();
    }
    lookUpName(this, dbeAlmoxarifado, lblAlmoxarifado,
               {"quira_mat.almoxarifado", "nome", "codigo_almoxarifado",
                "O almoxarifrado de custo informado não foi encontrado!"});
}

namespace {

// The rules of the region, order category and customer type: a key that does not exist is
// reported, reset to 0 (no filter) and keeps the focus.
bool lookUpOrReset(Window& w, TNumEdit* field, QLabel* label, const QString& allCaption, const NameRule& rule)
{
    if (field->Value() == 0) {
        label->setText(allCaption);
        return false;
    }
    const QVariant found = BuscaValorPorChave(QString::fromLatin1(rule.table), QString::fromLatin1(rule.column),
                                              QString::fromLatin1(rule.key), QString(), field->Value());
    if (!found.isNull()) {
        label->setText(found.toString());
        return true;
    }
    quira::messageDlg(QString::fromUtf8(rule.notFound), quira::MessageIcon::Warning, quira::MessageButton::OK, &w);
    field->setValue(0);
    label->setText(allCaption);
    quira::Abort();
}

}  // namespace

void Window::edtRegiaoVendasExit()
{
    lookUpOrReset(*this, edtRegiaoVendas, lblRegiaoVendas, kTodas,
                  {"quira_fin.regiao_venda", "NOME", "SEQUENCIAL_REGIAO_VENDA", "Região de Venda não Encontrada!"});
}

void Window::edtCategoriaPedidoExit()
{
    lookUpOrReset(*this, edtCategoriaPedido, lblCategoriaPedido, kTodas,
                  {"quira_ven.categoria_pedido", "DESCRICAO", "SEQUENCIAL_CATEGORIA_PEDIDO",
                   "Categoria Pedido não Encontrada!"});
}

void Window::edtTipoClienteExit()
{
    vSequencialTipoCliente = 0;
    try {
        if (!lookUpOrReset(*this, edtTipoCliente, lblTipoCliente, kTodos,
                           {"quira_fin.tipo_cliente", "DESCRICAO", "CODIGO_TIPO_CLIENTE",
                            "Tipo de Cliente não Encontrado!"}))
            return;
    } catch (const quira::EAbort&) {
        vSequencialTipoCliente = 0;
        throw;
    }
    vSequencialTipoCliente = BuscaValorPorChave(QStringLiteral("quira_fin.tipo_cliente"),
                                                QStringLiteral("SEQUENCIAL_TIPO_CLIENTE"),
                                                QStringLiteral("CODIGO_TIPO_CLIENTE"), QString(), edtTipoCliente->Value())
                                 .toDouble();
}

void Window::edtMatrizExit()
{
    if (edtMatriz->Value() == 0) {
        txtMatriz->setText(kTodos);
        cnpjMatriz.clear();
        return;
    }
    db::Query query;
    query.sql() << QStringLiteral("SELECT DISTINCT C.CGC_MATRIZ AS \"CNPJ\", E.NOME AS \"Matriz\", E.ID_ENTIDADE")
                << QStringLiteral("FROM quira_fin.cliente C")
                << QStringLiteral("JOIN quira_ven.entidade E ON E.ID_ENTIDADE = C.ID_ENTIDADE")
                << QStringLiteral("WHERE C.CGC = C.CGC_MATRIZ")
                << QStringLiteral("AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE");
    query.paramByName(QStringLiteral("CODIGO_CLIENTE")).asFloat(edtMatriz->Value());
    query.open();
    QVariant entidade;
    bool found = !query.isEmpty();
    if (found) {
        query.first();
        cnpjMatriz = query.fieldByName(QStringLiteral("CNPJ")).asString();
        entidade = query.fieldByName(QStringLiteral("ID_ENTIDADE")).value();
    }
    query.close();
    if (!found) {
        quira::messageDlg(QStringLiteral("Este \"%1\" não pertence a uma matriz!").arg(nomenclaturaRegistroExterior),
                          quira::MessageIcon::Warning, quira::MessageButton::OK, this);
        edtMatriz->clear();
        cnpjMatriz.clear();
    }
    // The head office's name; none after a refusal.
    txtMatriz->setText(entidade.isNull()
                           ? QString()
                           : BuscaValorPorChave(QStringLiteral("quira_ven.entidade"), QStringLiteral("NOME"),
                                                QStringLiteral("ID_ENTIDADE"), QString(), entidade)
                                 .toString());
    if (!found) {
        edtMatriz->setFocus(Qt::OtherFocusReason);
        quira::Abort();
    }
}

void Window::dbeMemoLinhaProdutosExit()
{
    const QString trimmed = dbeMemoLinhaProdutos->toPlainText().trimmed();
    if (!trimmed.isEmpty() && trimmed != QStringLiteral("0")) {
        lblLinha->clear();
    } else {
        if (trimmed.isEmpty())
            dbeMemoLinhaProdutos->setPlainText(QStringLiteral("0"));
        lblLinha->setText(kTodas);
    }
    vLinhaProdutos = nonBlankLines(dbeMemoLinhaProdutos).join(QStringLiteral(", "));
}

void Window::dbeTabelaPrecoExit()
{
    const QString trimmed = dbeTabelaPreco->toPlainText().trimmed();
    if (!trimmed.isEmpty() && trimmed != QStringLiteral("0")) {
        Lbl_TabelaPreco->clear();
    } else {
        if (trimmed.isEmpty())
            dbeTabelaPreco->setPlainText(QStringLiteral("0"));
        Lbl_TabelaPreco->setText(kTodas);
    }
}

namespace {

// The description of a currency index; empty (after the warning) when it does not exist.
QString currencyDescription(Window& w, TNumEdit* field, bool& found)
{
    found = false;
    if (field->Value() <= 0)
        return QString();
    const QVariant description = BuscaValorPorChave(QStringLiteral("quira_fin.indice"), QStringLiteral("DESCRICAO"),
                                                    QStringLiteral("CODIGO_INDICE"), QString(), field->Value());
    if (description.isNull()) {
        quira::messageDlg(QStringLiteral("ATENÇÃO! Moeda não localizada. Por favor verifique."),
                          quira::MessageIcon::Warning, quira::MessageButton::OK, &w);
        field->setFocus(Qt::OtherFocusReason);
        return QString();
    }
    found = true;
    return description.toString();
}

}  // namespace

void Window::edtFiltrarMoedaExit()
{
    bool found = false;
    txtFiltrarMoeda->setText(currencyDescription(*this, edtFiltrarMoeda, found));
}

void Window::edtConverterParaExit()
{
    bool found = false;
    txtConverterPara->setText(currencyDescription(*this, edtConverterPara, found));
    if (!found)
        return;
    // The quotation of the server's current date, evaluated on the server.
    const QString today = DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    const QVariant quotation = BuscaValorPorChave(
        QStringLiteral("DUAL"),
        QStringLiteral("quira_fin.valor_indice(%1, to_date(%2, 'DD/MM/YYYY'))")
            .arg(decimalText(edtConverterPara->Value()), quira::quoteLiteral(today)),
        QStringLiteral("1"), QString(), 1.0);
    if (quotation.isNull())
        throw std::runtime_error(QStringLiteral("Não há cotação da moeda %1 em %2.")
                                     .arg(decimalText(edtConverterPara->Value()), today)
                                     .toStdString());
    edtValorCotacao->setValue(quotation.toDouble());
}

// --- Currency mode ---

void Window::setCurrencyFieldEnabled(TNumEdit* field, QToolButton* button, bool enabled)
{
    field->setReadOnly(!enabled);
    field->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::ClickFocus);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, enabled ? this->palette().color(QPalette::Base)
                                             : this->palette().color(QPalette::Button));
    field->setPalette(palette);
    button->setEnabled(enabled);
}

void Window::rgMoedaClick()
{
    const double nacional = ValorConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble();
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
    field->setFocus(Qt::OtherFocusReason);
    // The field left behind kept the focus (its rule refused): the lookup does not open.
    if (QWidget* focused = focusWidget(); focused && focused != field && isActiveWindow())
        quira::Abort();
}

void Window::lookUpNumber(TNumEdit* field, const QString& sql, int resultField, int defaultField, int defaultOperator,
                          void (Window::*exitRule)())
{
    focusField(field);
    const QVariant chosen = singleSearch()->Open(sql, resultField, defaultField, defaultOperator, pgWordSearch);
    if (chosen.isNull())
        return;
    field->setValue(chosen.toDouble());
    field->setFocus(Qt::OtherFocusReason);
    (this->*exitRule)();
}

void Window::lookUpMemoLine(QPlainTextEdit* memo, const QString& sql, int resultField, int defaultField,
                            int defaultOperator, void (Window::*exitRule)())
{
    focusField(memo);
    const QVariant chosen = singleSearch()->Open(sql, resultField, defaultField, defaultOperator, pgWordSearch);
    if (chosen.isNull())
        return;
    memo->appendPlainText(chosen.typeId() == QMetaType::Double ? decimalText(chosen.toDouble()) : chosen.toString());
    memo->setFocus(Qt::OtherFocusReason);
    (this->*exitRule)();
}

void Window::fillExclusionList(int key, QPlainTextEdit* memo)
{
    LimpaClausulaIn(key);
    if (memo->toPlainText().trimmed() == QStringLiteral("0"))
        memo->clear();
    for (const QString& line : nonBlankLines(memo))
        InsereClausulaIn(key, line);
}

void Window::B_EmpresaClick()
{
    lookUpMemoLine(dbeEmpresa,
                   QStringLiteral("SELECT %1 codigo_empresa AS \"Código\", "
                                  "to_char(codigo_empresa, '09') || ' - ' || razao_social AS \"Empresa\" "
                                  "FROM quira_fis.empresa WHERE quira.permissao_empresa(codigo_empresa) = 1 "
                                  "ORDER BY 2")
                       .arg(kTag),
                   1, 1, 1, &Window::dbeEmpresaExit);
}

void Window::B_AgenteClick()
{
    lookUpNumber(dbeAgente,
                 QStringLiteral("SELECT %1 DISTINCT codigo_representante AS \"Código\", razao_social AS \"Agente\", uf "
                                "FROM quira_fin.representante ORDER BY razao_social")
                     .arg(kTag),
                 1, 1, 1, &Window::dbeAgenteExit);
}

void Window::btnMatrizClick()
{
    dbeCliente->clear();
    lblCliente->setText(QStringLiteral("< Todos >"));
    lookUpNumber(edtMatriz,
                 QStringLiteral("SELECT DISTINCT C.CODIGO_CLIENTE AS \"Código\", E.NOME AS \"Matriz\", "
                                "C.CGC_MATRIZ AS %1 "
                                "FROM quira_fin.cliente C JOIN quira_ven.entidade E ON E.ID_ENTIDADE = C.ID_ENTIDADE "
                                "WHERE C.CGC = C.CGC_MATRIZ ORDER BY C.CGC_MATRIZ")
                     .arg(quira::quoteIdentifier(nomenclaturaRegistroExterior)),
                 1, 2, 3, &Window::edtMatrizExit);
}

void Window::B_ClienteClick()
{
    QString sql = QStringLiteral("SELECT DISTINCT CODIGO_CLIENTE AS \"Código\", RAZAO_SOCIAL AS \"Razão Social\", "
                                 "NOME_FANTAZIA AS \"Nome Fantasia\", CGC AS %1 FROM quira_fin.cliente")
                      .arg(quira::quoteIdentifier(nomenclaturaRegistroExterior));
    if (edtMatriz->Value() != 0)
        sql += QStringLiteral(" WHERE CGC <> CGC_MATRIZ AND CGC_MATRIZ = %1").arg(quira::quoteLiteral(cnpjMatriz));
    sql += QStringLiteral(" ORDER BY CGC");
    lookUpNumber(dbeCliente, sql, 1, 2, 3, &Window::dbeClienteExit);
}

void Window::B_PedidoClick()
{
    // A filter of 0 compares the column with itself, so orders without agent or customer
    // never show.
    const QString agente = dbeAgente->Value() != 0 ? decimalText(dbeAgente->Value()) : QStringLiteral("codigo_representante");
    const QString cliente = dbeCliente->Value() != 0 ? decimalText(dbeCliente->Value()) : QStringLiteral("codigo_cliente");
    lookUpNumber(dbePedido,
                 QStringLiteral("SELECT %1 sequencial_pedido AS \"Pedido\", data_faturamento AS \"Data Emissão\", "
                                "codigo_empresa AS \"Código Empresa\", sequencial_romaneio AS \"Romaneio\" "
                                "FROM quira_ven.pedido WHERE codigo_representante = %2 AND codigo_cliente = %3")
                     .arg(kTag, agente, cliente),
                 1, 1, 1, &Window::dbePedidoExit);
}

void Window::B_LinhaClick()
{
    fillExclusionList(5, dbeMemoLinhaProdutos);
    lookUpMemoLine(dbeMemoLinhaProdutos,
                   QStringLiteral("SELECT %1 codigo_linha AS \"Código\", descricao AS \"Descrição\" "
                                  "FROM quira_ven.linha WHERE codigo_linha NOT IN "
                                  "(SELECT caracter FROM quira.clausula_in WHERE chave = 5 AND caracter IS NOT NULL)")
                       .arg(kTag),
                   1, 1, 1, &Window::dbeMemoLinhaProdutosExit);
}

void Window::B_ProdutoClick()
{
    const QString pedido = dbePedido->Value() != 0 ? decimalText(dbePedido->Value()) : QStringLiteral("I.sequencial_pedido");
    QString sql = QStringLiteral("SELECT %1 P.codigo_produto AS \"Código\", P.descricao AS \"Descrição\" "
                                 "FROM quira_ven.produto P JOIN quira_ven.linha L ON L.sequencial_linha = P.sequencial_linha "
                                 "WHERE EXISTS (SELECT 1 FROM quira_ven.item_pedido I "
                                 "WHERE I.codigo_produto = P.codigo_produto AND I.sequencial_pedido = %2)")
                      .arg(kTag, pedido);
    if (!vLinhaProdutos.isEmpty() && vLinhaProdutos != QStringLiteral("0")) {
        QStringList literals;
        for (const QString& line : vLinhaProdutos.split(QStringLiteral(", ")))
            literals << quira::quoteLiteral(line);
        sql += QStringLiteral(" AND L.codigo_linha IN (%1)").arg(literals.join(QStringLiteral(", ")));
    }
    // Codes are texts; numeric ones sort as numbers.
    sql += QStringLiteral(" ORDER BY CASE WHEN P.codigo_produto ~ '^[0-9]{1,30}$' "
                          "THEN CAST(P.codigo_produto AS numeric) END NULLS LAST, P.codigo_produto");
    lookUpNumber(dbeProduto, sql, 1, 1, 1, &Window::dbeProdutoExit);
}

void Window::B_AlmoxarifadoClick()
{
    focusField(dbeAlmoxarifado);
    TF_PesquisaGlobal5Report* dialog = reportSearch();
    dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT %1 codigo_almoxarifado AS \"Código\", nome AS \"Descrição\", "
                                                    "ativo FROM quira_mat.almoxarifado ORDER BY 1")
                                         .arg(kTag);
    const std::optional<QStringList> chosen = dialog->Open();
    if (!chosen || chosen->isEmpty())
        return;
    dbeAlmoxarifado->setValue(chosen->first().toDouble());
    dbeAlmoxarifado->setFocus(Qt::OtherFocusReason);
    dbeAlmoxarifadoExit();
}

void Window::B_RegiaoVendasClick()
{
    lookUpNumber(edtRegiaoVendas,
                 QStringLiteral("SELECT sequencial_regiao_venda AS \"Código\", nome AS \"Descrição\" "
                                "FROM quira_fin.regiao_venda ORDER BY nome"),
                 1, 2, 3, &Window::edtRegiaoVendasExit);
}

void Window::b_CategoriaPedidoClick()
{
    lookUpNumber(edtCategoriaPedido,
                 QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_PEDIDO AS \"Código\", DESCRICAO AS \"Descrição\" "
                                "FROM quira_ven.categoria_pedido WHERE ativa = 1 ORDER BY DESCRICAO"),
                 1, 2, 3, &Window::edtCategoriaPedidoExit);
}

void Window::b_TipoPedidoClick()
{
    lookUpNumber(edtTipoCliente,
                 QStringLiteral("SELECT codigo_tipo_cliente AS \"Código\", descricao AS \"Descrição\" "
                                "FROM quira_fin.tipo_cliente ORDER BY DESCRICAO"),
                 1, 2, 3, &Window::edtTipoClienteExit);
}

void Window::Btn_TabelaPrecoClick()
{
    fillExclusionList(3, dbeTabelaPreco);
    // Listed numbers that are no numbers hide nothing.
    lookUpMemoLine(dbeTabelaPreco,
                   QStringLiteral("SELECT %1 descricao AS \"Descrição\", Numero_Tabela AS \"Número\" "
                                  "FROM quira_ven.tabela_preco WHERE Numero_Tabela NOT IN "
                                  "(SELECT CAST(caracter AS numeric) FROM quira.clausula_in "
                                  "WHERE chave = 3 AND caracter ~ '^[0-9]{1,30}([.][0-9]{1,30})?$') "
                                  "AND Cancelado = 0 ORDER BY descricao, Numero_Tabela")
                       .arg(kTag),
                   2, 1, 1, &Window::dbeTabelaPrecoExit);
}

namespace {

const QString kCurrencyLookup = QStringLiteral("SELECT codigo_indice AS \"Código\", cifra AS \"Cifra\", "
                                               "descricao AS \"Descrição\" FROM quira_fin.indice");

}  // namespace

void Window::btnFiltrarMoedaClick()
{
    if (!btnFiltrarMoeda->isEnabled())
        return;
    lookUpNumber(edtFiltrarMoeda, kCurrencyLookup, 1, 1, 1, &Window::edtFiltrarMoedaExit);
}

void Window::btnConverterParaClick()
{
    if (!btnConverterPara->isEnabled())
        return;
    lookUpNumber(edtConverterPara, kCurrencyLookup, 1, 1, 1, &Window::edtConverterParaExit);
}
