#include "statement/layouts/band_computations.h"

#include <QVariant>

#include "report/format.h"

namespace quira {

QString matrixCaption(const StatementOptions& options)
{
    if (options.matriz == 0)
        return options.txtMatriz;
    return report::plainText(QVariant(options.matriz)) + QStringLiteral(" - ") + options.txtMatriz;
}

double headerCurrency(const StatementOptions& options)
{
    return options.moedaModo == CurrencyMode::Converter ? options.converterPara : options.filtrarMoeda;
}

CurrencyCaption currencyCaption(const StatementOptions& options, const QString& sign)
{
    CurrencyCaption out;
    if (options.moedaModo != CurrencyMode::Converter) {
        out.caption = QStringLiteral("Moeda:");
        out.value = sign + QStringLiteral(" - ") + options.txtFiltrarMoeda;
        return out;
    }
    out.caption = QStringLiteral("Moeda Convertida:");
    out.value = sign + QStringLiteral(" - ") + options.txtConverterPara;
    // The quotation value with the workstation's decimal separator and no grouping.
    const QString valor = report::formatNumber(options.valorCotacao.value_or(0), QStringLiteral("0.00"));
    if (options.cotacaoFonte == QuotationSource::ValorInformado)
        out.value += QStringLiteral("      Data:           ") + QStringLiteral("      Valor Cotação: ") + valor;
    else
        out.value += QStringLiteral("      Data: ") + options.dataCotacaoTexto + QStringLiteral("      Valor Cotação: ") + valor;
    return out;
}

std::optional<std::pair<bool, bool>> categoryChecks(SalesCategory category)
{
    switch (category) {
    case SalesCategory::SomenteVendas:
        return std::make_pair(true, false);
    case SalesCategory::Transferencias:
        return std::make_pair(false, true);
    case SalesCategory::VendasETransferencias:
        return std::make_pair(true, true);
    }
    return std::nullopt;
}

NetLine netLine(const NetFigures& sales, const NetFigures& returns)
{
    NetLine n;
    n.quantidade = qint64(report::roundHalfAway(sales.quantidade - returns.quantidade, 0));
    n.peso = sales.peso - returns.peso;
    n.pesoMedio = (n.peso != 0 && n.quantidade != 0) ? n.peso / double(n.quantidade) : 0;
    n.vendaBruta = sales.vendaBruta - returns.vendaBruta;
    n.comissao = sales.comissao - returns.comissao;
    n.icms = sales.icms - returns.icms;
    n.pisCofins = sales.pisCofins - returns.pisCofins;
    n.stIpi = sales.stIpi - returns.stIpi;
    n.vendaLiquida = sales.vendaLiquida - returns.vendaLiquida;
    n.custoTotal = sales.custoTotal - returns.custoTotal;
    n.desconto = sales.desconto;
    n.acrescimo = sales.acrescimo - returns.acrescimo;
    n.margem = n.vendaLiquida - n.custoTotal;
    n.percMargem = (n.margem != 0 && n.vendaBruta != 0) ? n.margem / n.vendaBruta * 100 : 0;
    return n;
}

}  // namespace quira
