#pragma once
// Charts as drawing commands: bars, lines and a Pareto inside a box.
//
// A chart is drawn with the commands every page is made of (texts, lines, rectangles), so
// the preview, the printer and the PDF writer show it as vectors and the page store and the
// page-command dumps keep it like any other element. No chart library is linked.
//
//   report::ChartData d;
//   d.kind = report::ChartKind::VerticalBars;
//   d.categories = {"Bovinos", "Suínos"};
//   d.bars = {"Margem", {1250.5, -300}};
//   report::ChartDrawing drawn = report::drawChart(d, {10, 10, 200, 80}, font, metrics, index);
//
// Value axes get "nice" ticks (1, 2, 2.5 or 5 times a power of ten), as many as their labels
// have room for; every number prints through the engine's formats in the report's locale
// (QLocale()). Category labels wrap to two lines and are elided to their slot, and a crowded
// axis labels every k-th category, so no two labels overlap.
//
// Greyscale print: positive bars are solid grey; negative bars (losses) are white, framed and
// hatched, below (or left of) the zero axis; a second line series is dashed with hollow
// markers.
#include "report/document.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <limits>
#include <vector>

namespace report {

class TextMetrics;

enum class ChartKind {
    VerticalBars,    // a bar a category up from the zero axis, negatives below it
    HorizontalBars,  // a bar a category right of the zero axis, negatives left of it
    Lines,           // a line a series across the categories (a time axis)
    Pareto,          // bars from the largest, their cumulative share on a 0-100 % axis, 80 % marked
};

struct ChartSeries {
    QString name;                // legend text; empty = not in the legend
    std::vector<double> values;  // one per category; NaN leaves a gap
    bool percentAxis = false;    // plotted against the right-hand percent axis
};

struct ChartData {
    ChartKind kind = ChartKind::VerticalBars;
    QString title;
    QStringList categories;
    // What a bar's hit names its category by (Report::recordHits), one per category; a
    // category without a key, or a chart without keys, names it by the category itself.
    QStringList keys;
    ChartSeries bars;                // bar charts and the Pareto
    std::vector<ChartSeries> lines;  // line charts; over vertical bars, markers per category
    bool sortDescending = false;     // bar charts: largest first (a Pareto always sorts)
    bool valueLabels = true;         // bars carry their value (dropped when one does not fit)
    QString valueFormat = QStringLiteral("#,0.00;-#,0.00");
    // Pareto: the whole the cumulative share is a share of (every customer's sales when only
    // the first 20 are drawn); NaN = the sum of the bars.
    double paretoTotal = std::numeric_limits<double>::quiet_NaN();
    QString cumulativeName;          // Pareto: legend text of the cumulative line
};

// A value axis: ticks from minimum to maximum, `step` apart.
struct TickScale {
    double minimum = 0;
    double maximum = 1;
    double step = 1;

    std::vector<double> ticks() const;
    // Decimals a tick label needs so that neighbouring ticks read apart.
    int decimals() const;
    // Where `value` falls between minimum (0) and maximum (1).
    double fraction(double value) const;
};

// The ticks covering [low, high] with at most `maxIntervals` steps of 1, 2, 2.5 or 5 × 10^n,
// the smallest such step that fits. An empty range widens to show its value.
TickScale niceScale(double low, double high, int maxIntervals);

// A bar as drawn; `category` indexes ChartData::categories as given (before sorting).
struct ChartBar {
    int category = 0;
    double value = 0;
    QRectF rect;  // mm
};

// A point of a line series (a Pareto's cumulative line is series 0, in percent).
struct ChartPoint {
    int series = 0;
    int category = 0;
    double value = 0;
    QPointF at;  // mm
};

struct ChartDrawing {
    std::vector<Command> commands;
    std::vector<ChartBar> bars;
    std::vector<ChartPoint> points;
    TickScale valueScale;
    TickScale percentScale;  // meaningful when a series uses the percent axis, or a Pareto
    QRectF plot;             // the plotting area inside the axes
};

// Index of a font in the document's table (ElementRenderer's, or a test's).
using FontIndex = std::function<int(const Font&)>;

// Draws `data` inside `box` (mm) with `font` for its labels (the title one size larger, bold).
ChartDrawing drawChart(const ChartData& data, const QRectF& box, const Font& font, TextMetrics& metrics,
                       const FontIndex& fontIndex);

}  // namespace report
