#pragma once
// The elements of the statement layouts that the handlers and the run write, taken as the
// builders make them. A handler reaches its element through a member of these structs, never
// by name: the designer names stay in the layout tables (layouts_impl.h) and in the element
// names the builders give, and a member renamed or removed fails to compile.
#include "report/layout.h"
#include "statement/layouts/band_computations.h"

namespace quira::layouts {

// The header values of one layout's page header (layout_parts.h, addHeaderBlock).
struct HeaderHandles {
    report::Image* logo = nullptr;               // <prefix>_Logo
    report::Label* headOffice = nullptr;         // <prefix>_Matriz
    report::Label* currencyCaption = nullptr;    // <prefix>_CapMoeda
    report::Label* currency = nullptr;           // <prefix>_Moeda
    report::Label* companies = nullptr;          // ppLabel127, ppLabel130, ... (kNames)
    report::Label* productLines = nullptr;       // ppLabel905 to ppLabel911
    report::Label* priceTables = nullptr;        // ppTabelaPrecoResultadoVenda, ...
    report::CheckBox* salesCheck = nullptr;      // <prefix>_ChkVendas
    report::CheckBox* transferCheck = nullptr;   // <prefix>_ChkTransferencia
};

// The currency column of a detail line: "Moeda", or with the price tables "Preço" over
// "Tabela" and NUMERO_TABELA (the names in CurrencyNames: ppLabel864, ppLabel800, ppDBText422, ...).
struct CurrencyHeadingHandles {
    report::Label* upper = nullptr;
    report::Label* lower = nullptr;
};

// The net line of a sales layout: a variable per measure and the "%" column's copy of the
// percentage (the names in NetLineElements: vQtdeLiquida, ..., vPercMargemContribCopia).
struct NetLineHandles {
    NetMeasures<report::Variable*> variables;
    report::Variable* percMargemCopia = nullptr;
};

// The charts page (<prefix>_Graficos) and what fillCharts writes into it.
struct ChartsHandles {
    report::SubReport* page = nullptr;
    report::Label* title = nullptr;        // <prefix>Graf_Titulo
    report::Chart* lines = nullptr;        // <prefix>Graf_Linhas
    report::Chart* period = nullptr;       // <prefix>Graf_Periodo
    report::Chart* customers = nullptr;    // <prefix>Graf_Clientes
};

// One layout's handles; a member a layout lacks stays null.
struct LayoutHandles {
    HeaderHandles header;
    report::Label* productLabel = nullptr;   // <prefix>_Produto, the page footer's product line
    report::Group* reasonGroup = nullptr;    // the returns' reason group (<prefix>_GrupoMotivo, ...)
    NetLineHandles netLine;                  // the sales layouts with a net line
    ChartsHandles charts;                    // the layouts with a charts page
};

}  // namespace quira::layouts
