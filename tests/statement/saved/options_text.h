/*
 * Turns a statement options value into one block of text, so that a test can compare two values
 * with a single string equality. Numbers, lists, enums and the optional quotation value are each
 * written in a set form and joined in a fixed order. No state is kept, and both sides of a
 * comparison have to go through the same function.
 */
#pragma once
// Every field of StatementOptions as one line per field, so two option values compare field by
// field with a readable difference.
#include <QString>
#include <QStringList>
#include <string>

#include "statement/options/statement_options.h"

namespace savedtest {

inline std::string optionsText(const quira::StatementOptions& o)
{
    // 17 significant digits tell any two different doubles apart; the default of 6 would print
    // 5.4321 and 5.43210001 alike and hide a loss.
    const auto n = [](double v) { return QString::number(v, 'g', 17); };
    // An empty list element still shows, as a trailing separator: "1", " 3" and "" give "1| 3|".
    // Enums appear as their numbers, and an unset quotation value reads "null", so it differs from
    // a quotation of 0.
    QStringList lines{
        QStringLiteral("empresas=") + o.empresas.join(QLatin1Char('|')),
        QStringLiteral("agente=") + n(o.agente),
        QStringLiteral("matriz=") + n(o.matriz),
        QStringLiteral("cliente=") + n(o.cliente),
        QStringLiteral("pedido=") + n(o.pedido),
        QStringLiteral("linhasProduto=") + o.linhasProduto.join(QLatin1Char('|')),
        QStringLiteral("produto=") + n(o.produto),
        QStringLiteral("almoxarifado=") + n(o.almoxarifado),
        QStringLiteral("regiaoVendas=") + n(o.regiaoVendas),
        QStringLiteral("categoriaPedido=") + n(o.categoriaPedido),
        QStringLiteral("tipoCliente=") + n(o.tipoCliente),
        QStringLiteral("dataInicialTexto=") + o.dataInicialTexto,
        QStringLiteral("dataFinalTexto=") + o.dataFinalTexto,
        QStringLiteral("tabelasPreco=") + o.tabelasPreco.join(QLatin1Char('|')),
        QStringLiteral("quebraMotivoDevolucao=%1").arg(o.quebraMotivoDevolucao),
        QStringLiteral("exibirTabelaPreco=%1").arg(o.exibirTabelaPreco),
        QStringLiteral("graficos=%1").arg(o.graficos),
        QStringLiteral("categoria=%1").arg(int(o.categoria)),
        QStringLiteral("variante=%1").arg(int(o.variante)),
        QStringLiteral("moedaModo=%1").arg(int(o.moedaModo)),
        QStringLiteral("filtrarMoeda=") + n(o.filtrarMoeda),
        QStringLiteral("converterPara=") + n(o.converterPara),
        QStringLiteral("cotacaoFonte=%1").arg(int(o.cotacaoFonte)),
        QStringLiteral("dataCotacaoTexto=") + o.dataCotacaoTexto,
        QStringLiteral("valorCotacao=") + (o.valorCotacao ? n(*o.valorCotacao) : QStringLiteral("null")),
        QStringLiteral("cnpjMatriz=") + o.cnpjMatriz,
        QStringLiteral("vSequencialTipoCliente=") + n(o.vSequencialTipoCliente),
        QStringLiteral("txtMatriz=") + o.txtMatriz,
        QStringLiteral("txtFiltrarMoeda=") + o.txtFiltrarMoeda,
        QStringLiteral("txtConverterPara=") + o.txtConverterPara,
    };
    // One string with line breaks lets gtest print a line-by-line difference when two values are
    // unequal.
    return lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace savedtest
