/*
 * Gives the report form it inherits from this window's object name and Portuguese title, nothing
 * more.
 */
#include "rdemonstrativo_resultado_venda_faturamento.h"

TF_RDemonstrativoResultadoVendaFaturamento::TF_RDemonstrativoResultadoVendaFaturamento(QWidget* parent)
    : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RDemonstrativoResultadoVendaFaturamento"));
    setWindowTitle(QStringLiteral("Demonstrativo de Resultado de Vendas"));
}
