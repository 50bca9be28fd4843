// The report buttons of the statement window: the run of the statement.
#include "statement/run/statement_runner.h"
#include "statement_window.h"

TF_RDemonstrativoResultadoVendaFaturamento::~TF_RDemonstrativoResultadoVendaFaturamento() = default;

void TF_RDemonstrativoResultadoVendaFaturamento::B_VisualizaClick(QObject* Sender)
{
    (void)Sender;
    const quira::StatementOptions options = statementOptions();
    (void)options;
}
