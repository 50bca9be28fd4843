// The statement window's controls: building and laying out the panels, their texts in the
// three languages, the keys (F3, the memos' exit), the show behaviour and the options value.
// The exit rules and lookups are in statement_window_rules.cpp.
#include "statement_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/lookups.h"
#include "date_field.h"
#include "core/language.h"
#include "forms/base/numedit.h"
#include "forms/base/translation.h"
#include "forms/report/glyphs.h"
#include "search/pesquisa_global5.h"
#include "core/guard.h"
#include "search/pesquisa_global5_report.h"
#include "statement/preview/statement_runner.h"
#include "statement/window/compare_group.h"

namespace {

// These start texts have no row in kRows. Their angle brackets look like a markup tag, which is
// why descriptionLabel() fixes its labels to plain text.
const QString kTodos = QStringLiteral("<Todos>");
const QString kTodas = QStringLiteral("<Todas>");

// Texts in Portuguese, Spanish and English. Captions of labels are named cap<Field>.
const quira::TranslationRow kRows[] = {
    {"", "windowTitle", u"Demonstrativo de Resultado de Vendas", u"Estado de Resultado de Ventas",
     u"Sales Result Statement"},
    {"capEmpresa", "text", u"Empresa", u"Empresa", u"Company"},
    {"capAgente", "text", u"Agente", u"Agente", u"Agent"},
    {"capMatriz", "text", u"Matriz", u"Matriz", u"Head office"},
    {"capCliente", "text", u"Cliente", u"Cliente", u"Customer"},
    {"capPedido", "text", u"Pedido", u"Pedido", u"Order"},
    {"capLinha", "text", u"Linha Produto", u"Línea Producto", u"Product line"},
    {"capProduto", "text", u"Produto", u"Producto", u"Product"},
    {"capAlmoxarifado", "text", u"Almoxarifado Custo", u"Depósito Costo", u"Cost warehouse"},
    {"capRegiaoVendas", "text", u"Região Venda", u"Región Venta", u"Sales region"},
    {"capCategoriaPedido", "text", u"Categoria Pedido", u"Categoría Pedido", u"Order category"},
    {"capTipoCliente", "text", u"Tipo Cliente", u"Tipo Cliente", u"Customer type"},
    {"capDataFaturamento", "text", u"Data Faturamento", u"Fecha Facturación", u"Billing date"},
    {"capDataAte", "text", u"até", u"hasta", u"to"},
    {"capTabelaPreco", "text", u"Tabela Preço", u"Tabla Precio", u"Price table"},
    {"ckbQuebraMotivoDevolucao", "text", u"Utiliza Quebra por Motivo nas Devoluções",
     u"Utiliza Separación por Motivo en las Devoluciones", u"Break returns down by reason"},
    {"CkBExibiTabelaPreco", "text", u"Exibir Tabela de Preço", u"Mostrar Tabla de Precio", u"Show price table"},
    {"ckbGraficos", "text", u"Gráficos", u"Gráficos", u"Charts"},
    {"capMoeda", "text", u"Moeda", u"Moneda", u"Currency"},
    {"rgMoeda_0", "text", u"Filtrar Moeda", u"Filtrar Moneda", u"Filter currency"},
    {"rgMoeda_1", "text", u"Converter Para", u"Convertir a", u"Convert to"},
    {"rgConverterPara_0", "text", u"Cotação do dia", u"Cotización del día", u"Quotation of the day"},
    {"rgConverterPara_1", "text", u"Utilizar Cotação no valor", u"Utilizar Cotización en el valor",
     u"Use quotation value"},
    {"capCategoria", "text", u"Categoria", u"Categoría", u"Category"},
    {"rdjVendas_0", "text", u"Somente Vendas", u"Solo Ventas", u"Sales only"},
    {"rdjVendas_1", "text", u"Transferências", u"Transferencias", u"Transfers"},
    {"rdjVendas_2", "text", u"Vendas e Transferências", u"Ventas y Transferencias", u"Sales and transfers"},
    {"capOpcao", "text", u"Opção", u"Opción", u"Option"},
    {"rdgTipoRel_0", "text", u"Analítico", u"Analítico", u"Detailed"},
    {"rdgTipoRel_1", "text", u"Sintético", u"Sintético", u"Summary"},
    {"rdgTipoRel_2", "text", u"Sintético por Cliente", u"Sintético por Cliente", u"Summary by customer"},
    {"rdgTipoRel_3", "text", u"Somente Resumo", u"Solo Resumen", u"Totals only"},
};

// The search buttons' hint, per language.
const quira::TranslationRow kSearchHint = {"", "toolTip", u"Pesquisar (F3)", u"Buscar (F3)", u"Search (F3)"};

// The parent owns the frame, as it does the controls the other helpers below make; callers keep
// plain pointers and do not delete them.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// A name starting with "cap" matters: alignCaptions() finds the captions by that prefix and
// updateAccessibleNames() looks them up by their full name.
QLabel* captionLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* descriptionLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(40);
    // The width hint is ignored, so a long description is cut off at the label's edge instead of
    // widening its column and with it the window. The minimum width keeps a little of it in view.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QToolButton* searchButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(quira::glyphs::search());
    button->setAutoRaise(false);
    button->setFixedSize(22, 21);
    // A click leaves the focus where it is: the button moves it to its field itself.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

TNumEdit* codeField(QWidget* parent, const char* name)
{
    auto* field = new TNumEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setDecimals(0);
    field->setShowSeparator(true);
    field->setAlignment(Qt::AlignRight);
    field->setValue(0);
    // The same width as memoField(), so numeric fields and memos line up in one column.
    field->setFixedWidth(96);
    return field;
}

QPlainTextEdit* memoField(QWidget* parent, const char* name, int lines)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    // Otherwise Tab would put a tab character among the codes and the keyboard could not leave the
    // memo with it.
    memo->setTabChangesFocus(true);
    // One code per line: without wrapping, each line on screen is a line of the text that
    // memoLines() will split.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFixedWidth(96);
    memo->document()->setDocumentMargin(2);
    const int lineHeight = memo->fontMetrics().lineSpacing();
    // Room for whole lines only: text, frame and document margin, top and bottom. With 3 lines, a
    // line spacing of 15, a frame of 1 and the margin of 2 set above, this gives 45 + 2 + 4 = 51.
    // The margin has to be set before this sum reads it.
    memo->setFixedHeight(lines * lineHeight + 2 * memo->frameWidth() + 2 * int(memo->document()->documentMargin()));
    return memo;
}

