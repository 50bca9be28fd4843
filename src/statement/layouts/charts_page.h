#pragma once
// The charts page that closes the synthetic, by-customer and summary-only statements when
// "Gráficos" is ticked: margin and margin % by product line, net sales and margin % by
// month (by day in a period within one month), and the 20 largest customers by net sales as
// a Pareto. Every figure comes from Q_Graficos, whose rows add up the statement's own lines
// as they print (see its SQL); nothing here computes money.
//
//   std::vector<quira::ChartRow> rows = quira::readChartRows(queries.Q_Graficos);
//   quira::ChartsPage page = quira::chartsPageOf(rows, from, to, LanguageDispatcher::Spanish);
#include <QDate>
#include <QString>
#include <vector>

#include "report/chart.h"

namespace db {
class Query;
}

namespace quira {

// One row of Q_Graficos.
struct ChartRow {
    QString serie;       // "LINHA", "DIA" or "CLIENTE"
    QString descricao;   // line description, or the customer as the statement prints it
    QDate data;          // DIA
    double vendaBruta = 0;
    double vendaLiquida = 0;
    double apuracao = 0;
    double vendaLiquidaSerie = 0;  // CLIENTE: every customer's net, the Pareto's whole
    QString chave;       // LINHA: the product line's code; CLIENTE: the customer as printed
};

// Every row of an open Q_Graficos, in its order.
std::vector<ChartRow> readChartRows(db::Query& graficos);

// The figures behind one chart, a row per category in the order the chart draws them:
// what a workbook's sheet holds for its own charts. `keys` name each category as Q_Graficos
// keys it (the product line's code, the customer as printed; empty for days and months).
struct ChartTable {
    QString categoryHeading;  // "Linha de produto", "Mês", "Dia", "Cliente"
    QStringList categories;
    QStringList keys;
    std::vector<double> gross, net, margin;
};

// Captions of a chart table's columns, in the page's language.
struct ChartHeadings {
    QString gross, net, margin, marginPercent, cumulative, whole;
    // Titles of single-axis charts of the same figures (a spreadsheet's charts here have one
    // value axis each): margin % by line, net sales by month/day, margin % by month/day.
    QString linesPercentTitle, periodNetTitle, periodPercentTitle;
};

struct ChartsPage {
    QString caption;             // the page's title bar
    report::ChartData linhas;    // margin by product line, largest first; margin % markers
    report::ChartData periodo;   // net sales and margin % by month, or by day
    report::ChartData clientes;  // the largest customers' net sales, Pareto
    // The same figures as tables: product lines by margin, largest first; every day or month
    // of the period; the largest customers by net, largest first.
    ChartTable linhasTable, periodoTable, clientesTable;
    double clientesWhole = 0;    // every customer's net, the Pareto's whole
    ChartHeadings headings;
};

// The three charts of the period [from, to] in `language` (LanguageDispatcher's 1, 2, 3;
// another number speaks Portuguese). Months or days without sales show a net of 0 and no
// margin %; a margin % over a gross of 0 is left out.
ChartsPage chartsPageOf(const std::vector<ChartRow>& rows, const QDate& from, const QDate& to, int language);

}  // namespace quira
