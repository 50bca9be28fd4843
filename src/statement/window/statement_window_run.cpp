// The report buttons of the statement window: the run of the statement.
#include <QToolButton>

#include "core/guard.h"
#include "statement/preview/statement_runner.h"
#include "statement/window/statement_window.h"

TF_RDemonstrativoResultadoVendaFaturamento::~TF_RDemonstrativoResultadoVendaFaturamento() = default;

void TF_RDemonstrativoResultadoVendaFaturamento::B_VisualizaClick(QObject* Sender)
{
    if (!m_runner)
        m_runner = std::make_unique<quira::StatementRunner>(this);
    const auto output = Sender == static_cast<QObject*>(B_Imprime) ? quira::StatementRunner::Output::Printer
                                            : quira::StatementRunner::Output::Preview;
    const std::optional<quira::StatementMessage> message = m_runner->run(statementOptions(), output);
    if (!message)
        return;
    // A check failed or there is nothing to print: the box, the field, then a silent stop.
    quira::showStatementMessage(*message, this);
    if (!message->focus.isEmpty())
        focusControl(message->focus);
    quira::Abort();
}