// Makes one radio button per item and gives it the item's index as id, which itemIndex() and
// setItemIndex() rely on. With a layout the buttons are added to it in order; without one the
// caller places them itself and asks for them through `buttons`.
QButtonGroup* radioGroup(QWidget* parent, const char* name, const QStringList& items, QBoxLayout* layout,
                         std::vector<QRadioButton*>* buttons = nullptr)
{
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], parent);
        // The name is the group's name and the index, for example "rgMoeda_1" for "Converter
        // Para". The rows in kRows and updateAccessibleNames() use these names, so reordering the
        // items means changing them as well.
        button->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(button, i);
        if (layout)
            layout->addWidget(button, 1);
        // Appends, so positions match the ids only when the caller passes an empty vector.
        if (buttons)
            buttons->push_back(button);
    }
    return group;
}

}  // namespace

TF_RDemonstrativoResultadoVendaFaturamento::TF_RDemonstrativoResultadoVendaFaturamento(QWidget* parent)
    : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RDemonstrativoResultadoVendaFaturamento"));
    setWindowTitle(QStringLiteral("Demonstrativo de Resultado de Vendas"));

    auto* client = new QVBoxLayout(clientArea());
    client->setContentsMargins(6, 5, 6, 6);
    client->setSpacing(4);
    // This order is needed: buildCurrencyPanels() continues the tab order from ckbGraficos, which
    // buildPanel1() creates. The panels must also exist before they are added to the layout and
    // before updateAccessibleNames() uses their fields.
    buildPanel1();
    buildCurrencyPanels();
    buildChoicePanels();
    client->addWidget(Panel_1);
    client->addWidget(panel_2);
    client->addWidget(panel_2B);
    client->addWidget(Panel_3);
    client->addWidget(Panel_4);
    client->addStretch(1);
    // The height the window loses when panel_2B is hidden: the panel and the one layout gap that
    // goes with it. A hint of 30 with the spacing of 4 gives 34.
    m_panel2BExtent = panel_2B->sizeHint().height() + client->spacing();
    // Fixed at the height just measured, so the layout cannot stretch or squeeze the panel and the
    // stored extent stays right.
    panel_2B->setFixedHeight(panel_2B->sizeHint().height());

    auto* translator = new quira::WindowTranslator(this, kRows);
    translator->setObjectName(QStringLiteral("siLang_F_RDemonstrativoResultadoVendaFaturamento"));
    std::vector<quira::TranslationRow> hints;
    // Object names, not member names: "b_TipoPedido" is the button held in b_TipoCliente. A new
    // search button needs its name here to get the hint.
    for (const char* name : {"B_Empresa", "B_Agente", "btnMatriz", "B_Cliente", "B_Pedido", "B_Linha", "B_Produto",
                             "B_Almoxarifado", "B_RegiaoVendas", "b_CategoriaPedido", "b_TipoPedido",
                             "Btn_TabelaPreco", "btnFiltrarMoeda", "btnConverterPara"}) {
        // A copy per button, since only the element differs; the shared row also supplies the word
        // for the buttons' accessible names.
        quira::TranslationRow row = kSearchHint;
        row.element = name;
        hints.push_back(row);
    }
    translator->addRows(hints);
    buildCompareGroup(client, translator);
    buildSavedStatementsBar(translator);
    updateAccessibleNames();
    alignCaptions();
    // Both calls read the labels' present texts, so the new language's texts must already be in
    // place. Qt runs slots in the order of connection, and this connection is made after the
    // translator is created. With the window as context it ends when the window is destroyed.
    connect(&quira::ActiveLanguage::instance(), &quira::ActiveLanguage::changed, this, [this] {
        updateAccessibleNames();
        alignCaptions();
    });

    connectRules();
    // The form's design shows panel_2B; the show behaviour hides it in filter mode.
    applyClientHeight();
}

