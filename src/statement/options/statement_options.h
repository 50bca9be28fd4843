#pragma once
// Everything the statement run and its layouts read from the statement window, as one value.
//
// The window fills it from its controls after their exit rules ran; statement-print fills it
// from its arguments. The run (validations, lists, captions, variant, binding) and the
// layouts (header captions, currency texts, check boxes) read only this struct, so neither
// needs a window. Field names follow the window's controls; texts are as the user typed them
// (the run trims and resolves them), numbers are the numeric fields' values.
//
//   quira::StatementOptions o;
//   o.almoxarifado = 1;
//   o.dataInicialTexto = o.dataFinalTexto = "01/06/2026";
//   o.empresas = {"1", "3"};
//   o.variante = quira::StatementVariant::Sintetico;
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace quira {

// rdgTipoRel, in item order.
enum class StatementVariant { Analitico = 0, Sintetico = 1, SinteticoCliente = 2, SomenteResumo = 3 };

// rdjVendas, in item order.
enum class SalesCategory { SomenteVendas = 0, Transferencias = 1, VendasETransferencias = 2 };

// rgMoeda and rgConverterPara, in item order.
enum class CurrencyMode { Filtrar = 0, Converter = 1 };
enum class QuotationSource { CotacaoDoDia = 0, ValorInformado = 1 };

struct StatementOptions {
    // Panel_1, in tab order. Memo lines as typed, one code per line (dbeEmpresa,
    // dbeMemoLinhaProdutos, dbeTabelaPreco); the window's defaults are the current company,
    // {"0"} and {"0"}.
    QStringList empresas;                    // dbeEmpresa
    double agente = 0;                       // dbeAgente
    double matriz = 0;                       // edtMatriz (the code; the run reads cnpjMatriz)
    double cliente = 0;                      // dbeCliente
    double pedido = 0;                       // dbePedido
    QStringList linhasProduto{QStringLiteral("0")};  // dbeMemoLinhaProdutos
    double produto = 0;                      // dbeProduto
    double almoxarifado = 0;                 // dbeAlmoxarifado: cost warehouse, required
    double regiaoVendas = 0;                 // edtRegiaoVendas (key)
    double categoriaPedido = 0;              // edtCategoriaPedido (key)
    double tipoCliente = 0;                  // edtTipoCliente (the code; the run reads the key)
    // cxDataInicial, cxDataFinal: the fields' texts, "dd/mm/yyyy" or the empty mask
    // "  /  /    "; the run validates and parses them.
    QString dataInicialTexto;
    QString dataFinalTexto;
    QStringList tabelasPreco{QStringLiteral("0")};   // dbeTabelaPreco
    bool quebraMotivoDevolucao = true;       // ckbQuebraMotivoDevolucao
    bool exibirTabelaPreco = false;          // CkBExibiTabelaPreco
    bool graficos = false;                   // ckbGraficos: a charts page closes the statement

    SalesCategory categoria = SalesCategory::SomenteVendas;      // rdjVendas
    StatementVariant variante = StatementVariant::Sintetico;     // rdgTipoRel

    // Currency panel.
    CurrencyMode moedaModo = CurrencyMode::Filtrar;              // rgMoeda
    double filtrarMoeda = 0;                 // edtFiltrarMoeda
    double converterPara = 0;                // edtConverterPara
    QuotationSource cotacaoFonte = QuotationSource::CotacaoDoDia;  // rgConverterPara
    // panel_2B, carried in conversion mode only: in filter mode both stay null whatever the
    // quotation panel holds. The run binds one of them by cotacaoFonte; the headers print both.
    QString dataCotacaoTexto;                // edtDataCotacao text, "dd/mm/yyyy"; empty = null
    std::optional<double> valorCotacao;      // edtValorCotacao

    // "Comparar com": the compare period as worked out from its rule, "dd/mm/yyyy" texts;
    // both empty = "Nenhum" (the variant's own pages). In conversion at the day's quotation,
    // the compare period's quotation day (empty = the current period's).
    QString comparacaoInicialTexto;
    QString comparacaoFinalTexto;
    QString dataCotacaoComparacaoTexto;

    // Window state kept by the exit rules.
    QString cnpjMatriz;                      // head office's CGC_MATRIZ; empty = none
    double vSequencialTipoCliente = 0;       // customer type key; 0 = none

    // Description labels the headers print.
    QString txtMatriz;
    QString txtFiltrarMoeda;
    QString txtConverterPara;
};

}  // namespace quira
