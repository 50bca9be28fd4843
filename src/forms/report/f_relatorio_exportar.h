#pragma once
// TF_RelatorioExportar: the export dialog of the report windows.
//
// The user picks a format ("Excel" or "PDF") and a path; "Salvar" (B_Localiza) writes the
// query handed over (Excel) or the report handed over (PDF, always at the path followed by
// ".pdf") through a hidden TF_Print_Form5 of its own. The dialog stays open for another
// save; B_Sair or Escape closes it. TF_Print_Form5::exportar_relatorio opens it.
#include <memory>

#include "forms/base/forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;

namespace db {
class Query;
}
namespace report {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the caller before showing; not owned.
    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;  // kept for the caller; the Excel export writes every field

    QLabel* formatLabel;  // Label1
    QComboBox* cxComboFormaExportar;
    QLabel* pathLabel;  // Label11
    QLineEdit* caminho;
    QToolButton* b_arquivo;

    // The file PDF output goes to: the path as typed followed by ".pdf", always.
    static QString pdfPath(const QString& typed) { return typed + QStringLiteral(".pdf"); }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_LocalizaClick() override;
    void b_arquivoClick();

private:
    std::unique_ptr<TF_Print_Form5> m_exporter;
};
