#pragma once
// TF_Composicao: "Composição", the billing rows behind one statement line, opened from the
// preview. A report window (TF_Print_Form5): the rows in a grid whose last row sums them,
// the same rows as a report to view or print, and the base's export (a typed workbook,
// numbers as numbers, or a PDF file).
#include <QString>
#include <memory>

#include "db/query.h"
#include "forms/report/f_print_form5.h"
#include "statement/queries/statement_composition.h"
#include "statement/queries/statement_parameters.h"

class QTableWidget;
class TF_Preview;

namespace report {
class Report;
class QueryPipeline;
}

class TF_Composicao : public TF_Print_Form5 {
    Q_OBJECT
public:
    // Opens the rows at once; server errors propagate.
    TF_Composicao(QWidget* parent, const quira::StatementParameters& parameters,
                  const quira::CompositionKeys& keys, const QString& line);
    ~TF_Composicao() override;

    db::Query Q_Composicao;
    QTableWidget* grid;
    // The rows as a report (Visualiza, Imprime, PDF export).
    report::Report& relatorio() { return *m_report; }

    // Grid headings, in column order.
    static const QStringList& headings();

protected:
    void B_VisualizaClick(QObject* sender) override;
    void B_ImprimeClick(QObject* sender) override;

private:
    void fill();
    void buildReport(const QString& line);
    std::unique_ptr<report::QueryPipeline> m_rows;
    std::unique_ptr<report::Report> m_report;
};

namespace report {
class Report;
struct Hit;
}

namespace quira {

enum class StatementLayoutId;

// Makes the preview's statement lines open their composition: the report records its bands'
// hits, and a line whose keys lineCompositionKeys finds opens TF_Composicao over `parameters`.
// `report` and `parameters` must outlive the preview's showing.
void attachComposition(TF_Preview& preview, report::Report& report, StatementLayoutId layout,
                       const StatementParameters& parameters);

}  // namespace quira