// Fills one grid from top to bottom: the filters with a search button come from a table, then the
// billing period and the price tables are placed by hand. The creation order is not relied on for
// the keyboard; the tab order is set explicitly at the end.
void TF_RDemonstrativoResultadoVendaFaturamento::buildPanel1()
{
    Panel_1 = panel(clientArea(), "Panel_1");
    auto* grid = new QGridLayout(Panel_1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // Spare width goes to the descriptions; the caption, field and button columns stay as narrow
    // as their contents.
    grid->setColumnStretch(3, 1);
    QWidget* p = Panel_1;
    // The next free grid row. addRow() changes it by reference and the hand-placed rows below
    // carry on from it, so each of them must also advance it or the next row would land on top.
    int row = 0;

    // One filter row: caption, field, search button, description (top-aligned beside a memo).
    auto addRow = [&](const char* captionName, const QString& caption, QWidget* field, QToolButton* button,
                      QLabel* description) {
        QLabel* label = captionLabel(p, captionName, caption);
        // The buddy ties the caption to its field, so a mnemonic in the caption would move the
        // focus there.
        label->setBuddy(field);
        const bool memo = qobject_cast<QPlainTextEdit*>(field) != nullptr;
        const Qt::Alignment top = memo ? Qt::AlignTop : Qt::Alignment();
        grid->addWidget(label, row, 0, top | Qt::AlignLeft);
        grid->addWidget(field, row, 1, top | Qt::AlignLeft);
        if (button)
            grid->addWidget(button, row, 2, top);
        if (description)
            grid->addWidget(description, row, 3, top);
        ++row;
    };

    // The filters with a search button, in tab order: caption, field (a code or a memo of
    // codes), button, description label and its first text.
    using W = TF_RDemonstrativoResultadoVendaFaturamento;
    // One line of the table. Exactly one of `code` and `memo` is set and decides the kind of
    // field; the pointers to members say where the new controls are stored.
    struct FilterRow {
        const char* captionName;
        const char* caption;
        TNumEdit* W::*code;
        QPlainTextEdit* W::*memo;
        const char* fieldName;
        QToolButton* W::*button;
        const char* buttonName;
        QLabel* W::*description;
        const char* descriptionName;
        // A reference: the rows bind to kTodos, kTodas or the local `none`, all of which outlive
        // the table.
        const QString& startText;
    };
    // Used by the cost warehouse only, the one filter in the table that does not start with kTodos
    // or kTodas.
    const QString none;
    const FilterRow rows[] = {
        {"capEmpresa", "Empresa", nullptr, &W::dbeEmpresa, "dbeEmpresa", &W::B_Empresa, "B_Empresa", &W::lblEmpresa,
         "lblEmpresa", kTodos},
        {"capAgente", "Agente", &W::dbeAgente, nullptr, "dbeAgente", &W::B_Agente, "B_Agente", &W::lblAgente,
         "lblAgente", kTodos},
        {"capMatriz", "Matriz", &W::edtMatriz, nullptr, "edtMatriz", &W::btnMatriz, "btnMatriz", &W::txtMatriz,
         "txtMatriz", kTodos},
        {"capCliente", "Cliente", &W::dbeCliente, nullptr, "dbeCliente", &W::B_Cliente, "B_Cliente", &W::lblCliente,
         "lblCliente", kTodos},
        {"capPedido", "Pedido", &W::dbePedido, nullptr, "dbePedido", &W::B_Pedido, "B_Pedido", &W::lblPedido, "Label13",
         kTodos},
        {"capLinha", "Linha Produto", nullptr, &W::dbeMemoLinhaProdutos, "dbeMemoLinhaProdutos", &W::B_Linha,
         "B_Linha", &W::lblLinha, "lblLinha", kTodos},
        {"capProduto", "Produto", &W::dbeProduto, nullptr, "dbeProduto", &W::B_Produto, "B_Produto", &W::lblProduto,
         "lblProduto", kTodos},
        {"capAlmoxarifado", "Almoxarifado Custo", &W::dbeAlmoxarifado, nullptr, "dbeAlmoxarifado",
         &W::B_Almoxarifado, "B_Almoxarifado", &W::lblAlmoxarifado, "lblAlmoxarifado", none},
        {"capRegiaoVendas", "Região Venda", &W::edtRegiaoVendas, nullptr, "edtRegiaoVendas", &W::B_RegiaoVendas,
         "B_RegiaoVendas", &W::lblRegiaoVendas, "lblRegiaoVendas", kTodos},
        {"capCategoriaPedido", "Categoria Pedido", &W::edtCategoriaPedido, nullptr, "edtCategoriaPedido",
         &W::b_CategoriaPedido, "b_CategoriaPedido", &W::lblCategoriaPedido, "lblCategoriaPedido", kTodas},
        {"capTipoCliente", "Tipo Cliente", &W::edtTipoCliente, nullptr, "edtTipoCliente", &W::b_TipoCliente,
         "b_TipoPedido", &W::lblTipoCliente, "lblTipoCliente", kTodos},
    };
    // Creates each row's controls, stores them in their members and places them. For "Agente"
    // `code` is set, so dbeAgente becomes a numeric field; for "Empresa" it is null, so dbeEmpresa
    // becomes a memo three lines high.
    for (const FilterRow& r : rows) {
        QWidget* field;
        if (r.code)
            field = this->*r.code = codeField(p, r.fieldName);
        else
            field = this->*r.memo = memoField(p, r.fieldName, 3);
        this->*r.button = searchButton(p, r.buttonName);
        this->*r.description = descriptionLabel(p, r.descriptionName, r.startText);
        // Captions go through UTF-8 because some have accents, such as "Região Venda"; the object
        // names are plain ASCII, for which Latin-1 is enough.
        addRow(r.captionName, QString::fromUtf8(r.caption), field, this->*r.button, this->*r.description);
    }

    // The billing period: two dates on one row.
    cxDataInicial = new quira::DateField(p);
    cxDataInicial->setObjectName(QStringLiteral("cxDataInicial"));
    cxDataFinal = new quira::DateField(p);
    cxDataFinal->setObjectName(QStringLiteral("cxDataFinal"));
    // Measured in the field's own font, so the width follows the font size. The sample has one
    // digit more than a date in that pattern, which leaves some slack.
    for (quira::DateField* date : {cxDataInicial, cxDataFinal})
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 36);
    {
        QLabel* label = captionLabel(p, "capDataFaturamento", QStringLiteral("Data Faturamento"));
        label->setBuddy(cxDataInicial);
        grid->addWidget(label, row, 0);
        auto* dates = new QHBoxLayout;
        dates->setSpacing(6);
        dates->addWidget(cxDataInicial);
        QLabel* until = captionLabel(p, "capDataAte", QStringLiteral("até"));
        until->setBuddy(cxDataFinal);
        dates->addWidget(until);
        dates->addWidget(cxDataFinal);
        dates->addStretch(1);
        // The dates span the field, button and description columns; kept in the field column alone
        // they would push every search button to the right.
        grid->addLayout(dates, row, 1, 1, 3);
        ++row;
    }

    // The price-table memo, with the two check boxes under its description.
    dbeTabelaPreco = memoField(p, "dbeTabelaPreco", 3);
    Btn_TabelaPreco = searchButton(p, "Btn_TabelaPreco");
    Lbl_TabelaPreco = descriptionLabel(p, "Lbl_TabelaPreco", kTodas);
    ckbQuebraMotivoDevolucao = new QCheckBox(QStringLiteral("Utiliza Quebra por Motivo nas Devoluções"), p);
    ckbQuebraMotivoDevolucao->setObjectName(QStringLiteral("ckbQuebraMotivoDevolucao"));
    // The only check box of the three that starts checked: a run without touching it breaks
    // returns down by reason.
    ckbQuebraMotivoDevolucao->setChecked(true);
    CkBExibiTabelaPreco = new QCheckBox(QStringLiteral("Exibir Tabela de Preço"), p);
    CkBExibiTabelaPreco->setObjectName(QStringLiteral("CkBExibiTabelaPreco"));
    ckbGraficos = new QCheckBox(QStringLiteral("Gráficos"), p);
    ckbGraficos->setObjectName(QStringLiteral("ckbGraficos"));
    {
        QLabel* label = captionLabel(p, "capTabelaPreco", QStringLiteral("Tabela Preço"));
        label->setBuddy(dbeTabelaPreco);
        grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(dbeTabelaPreco, row, 1, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(Btn_TabelaPreco, row, 2, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(Lbl_TabelaPreco);
        // Takes up the height left beside the memo, so the description stays level with its first
        // line and the check boxes sit at the bottom.
        column->addStretch(1);
        column->addWidget(ckbQuebraMotivoDevolucao);
        column->addWidget(CkBExibiTabelaPreco);
        column->addWidget(ckbGraficos);
        grid->addLayout(column, row, 3);
        ++row;
    }

    // Rows keep the fields' heights (descriptions beside one-line fields are centred).
    for (int r = 0; r < row; ++r)
        grid->setRowStretch(r, 0);

    // Tab order: the fields top to bottom, then the check boxes.
    QWidget* order[] = {dbeEmpresa,         dbeAgente,      edtMatriz,     dbeCliente,    dbePedido,
                        dbeMemoLinhaProdutos, dbeProduto,   dbeAlmoxarifado, edtRegiaoVendas, edtCategoriaPedido,
                        edtTipoCliente,     cxDataInicial,  cxDataFinal,   dbeTabelaPreco, ckbQuebraMotivoDevolucao,
                        CkBExibiTabelaPreco, ckbGraficos};
    // Each call links one pair, and Qt needs the pairs from first to last or the chain breaks. The
    // search buttons are absent because they take no focus.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// panel_2 has one grid row per currency mode, with the mode's radio button in front of its own
// field, so radioGroup() gets no layout and hands the buttons back. panel_2B holds the quotation's
// two sources in one row and is a panel of its own so that it can be hidden as a whole.
void TF_RDemonstrativoResultadoVendaFaturamento::buildCurrencyPanels()
{
    panel_2 = panel(clientArea(), "panel_2");
    auto* grid = new QGridLayout(panel_2);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(4, 1);
    grid->addWidget(captionLabel(panel_2, "capMoeda", QStringLiteral("Moeda")), 0, 0);
    std::vector<QRadioButton*> modes;
    rgMoeda = radioGroup(panel_2, "rgMoeda", {QStringLiteral("Filtrar Moeda"), QStringLiteral("Converter Para")},
                         nullptr, &modes);
    edtFiltrarMoeda = codeField(panel_2, "edtFiltrarMoeda");
    btnFiltrarMoeda = searchButton(panel_2, "btnFiltrarMoeda");
    // Not for display only: statementOptions() copies this label's text, and that of
    // txtConverterPara, into the options.
    txtFiltrarMoeda = descriptionLabel(panel_2, "txtFiltrarMoeda", QStringLiteral("< Todas >"));
    edtConverterPara = codeField(panel_2, "edtConverterPara");
    btnConverterPara = searchButton(panel_2, "btnConverterPara");
    txtConverterPara = descriptionLabel(panel_2, "txtConverterPara", QStringLiteral("< Todas >"));
    grid->addWidget(modes[0], 0, 1);
    grid->addWidget(edtFiltrarMoeda, 0, 2);
    grid->addWidget(btnFiltrarMoeda, 0, 3);
    grid->addWidget(txtFiltrarMoeda, 0, 4);
    grid->addWidget(modes[1], 1, 1);
    grid->addWidget(edtConverterPara, 1, 2);
    grid->addWidget(btnConverterPara, 1, 3);
    grid->addWidget(txtConverterPara, 1, 4);
    // A new group has nothing checked and itemIndex() would return -1, so the filter mode is
    // chosen here.
    setItemIndex(rgMoeda, 0);

    panel_2B = panel(clientArea(), "panel_2B");
    auto* row = new QHBoxLayout(panel_2B);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(6);
    std::vector<QRadioButton*> sources;
    rgConverterPara = radioGroup(panel_2B, "rgConverterPara",
                                 {QStringLiteral("Cotação do dia"), QStringLiteral("Utilizar Cotação no valor")},
                                 nullptr, &sources);
    edtDataCotacao = new quira::DateField(panel_2B, quira::DateField::TodayAndClear);
    edtDataCotacao->setObjectName(QStringLiteral("edtDataCotacao"));
    edtDataCotacao->setFixedWidth(edtDataCotacao->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 84);
    // A function rather than a date: the server's clock is read when the field calls it, so a
    // window left open overnight does not hold on to the day it was built.
    edtDataCotacao->today = [] { return DataHoraServidor().date(); };
    edtValorCotacao = new TNumEdit(panel_2B);
    edtValorCotacao->setObjectName(QStringLiteral("edtValorCotacao"));
    edtValorCotacao->setDecimals(2);
    edtValorCotacao->setValue(0);
    edtValorCotacao->setFixedWidth(96);
    row->addWidget(sources[0]);
    row->addWidget(edtDataCotacao);
    row->addSpacing(18);
    row->addWidget(sources[1]);
    row->addWidget(edtValorCotacao);
    row->addStretch(1);
    setItemIndex(rgConverterPara, 0);

    // Picks up where buildPanel1() ended. The second button of each pair has no link of its own,
    // since the arrow keys move between the buttons of a group.
    setTabOrder(ckbGraficos, modes[0]);
    setTabOrder(modes[0], edtFiltrarMoeda);
    setTabOrder(edtFiltrarMoeda, edtConverterPara);
    setTabOrder(edtConverterPara, sources[0]);
    setTabOrder(sources[0], edtDataCotacao);
    setTabOrder(edtDataCotacao, edtValorCotacao);
}

void TF_RDemonstrativoResultadoVendaFaturamento::buildChoicePanels()
{
    // A caption and the items in one row.
    auto choices = [this](const char* name, const char* captionName, const QString& caption, const char* groupName,
                          const QStringList& items, QButtonGroup*& group) {
        QFrame* frame = panel(clientArea(), name);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(6);
        row->addWidget(captionLabel(frame, captionName, caption));
        // `group` refers to the window's member, so rdjVendas or rdgTipoRel is set by the time
        // setItemIndex() is called on it after this lambda returns.
        group = radioGroup(frame, groupName, items, row);
        return frame;
    };
    // The order of the items is binding: statementOptions() casts the checked index straight to
    // quira::SalesCategory.
    Panel_3 = choices("Panel_3", "capCategoria", QStringLiteral("Categoria"), "rdjVendas",
                      {QStringLiteral("Somente Vendas"), QStringLiteral("Transferências"),
                       QStringLiteral("Vendas e Transferências")},
                      rdjVendas);
    setItemIndex(rdjVendas, 0);
    // Here too the index is cast, to quira::StatementVariant, so items and enumerators must keep
    // the same order.
    Panel_4 = choices("Panel_4", "capOpcao", QStringLiteral("Opção"), "rdgTipoRel",
                      {QStringLiteral("Analítico"), QStringLiteral("Sintético"),
                       QStringLiteral("Sintético por Cliente"), QStringLiteral("Somente Resumo")},
                      rdgTipoRel);
    // Index 1, "Sintético", is the variant a new window starts with.
    setItemIndex(rdgTipoRel, 1);
}

void TF_RDemonstrativoResultadoVendaFaturamento::alignCaptions()
{
    // The search goes through all panels, so the captions of separate layouts get one common width
    // and the controls after them line up. "capDataAte" is left out because it stands between the
    // two dates, where that width would tear them apart.
    const QList<QLabel*> captions = findChildren<QLabel*>(QRegularExpression(QStringLiteral("^cap(?!DataAte)")));
    int width = 0;
    for (QLabel* label : captions) {
        label->setMinimumWidth(0);
        // Taken from the hints of the current texts, not from the widths set last time, so the
        // column can shrink again after a change to a language with shorter captions. Hints of 60,
        // 110 and 95 give every caption 110.
        width = std::max(width, label->sizeHint().width());
    }
    for (QLabel* label : captions)
        label->setMinimumWidth(width);
}

int TF_RDemonstrativoResultadoVendaFaturamento::itemIndex(const QButtonGroup* group)
{
    // The id is the item's index only because radioGroup() assigned it; a button added without an
    // id would get a negative one from Qt.
    return group->checkedId();
}

void TF_RDemonstrativoResultadoVendaFaturamento::setItemIndex(QButtonGroup* group, int index)
{
    // An index without a button, such as the -1 of an empty choice, is ignored and the present
    // choice stays.
    if (QAbstractButton* button = group->button(index))
        button->setChecked(true);
}

void TF_RDemonstrativoResultadoVendaFaturamento::applyClientHeight()
{
    // isVisibleTo() tells whether the panel would show together with the window; isVisible() would
    // be false while the window itself is still hidden, as in the constructor. The full height is
    // 648 + 56 + 4 = 708; with an extent of 34 and the panel hidden it becomes 674.
    setClientSize(kClientWidth, kClientHeight - (panel_2B->isVisibleTo(this) ? 0 : m_panel2BExtent));
}

// Fields read by assistive technology by their label's caption; search buttons by the word
// "search" and the caption.
void TF_RDemonstrativoResultadoVendaFaturamento::updateAccessibleNames()
{
    // The hint in each of the three languages ends in " (F3)"; without it the bare verb is left,
    // "Search" in English.
    const QString search = kSearchHint.text(quira::ActiveLanguage::instance().textLanguage())
                               .remove(QStringLiteral(" (F3)"));
    auto caption = [this](const char* name) {
        QLabel* label = findChild<QLabel*>(QString::fromLatin1(name));
        // The ampersand marks a mnemonic and must not be read out. An empty result tells the loop
        // below that no label has this name.
        return label ? label->text().remove(QLatin1Char('&')) : QString();
    };
    struct Row {
        const char* caption;
        QWidget* field;
        QToolButton* button;
        QLabel* description;
    };
    const Row rows[] = {
        {"capEmpresa", dbeEmpresa, B_Empresa, lblEmpresa},
        {"capAgente", dbeAgente, B_Agente, lblAgente},
        {"capMatriz", edtMatriz, btnMatriz, txtMatriz},
        {"capCliente", dbeCliente, B_Cliente, lblCliente},
        {"capPedido", dbePedido, B_Pedido, lblPedido},
        {"capLinha", dbeMemoLinhaProdutos, B_Linha, lblLinha},
        {"capProduto", dbeProduto, B_Produto, lblProduto},
        {"capAlmoxarifado", dbeAlmoxarifado, B_Almoxarifado, lblAlmoxarifado},
        {"capRegiaoVendas", edtRegiaoVendas, B_RegiaoVendas, lblRegiaoVendas},
        {"capCategoriaPedido", edtCategoriaPedido, b_CategoriaPedido, lblCategoriaPedido},
        {"capTipoCliente", edtTipoCliente, b_TipoCliente, lblTipoCliente},
        {"capDataFaturamento", cxDataInicial, nullptr, nullptr},
        {"capDataAte", cxDataFinal, nullptr, nullptr},
        {"capTabelaPreco", dbeTabelaPreco, Btn_TabelaPreco, Lbl_TabelaPreco},
        {"rgMoeda_0", edtFiltrarMoeda, btnFiltrarMoeda, txtFiltrarMoeda},
        {"rgMoeda_1", edtConverterPara, btnConverterPara, txtConverterPara},
        {"rgConverterPara_0", edtDataCotacao, nullptr, nullptr},
        {"rgConverterPara_1", edtValorCotacao, nullptr, nullptr},
    };
    // The currency and quotation fields have no caption label, so their names come from the radio
    // button in front of them: "rgMoeda_0" gives "Filter currency" in English. A search button
    // then reads, for example, "Search Customer".
    for (const Row& row : rows) {
        QString text = caption(row.caption);
        if (text.isEmpty())
            if (auto* radio = findChild<QRadioButton*>(QString::fromLatin1(row.caption)))
                text = radio->text().remove(QLatin1Char('&'));
        // "to" alone says little about a field, so the final date is named "Billing date to". The
        // string_view makes this a comparison of the characters; two plain pointers would compare
        // addresses.
        if (row.caption == std::string_view("capDataAte"))
            text = caption("capDataFaturamento") + QLatin1Char(' ') + text;
        row.field->setAccessibleName(text);
        if (row.button)
            row.button->setAccessibleName(search + QLatin1Char(' ') + text);
        // Set as the description and not as the name, so the looked-up text the label shows
        // remains what is read first.
        if (row.description)
            row.description->setAccessibleDescription(text);
    }
}

void TF_RDemonstrativoResultadoVendaFaturamento::setSearchDialogs(TF_PesquisaGlobal5* single,
                                                                   TF_PesquisaGlobal5Report* report)
{
    // Only the pointers are kept, without ownership: the dialogs must live as long as the window
    // may open them. A null makes the next lookup create the window's own.
    m_singleSearch = single;
    m_reportSearch = report;
}

TF_PesquisaGlobal5* TF_RDemonstrativoResultadoVendaFaturamento::singleSearch()
{
    // Made on the first lookup and reused after that. The test also means a dialog given through
    // setSearchDialogs() is not replaced.
    if (!m_singleSearch)
        m_singleSearch = new TF_PesquisaGlobal5(this);
    return m_singleSearch;
}

TF_PesquisaGlobal5Report* TF_RDemonstrativoResultadoVendaFaturamento::reportSearch()
{
    if (!m_reportSearch)
        m_reportSearch = new TF_PesquisaGlobal5Report(this);
    return m_reportSearch;
}

// Runs at each showing and starts company and period afresh, while memos that already have text
// keep it. The other filter fields are not written here directly.
void TF_RDemonstrativoResultadoVendaFaturamento::FormShow()
{
    TF_Print_Form5::FormShow();
    // The current company; none set leaves the memo empty (it never holds "0").
    const int empresa = EmpresaAtual().toInt();
    dbeEmpresa->setPlainText(empresa != 0 ? QString::number(empresa) : QString());
    // Setting the text in code does not move the focus, so no event triggers the exit rule; it is
    // called by hand to bring the description in line with the new company.
    dbeEmpresaExit();
    // Read once for both dates, so the period cannot span two days when the window is shown around
    // midnight.
    const QDate today = DataHoraServidor().date();
    cxDataInicial->setDate(today);
    cxDataFinal->setDate(today);
    // Applies the currency choice as it stands, since no click has done so for a freshly built
    // window.
    rgMoedaClick();
    nomenclaturaRegistroExterior = quira::filters::documentName();
    // "0" stands for every line and every table; a second showing keeps what is there.
    for (QPlainTextEdit* memo : {dbeMemoLinhaProdutos, dbeTabelaPreco})
        if (memo->toPlainText().isEmpty())
            memo->setPlainText(QStringLiteral("0"));
    // Called by hand for the same reason as the company's rule, here also for vLinhaProdutos,
    // which the product lookup uses.
    dbeMemoLinhaProdutosExit();
    refreshSavedStatements();
}

// Serves two needs of the filter fields: F3 as a shortcut for the search button, and the exit
// rules of the three memos, which have no editingFinished signal as a line edit does. Whatever it
// does not consume goes on to the base class.
bool TF_RDemonstrativoResultadoVendaFaturamento::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain F3 only; with Shift, Ctrl or Alt held the key passes on untouched.
        if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
            // The field carries its button as a dynamic property. A widget without the property
            // gives an invalid value, the cast below yields null and the key is handled as usual.
            const QVariant button = watched->property("searchButton");
            if (auto* target = qobject_cast<QToolButton*>(button.value<QObject*>())) {
                target->click();  // does nothing while the button is disabled
                // The key counts as used even when the button was disabled and nothing opened.
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup such as the context menu is not leaving
        // the field: the focus comes back to it, and the rule would run on a half-typed list.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == dbeEmpresa)
                quira::guarded([this] { dbeEmpresaExit(); });
            else if (watched == dbeMemoLinhaProdutos)
                quira::guarded([this] { dbeMemoLinhaProdutosExit(); });
            else if (watched == dbeTabelaPreco)
                quira::guarded([this] { dbeTabelaPrecoExit(); });
        }
    }
    // The loss of focus is passed on even after an exit rule ran, so the memo still does its own
    // handling of it.
    return TF_Print_Form5::eventFilter(watched, event);
}

void TF_RDemonstrativoResultadoVendaFaturamento::focusControl(const QString& objectName)
{
    // An empty name must stop here, because Qt's findChild() treats a null name as no restriction
    // and would return some unrelated child.
    if (objectName.isEmpty())
        return;
    if (auto* widget = findChild<QWidget*>(objectName))
        if (widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
}

namespace {

QStringList memoLines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty text would give one empty entry, so an empty memo is turned into an empty
    // list. Lines are neither trimmed nor dropped: "10" followed by a line break gives "10" and an
    // empty entry.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace

// Takes a snapshot of the controls without changing or checking them; later edits in the window do
// not reach the returned value.
quira::StatementOptions TF_RDemonstrativoResultadoVendaFaturamento::statementOptions() const
{
    quira::StatementOptions o;
    o.empresas = memoLines(dbeEmpresa);
    o.agente = dbeAgente->Value();
    o.matriz = edtMatriz->Value();
    o.cliente = dbeCliente->Value();
    o.pedido = dbePedido->Value();
    o.linhasProduto = memoLines(dbeMemoLinhaProdutos);
    o.produto = dbeProduto->Value();
    o.almoxarifado = dbeAlmoxarifado->Value();
    o.regiaoVendas = edtRegiaoVendas->Value();
    o.categoriaPedido = edtCategoriaPedido->Value();
    o.tipoCliente = edtTipoCliente->Value();
    // The dates are handed over as the text on screen, not as parsed dates, so this method makes
    // no judgement on an incomplete one.
    o.dataInicialTexto = cxDataInicial->displayText();
    o.dataFinalTexto = cxDataFinal->displayText();
    o.tabelasPreco = memoLines(dbeTabelaPreco);
    o.quebraMotivoDevolucao = ckbQuebraMotivoDevolucao->isChecked();
    o.exibirTabelaPreco = CkBExibiTabelaPreco->isChecked();
    o.graficos = ckbGraficos->isChecked();
    // With nothing checked the index is -1; the lower bound turns it into 0, the first item,
    // before the cast to the enumeration.
    o.categoria = static_cast<quira::SalesCategory>(std::max(0, itemIndex(rdjVendas)));
    o.variante = static_cast<quira::StatementVariant>(std::max(0, itemIndex(rdgTipoRel)));

    // Everything but index 1 counts as filter mode, including the -1 of an empty choice. Both
    // currency codes are copied whatever the mode, so a reader must look at moedaModo to know
    // which one applies.
    o.moedaModo = itemIndex(rgMoeda) == 1 ? quira::CurrencyMode::Converter : quira::CurrencyMode::Filtrar;
    o.filtrarMoeda = edtFiltrarMoeda->Value();
    o.converterPara = edtConverterPara->Value();
    o.cotacaoFonte = itemIndex(rgConverterPara) == 1 ? quira::QuotationSource::ValorInformado
                                                     : quira::QuotationSource::CotacaoDoDia;
    // In filter mode the quotation date and value keep the defaults of StatementOptions, even if
    // the hidden fields still hold something from an earlier conversion.
    if (o.moedaModo == quira::CurrencyMode::Converter) {
        // An empty date field is no date.
        if (!edtDataCotacao->isBlank())
            o.dataCotacaoTexto = edtDataCotacao->displayText();
        o.valorCotacao = edtValorCotacao->Value();
    }

    // These two come from the window's state and not from a control, so they are only as current
    // as the last run of the exit rule that sets them.
    o.cnpjMatriz = cnpjMatriz;
    o.vSequencialTipoCliente = vSequencialTipoCliente;
    o.txtMatriz = txtMatriz->text();
    o.txtFiltrarMoeda = txtFiltrarMoeda->text();
    o.txtConverterPara = txtConverterPara->text();
    // Comes after the filters because it is given the options themselves, with the period already
    // filled in.
    quira::filters::fillComparison(o, grpComparar->choice());
    return o;
}
