/*
 * Turns a run's chart figures into a worksheet of tables with the spreadsheet's own charts over
 * their cells. statementChartsPage runs the query and condenses its rows into a ChartsPage;
 * writeChartsSheet hands that page to a SheetWriter, which stacks the tables downwards from the
 * top row. Writing a table yields the row range its charts point at, so tables come before charts.
 * Ratios go out as formulas together with a result computed here, and the two calculations have to
 * stay in step.
 */
#include "statement/run/charts_workbook.h"

#include <cmath>
#include <limits>

#include "core/language.h"
#include "db/query.h"
#include "report/xlsx_workbook.h"
#include "statement/options/statement_run_state.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_query_set.h"

namespace quira {
namespace {

// Handed over as the computed result where the formula beside it gives NA(), that is, where the
// divisor is 0.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Columns of a block.
enum Column { Category, Gross, Net, Margin, MarginPercent, Cumulative, Mark, ColumnCount };

// The figures take columns 0 to 6 (A to G), so ColumnCount is 7, H stays empty and the charts
// start at 8, column I.
constexpr int kChartColumn = ColumnCount + 1;   // the charts start one empty column after the figures
constexpr int kChartRows = 16;                  // rows a chart covers at the default row height
constexpr double kChartWidth = 480;             // pixels
constexpr double kChartHeight = 300;
constexpr int kSecondChartColumn = kChartColumn + 8;  // 8 default columns are wider than a chart

// "C5", or "C$5" with the row fixed (0-based row and column).
QString cell(int row, int column, bool fixedRow = false)
{
    // Builds a single letter, so columns 0 to 25 (A to Z) work; the callers pass Column values,
    // which end at 6.
    return QString(QChar(u'A' + column)) + (fixedRow ? QStringLiteral("$") : QString()) + QString::number(row + 1);
}

struct Formats {
    int money;
    int percent;
};

// One block: title, headings, a row per category. Returns the first and last category rows.
struct Block {
    // The defaults describe an empty range, last before first; a table without categories returns
    // the same shape and charts() tests for it.
    int first = 0;
    int last = -1;
};

// Holds the sheet's write position. The workbook and the page are kept by reference and must
// outlive the writer.
class SheetWriter {
public:
    SheetWriter(XlsxWorkbook& book, int sheet, const ChartsPage& page)
        : m_book(book), m_sheet(sheet), m_page(page),
          m_formats{book.numberFormat(QStringLiteral("#,##0.00")), book.numberFormat(QStringLiteral("0.0%"))}
    {
    }

    // Writes at m_row and leaves it on the next block's title row. gross, net and margin need an
    // entry per category, as they are indexed without a check. A Pareto of 3 categories starting
    // at row 0 has its title in 0, headings in 1, categories in 2 to 4, the whole in 5 and a blank
    // in 6; the next block starts at 7.
    Block table(const QString& title, const ChartTable& t, bool pareto)
    {
        m_book.writeText(m_sheet, m_row++, Category, title);
        const ChartHeadings& h = m_page.headings;
        // The order must follow the Column enum, because c picks both the heading and the sheet
        // column.
        const QString headings[] = {t.categoryHeading, h.gross, h.net, h.margin, h.marginPercent,
                                    pareto ? h.cumulative : QString(), pareto ? QStringLiteral("80 %") : QString()};
        for (int c = 0; c < ColumnCount; ++c)
            m_book.writeText(m_sheet, m_row, c, headings[c]);
        ++m_row;
        // With no categories last is first - 1, the empty range.
        Block b{m_row, m_row + int(t.categories.size()) - 1};
        // The Pareto's whole follows its customers: the cumulative share reads it.
        const int wholeRow = b.last + 1;
        // Repeats in code the sum the formula makes in the sheet, for the computed result written
        // with it.
        double running = 0;
        for (int i = 0; i < t.categories.size(); ++i, ++m_row) {
            const size_t k = size_t(i);
            m_book.writeText(m_sheet, m_row, Category, t.categories[i]);
            m_book.writeNumber(m_sheet, m_row, Gross, t.gross[k], m_formats.money);
            m_book.writeNumber(m_sheet, m_row, Net, t.net[k], m_formats.money);
            m_book.writeNumber(m_sheet, m_row, Margin, t.margin[k], m_formats.money);
            // For 0-based row 2 this is =IF(B3=0,NA(),D3/B3). The computed result tests the same
            // gross for 0, so neither side divides by it.
            m_book.writeFormula(m_sheet, m_row, MarginPercent,
                                QStringLiteral("=IF(%1=0,NA(),%2/%1)").arg(cell(m_row, Gross), cell(m_row, Margin)),
                                t.gross[k] != 0 ? t.margin[k] / t.gross[k] : kNoValue, m_formats.percent);
            if (!pareto)
                continue;
            // Has to be added before the formula is written: the share includes the row's own
            // customer.
            running += t.net[k];
            const QString whole = cell(wholeRow, Net, true);
            // The sum's start and the divisor have fixed rows while its end moves along. With
            // categories in rows 2 to 4, row 3 gets =IF(C$6=0,NA(),SUM(C$3:C4)/C$6).
            m_book.writeFormula(m_sheet, m_row, Cumulative,
                                QStringLiteral("=IF(%1=0,NA(),SUM(%2:%3)/%1)")
                                    .arg(whole, cell(b.first, Net, true), cell(m_row, Net)),
                                m_page.clientesWhole != 0 ? running / m_page.clientesWhole : kNoValue, m_formats.percent);
            // The same value in each category row makes the mark a level line across the chart.
            m_book.writeNumber(m_sheet, m_row, Mark, 0.8, m_formats.percent);
        }
        // The whole is a figure of the page, not a sum of the rows above. It must land on
        // wholeRow, directly below the last category, where the formulas already point.
        if (pareto) {
            m_book.writeText(m_sheet, m_row, Category, m_page.headings.whole);
            m_book.writeNumber(m_sheet, m_row, Net, m_page.clientesWhole, m_formats.money);
            ++m_row;
        }
        ++m_row;  // a blank row between blocks
        return b;
    }

