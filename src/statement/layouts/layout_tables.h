#pragma once
// The statement layouts as data: column sets, header block, page footer and the product-line
// grid, one row per element. Positions are millimetres from the band's (or child report's)
// top-left corner, inside the 6.35 mm page margins; a landscape A4 page is 284.3 mm wide
// between them.
//
// A column set is a list of Column rows: heading lines (upper to lower), the field of the
// detail line, its format, left edge and width. Totals rows name a column by its key and the
// field (or aggregate) they print there, so a totals value always sits under its detail value.
#include <QString>
#include <QtGlobal>
#include <span>
#include <vector>

#include "report/document.h"
#include "report/layout.h"

namespace quira::layouts {

constexpr double kPageWidth = 284.3;  // A4 landscape less both margins

// Number formats of the statement.
inline const QString kInteger = QStringLiteral("#,0;-#,0");
inline const QString kThree = QStringLiteral("#,0.000;-#,0.000");
inline const QString kTwo = QStringLiteral("#,0.00;-#,0.00");
inline const QString kTwoPlain = QStringLiteral("#,##0.00");
inline const QString kThreePlain = QStringLiteral("#,###0.000");
inline const QString kPercent = QStringLiteral("0.00 %");
inline const QString kSixDigits = QStringLiteral("000000");
inline const QString kDate = QStringLiteral("dd/mm/yyyy");

inline report::Font arial(double size, bool bold = false, bool italic = false)
{
    report::Font f;
    f.family = QStringLiteral("Arial");
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

enum class Align { Right, Left, Center };

struct Column {
    const char* key;                 // "qtde", "vendaBruta", ...: how totals rows find it
    const char16_t* heading[3];      // upper to lower line; unused lines are nullptr
    const char* field;               // of the detail line
    const char* format;              // "" prints the column as the data layer shows it
    double left;
    double width;
    Align align = Align::Right;      // numbers (and codes) are right-aligned
};

Qt::Alignment qtAlignment(Align align);

// The sales column set of the analytic detail line (22 columns).
std::span<const Column> salesColumns();

// The sales columns of a layout: the analytic set, or the synthetic ones without the
// document column and with their own code and description boxes.
enum class SalesSet { Analitico, Sintetico, SinteticoCliente };
std::vector<Column> salesColumnsOf(SalesSet set);

// The returns column sets (17 columns): the child reports of the sales layouts (under the
// matching sales columns) and the three returns layouts, each with its headings.
enum class ReturnsSet {
    ChildAnalitico,          // returns of a billing date in PPR_ResultadoVenda
    ChildSintetico,          // returns of the period in PPR_ResultadoVendaSintetico
    ChildSinteticoCliente,   // returns of the period in PPR_ResultadoVendaSinteticoCliente
    DevAnalitico,            // ppReportDevAnalitico
    DevSintetico,            // ppReportDevSintetico
    DevSinteticoCliente,     // ppReportDevSinteticoCliente
};
std::vector<Column> returnsColumnsOf(ReturnsSet set);

// The column with `key` (LayoutError when the set has none).
const Column& columnOf(const std::vector<Column>& columns, const char* key);

// One value of a totals row: the field (DBText or aggregate) printed under column `key`.
struct Total {
    const char* key;
    const char* field;
    const char* format = nullptr;  // nullptr: the column's format
};

// What a returns group footer adds up: the sum of each numeric column (the average of the
// average weight; the net-sales column adds VENDA_LIQUIDA).
struct Aggregate {
    const char* key;
    const char* field;
    report::CalcKind calc;
};
std::span<const Aggregate> returnsAggregates();

// The header block: captions and values of the filter columns.
struct HeaderRow {
    const char* captionName;   // element names get the layout's prefix
    const char16_t* caption;
    const char* valueName;
    const char* field;         // nullptr: a label set by the run or at print time
    const char16_t* designText;
};
std::span<const HeaderRow> headerLeftRows();
std::span<const HeaderRow> headerRightRows();

// Rows of both header columns, top of the first and distance between rows.
constexpr double kHeaderRowTop = 25.9;
constexpr double kHeaderRowStep = 3.3;
constexpr double kHeaderRowHeight = 3.1;
constexpr double kLeftCaptionRight = 22.8;
constexpr double kLeftValueLeft = 23.8;
constexpr double kLeftValueWidth = 84.7;
constexpr double kRightCaptionRight = 167.0;
constexpr double kRightValueLeft = 168.5;
constexpr double kRightValueWidth = 98.9;  // up to the report code box

// The product-line grid: one bordered cell per column.
struct GridColumn {
    const char* key;
    const char16_t* heading;
    const char* field;
    const char* format;
    double left;
    double width;
    bool sum;  // the summary row adds the column up
};
std::span<const GridColumn> gridColumns();

// The blocks over the grid's value columns.
struct GridBlock {
    const char16_t* caption;
    double left;
    double right;
};
std::span<const GridBlock> gridBlocks();

}  // namespace quira::layouts
