#pragma once
// TF_RDemonstrativoResultadoVendaFaturamento: the sales result statement window.
//
// A report window (TF_Print_Form5) whose client area is the filter panel: Panel_1 (general
// filters, in tab order), panel_2 and panel_2B (currency filter or conversion), Panel_3 (sales
// category) and Panel_4 (report variant). Each filter field checks itself when the focus
// leaves it (its exit rule) and keeps a description label up to date; F3 in a field clicks
// its search button, which opens a search dialog and appends or writes the chosen code.
//
// The window is the only reader of its controls: statementOptions() hands everything the run
// and the layouts need as one value. The run itself lives in B_VisualizaClick (both report
// buttons), defined with the run's code; after a message it puts the focus back with
// focusControl(). The tool bar's "Salvos" box, "Salvar..." and "Excluir" keep named sets of
// these filters with a period rule (statement/saved); choosing one fills the fields as typed.
//
// Controls keep the form's names as object names (tests and translations find them by it);
// the members do too, except where the form's name misleads: there the member says what it
// is and its object name follows in brackets.
//
//   auto* w = quira::createForm<TF_RDemonstrativoResultadoVendaFaturamento>();
//   w->setSearchDialogs(F_PesquisaGlobal5, F_PesquisaGlobal5Report);
//   w->show();
//   const quira::StatementOptions o = w->statementOptions();
#include <QString>
#include <functional>
#include <memory>

#include "forms/report/f_print_form5.h"
#include "statement/filters/filter_rules.h"
#include "statement/options/statement_options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QVBoxLayout;
class TNumEdit;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;

namespace quira {
class CompareGroup;
class DateField;
class StatementRunner;
class WindowTranslator;
struct SavedStatement;
}

class TF_RDemonstrativoResultadoVendaFaturamento : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RDemonstrativoResultadoVendaFaturamento(QWidget* parent = nullptr);
    ~TF_RDemonstrativoResultadoVendaFaturamento() override;

    // The search dialogs the lookups open: the library's shared ones. Without them the window
    // makes its own on first use.
    void setSearchDialogs(TF_PesquisaGlobal5* single, TF_PesquisaGlobal5Report* report);

    // Everything the run and the layouts read from the window, as the controls hold it now.
    quira::StatementOptions statementOptions() const;
    // Puts the focus on the control of that object name (a run's message names one); does
    // nothing for an unknown name.
    void focusControl(const QString& objectName);

    // Window size with the conversion panel shown: the form's design size (648) and the
    // "Comparar com" panel under the option panel, with the client area's spacing.
    static constexpr int kClientWidth = 682;
    static constexpr int kComparePanelHeight = 56;
    static constexpr int kClientHeight = 648 + kComparePanelHeight + 4;

    // --- Panel_1: general filters, in tab order ---
    QWidget* Panel_1;
    QPlainTextEdit* dbeEmpresa;  // one company code per line
    QToolButton* B_Empresa;
    QLabel* lblEmpresa;
    TNumEdit* dbeAgente;
    QToolButton* B_Agente;
    QLabel* lblAgente;
    TNumEdit* edtMatriz;
    QToolButton* btnMatriz;
    QLabel* txtMatriz;
    TNumEdit* dbeCliente;
    QToolButton* B_Cliente;
    QLabel* lblCliente;
    TNumEdit* dbePedido;
    QToolButton* B_Pedido;
    QLabel* lblPedido;  // [Label13] the order's description
    QPlainTextEdit* dbeMemoLinhaProdutos;  // one product-line code per line
    QToolButton* B_Linha;
    QLabel* lblLinha;
    TNumEdit* dbeProduto;
    QToolButton* B_Produto;
    QLabel* lblProduto;
    TNumEdit* dbeAlmoxarifado;
    QToolButton* B_Almoxarifado;
    QLabel* lblAlmoxarifado;
    TNumEdit* edtRegiaoVendas;
    QToolButton* B_RegiaoVendas;
    QLabel* lblRegiaoVendas;
    TNumEdit* edtCategoriaPedido;
    QToolButton* b_CategoriaPedido;
    QLabel* lblCategoriaPedido;
    TNumEdit* edtTipoCliente;
    QToolButton* b_TipoCliente;  // [b_TipoPedido] searches the customer types
    QLabel* lblTipoCliente;
    quira::DateField* cxDataInicial;
    quira::DateField* cxDataFinal;
    QPlainTextEdit* dbeTabelaPreco;  // one price-table number per line
    QToolButton* Btn_TabelaPreco;
    QLabel* Lbl_TabelaPreco;
    QCheckBox* ckbQuebraMotivoDevolucao;
    QCheckBox* CkBExibiTabelaPreco;
    QCheckBox* ckbGraficos;  // a charts page closes the statement

    // --- panel_2: currency filter or target; panel_2B: the quotation (conversion only) ---
    QWidget* panel_2;
    QButtonGroup* rgMoeda;  // 0 "Filtrar Moeda", 1 "Converter Para"
    TNumEdit* edtFiltrarMoeda;
    QToolButton* btnFiltrarMoeda;
    QLabel* txtFiltrarMoeda;
    TNumEdit* edtConverterPara;
    QToolButton* btnConverterPara;
    QLabel* txtConverterPara;
    QWidget* panel_2B;
    QButtonGroup* rgConverterPara;  // 0 "Cotação do dia", 1 "Utilizar Cotação no valor"
    quira::DateField* edtDataCotacao;
    TNumEdit* edtValorCotacao;

    // --- Panel_3: sales category; Panel_4: report variant ---
    QWidget* Panel_3;
    QButtonGroup* rdjVendas;  // "Somente Vendas", "Transferências", "Vendas e Transferências"
    QWidget* Panel_4;
    QButtonGroup* rdgTipoRel;  // "Analítico", "Sintético", "Sintético por Cliente", "Somente Resumo"
    // Under Panel_4: "Comparar com" (statement_window_compare.cpp); "Nenhum" unless chosen.
    quira::CompareGroup* grpComparar;

    // --- State kept by the exit rules ---
    // The name the configuration gives a customer's registration document ("CNPJ" when unset).
    QString nomenclaturaRegistroExterior;
    // The chosen head office's CGC_MATRIZ; empty when none.
    QString cnpjMatriz;
    // The key of the customer type in edtTipoCliente; 0 when none.
    double vSequencialTipoCliente = 0;
    // The product-line memo's trimmed non-blank lines joined by ", " (for the product lookup).
    QString vLinhaProdutos;

    // The checked item of a radio group (-1 when none) and checking one by index.
    static int itemIndex(const QButtonGroup* group);
    static void setItemIndex(QButtonGroup* group, int index);

    // The currency choice's change behaviour (a click on rgMoeda runs it).
    void rgMoedaClick();

    // --- Tool bar: saved statements (statement_window_saved.cpp) ---
    QLabel* lblSalvos;
    QComboBox* cbSalvos;  // the saved statements' names; choosing one fills the controls
    QToolButton* B_Salvar;
    QToolButton* B_Excluir;
    // The file of saved statements: the user's (SavedStatementStore::defaultPath()) unless set.
    QString savedStatementsFile() const;
    void setSavedStatementsFile(const QString& path);
    // Reads the file again into cbSalvos (a bad file is reported once); returns the names.
    QStringList refreshSavedStatements();
    // Fills the controls from `saved` as typed, each field's exit handling running; the
    // period is the saved rule on the server's date.
    void applySavedStatement(const quira::SavedStatement& saved);
    // A save or delete the file refused: the reason in a warning box.
    void showRefusal(const std::exception& refused);