    // Charts of one block, side by side on the block's chart row.
    void charts(int chartRow, const Block& b, const XlsxChart& left, const XlsxChart& right)
    {
        if (b.last < b.first)
            return;  // nothing to draw
        // Charts are placed by chart row, independent of where their block lies: chart rows 0, 1
        // and 2 start at sheet rows 0, 16 and 32.
        m_book.insertChart(m_sheet, chartRow * kChartRows, kChartColumn, left);
        m_book.insertChart(m_sheet, chartRow * kChartRows, kSecondChartColumn, right);
    }

    // Categories and series share the block's rows and differ in the column. For an empty block
    // the chart is still built, with an empty range, and charts() then drops it.
    XlsxChart chart(XlsxChart::Type type, const QString& title, const Block& b,
                    std::vector<std::pair<QString, Column>> series, XlsxChart::Look look = XlsxChart::Look::Plain)
    {
        XlsxChart c;
        c.type = type;
        c.title = title;
        c.categories = {m_sheet, b.first, b.last, Category};
        for (const auto& [name, column] : series)
            c.series.push_back({name, {m_sheet, b.first, b.last, column}, look});
        c.valueFormat = QStringLiteral("#,##0.00");
        c.widthPixels = kChartWidth;
        c.heightPixels = kChartHeight;
        return c;
    }

    // Changes the value axis format on its own copy; the cells keep their one decimal.
    static XlsxChart percent(XlsxChart c)
    {
        c.valueFormat = QStringLiteral("0%");
        return c;
    }

private:
    XlsxWorkbook& m_book;
    int m_sheet;
    const ChartsPage& m_page;
    Formats m_formats;
    // Next free row, 0-based; table() alone moves it.
    int m_row = 0;
};

}  // namespace

std::optional<ChartsPage> statementChartsPage(StatementQuerySet& queries, const StatementRunState& state,
                                              StatementLayoutId layout)
{
    // Checked before the query is opened, so a run without charts doesn't pay for it.
    if (!state.options.graficos || !statementHasChartsPage(layout))
        return std::nullopt;
    openStatementQuery(queries.Q_Graficos, state.parameters);
    const std::vector<ChartRow> rows = readChartRows(queries.Q_Graficos);
    queries.Q_Graficos.close();
    return chartsPageOf(rows, state.parameters.p_data_inicial.date(), state.parameters.p_data_final.date(),
                        languageDispatcher().textLanguage());
}

void writeChartsSheet(XlsxWorkbook& book, const ChartsPage& page)
{
    using Type = XlsxChart::Type;
    using Look = XlsxChart::Look;
    const int sheet = book.addSheet(page.caption);
    book.setColumnWidth(sheet, Category, 40);
    for (int c = Gross; c < ColumnCount; ++c)
        book.setColumnWidth(sheet, c, 16);
    SheetWriter w(book, sheet, page);
    const ChartHeadings& h = page.headings;
    // The order of these calls is the order of the blocks down the sheet, since they share one row
    // position.
    const Block lines = w.table(page.linhas.title, page.linhasTable, false);
    const Block period = w.table(page.periodo.title, page.periodoTable, false);
    const Block customers = w.table(page.clientes.title, page.clientesTable, true);

    w.charts(0, lines, w.chart(Type::Column, page.linhas.title, lines, {{h.margin, Margin}}),
             SheetWriter::percent(w.chart(Type::Line, h.linesPercentTitle, lines, {{h.marginPercent, MarginPercent}},
                                          Look::MarkersOnly)));
    w.charts(1, period, w.chart(Type::Line, h.periodNetTitle, period, {{h.net, Net}}),
             SheetWriter::percent(w.chart(Type::Line, h.periodPercentTitle, period, {{h.marginPercent, MarginPercent}})));
    XlsxChart share = SheetWriter::percent(
        w.chart(Type::Line, h.cumulative, customers, {{h.cumulative, Cumulative}, {QStringLiteral("80 %"), Mark}}));
    // chart() gives its series one look, so the mark's is changed afterwards; index 1 relies on
    // the mark being second in the list above.
    share.series[1].look = Look::Dashed;
    share.fixedPercentAxis = true;
    w.charts(2, customers, w.chart(Type::Column, page.clientes.title, customers, {{h.net, Net}}), share);
}

}  // namespace quira
