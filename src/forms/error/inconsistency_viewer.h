#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies the server
// recorded after a failed on-line posting, in a grid and as a printed list.
//
// Only the error window opens it (accounting branch of TF_Erro::Translate): it creates the
// window, reopens Q_Inconsistencia, shows it modally when there are rows and releases it.
//
//   Q_Inconsistencia   every column of quira_fis.inconsistencia_contabilizacao plus DESCRICAO,
//                      the first 250 characters of DESCRICAO_ERRO; ordered by data, especie;
//                      opened when the window is created
//   cxGrid1            the grid: Empresa, Data, Chave, Espécie, Documento, Descrição (the cut
//                      text), headings centred, a footer "Total:<rows>" under Empresa
//   Relatorio          the printed list (A4 portrait, Arial) over pipeline Q_Relatorio; the
//                      description prints whole in a stretching memo
//   B_Imprime          prints Relatorio on the printer after the print dialog
//
// FormCreate fills sEmpresaContabil (upper-cased name of the session's company, "<Todas>"
// for codes <= 0) and sPeriodoContabil ("dd/mm/yyyy a dd/mm/yyyy", the server's date twice);
// RelatorioBeforePrint copies them into the report's header.
//
// The footer of the report names the product: the text of the environment variable
// QUIRA_PRODUCT_LABEL, or productLabel()'s default when it is unset.
#include <QString>
#include <vector>

#include "db/query.h"
#include "forms/base/forms.h"
#include "report/layout.h"
#include "report/query_pipeline.h"

class QFrame;
class QLabel;
class QTableView;
class QToolButton;

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Object names: ToolButton1, B_Imprime, cxGrid1, cxGrid1Footer.
    QFrame* toolBarSeparator;
    QToolButton* B_Imprime;
    QTableView* grid;
    QLabel* gridFooter;  // the row count under the Empresa column

    db::Query Q_Inconsistencia;
    report::Report Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // Closes and opens Q_Inconsistencia again; the grid and its footer follow.
    void reopenInconsistencias();

    void B_ImprimeClick();
    void RelatorioBeforePrint();

    // The product line of the report footer (QUIRA_PRODUCT_LABEL, else the default).
    static QString productLabel();
    // Grid columns in order: field name, caption and width in pixels (0: the rest).
    struct GridColumn {
        const char* name;
        const char16_t* caption;
        const char* field;
        int width;
    };
    static const std::vector<GridColumn>& gridColumns();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void buildGrid();
    void buildRelatorio();
    void refreshGrid();
    void placeFooter();

    class GridModel;
    GridModel* m_model = nullptr;
    report::QueryPipeline m_rows{Q_Inconsistencia};
};