protected:
    void FormShow() override;
    // Both report buttons run the statement.
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override { B_VisualizaClick(Sender); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (statement_window.cpp).
    void buildPanel1();
    void buildCurrencyPanels();
    void buildChoicePanels();
    void buildCompareGroup(QVBoxLayout* client, quira::WindowTranslator* translator);
    void connectRules();
    void updateAccessibleNames();
    // One width for the caption column of every panel, after the texts changed.
    void alignCaptions();
    void applyClientHeight();

    // Saved statements (statement_window_saved.cpp).
    void buildSavedStatementsBar(quira::WindowTranslator* translator);
    void cbSalvosChoose(int index);
    void B_SalvarClick();
    void B_ExcluirClick();
    QString m_savedFile;

    // Exit rules (statement_window_rules.cpp).
    void dbeEmpresaExit();
    void dbeAgenteExit();
    void dbeClienteExit();
    void dbePedidoExit();
    void dbeProdutoExit();
    void dbeAlmoxarifadoExit();
    void edtRegiaoVendasExit();
    void edtCategoriaPedidoExit();
    void edtTipoClienteExit();
    void edtMatrizExit();
    void dbeMemoLinhaProdutosExit();
    void dbeTabelaPrecoExit();
    void edtFiltrarMoedaExit();
    void edtConverterParaExit();

    // Search buttons (statement_window_rules.cpp).
    void B_EmpresaClick();
    void B_AgenteClick();
    void btnMatrizClick();
    void B_ClienteClick();
    void B_PedidoClick();
    void B_LinhaClick();
    void B_ProdutoClick();
    void B_AlmoxarifadoClick();
    void B_RegiaoVendasClick();
    void b_CategoriaPedidoClick();
    void b_TipoClienteClick();  // b_TipoPedidoClick
    void Btn_TabelaPrecoClick();
    void btnFiltrarMoedaClick();
    void btnConverterParaClick();

    // Lookup plumbing: focus on the field (stopping when its predecessor keeps the focus),
    // build the statement, open the single-selection dialog, write the result, run the exit
    // rule. A memo's lookup appends the result; its caller moves the focus first.
    void focusField(QWidget* field);
    void lookUpNumber(TNumEdit* field, const std::function<quira::filters::LookupStatement()>& statement,
                      void (TF_RDemonstrativoResultadoVendaFaturamento::*exitRule)());
    void lookUpMemoLine(QPlainTextEdit* memo, const quira::filters::LookupStatement& statement,
                        void (TF_RDemonstrativoResultadoVendaFaturamento::*exitRule)());
    TF_PesquisaGlobal5* singleSearch();
    TF_PesquisaGlobal5Report* reportSearch();

    void setCurrencyFieldEnabled(TNumEdit* field, QToolButton* button, bool enabled);

    // Shared dialogs, or the window's own (its children) when none were given.
    TF_PesquisaGlobal5* m_singleSearch = nullptr;
    TF_PesquisaGlobal5Report* m_reportSearch = nullptr;

    // Height of the window without panel_2B.
    int m_panel2BExtent = 0;

    // The run's state across clicks (statement_window_run.cpp).
    std::unique_ptr<quira::StatementRunner> m_runner;
};
