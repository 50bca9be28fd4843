/*
 * Turns a ChartData into a flat list of drawing commands measured in millimetres. drawChart takes
 * the heading off the top of the box and gives the rest to drawRows for horizontal bars or to
 * drawColumns for the other kinds. Both collect the value range, pick a scale with niceScale,
 * derive the plot rectangle from measured label widths, and then map values to positions through
 * TickScale::fraction. Marks go through one Painter, which appends to the shared ChartDrawing in
 * paint order, so a later mark covers an earlier one. Bars and points are recorded beside the
 * commands, under their category index as given.
 */
#include "report/chart.h"

#include "report/format.h"
#include "report/text_metrics.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace report {

namespace {

constexpr double gap = 1.0;              // mm between a label and what it labels
constexpr double hatchSpacing = 1.2;     // mm between the hatch lines of a negative bar
constexpr double markerSide = 1.3;       // mm
constexpr double dashLength = 1.4;       // mm
constexpr double dashGap = 0.9;          // mm
constexpr double minLabelSlot = 9.0;     // mm a category label may take before labels thin out
constexpr double paretoMarker = 80.0;    // percent

const QRgb black = qRgb(0, 0, 0);
const QRgb barGrey = qRgb(0x73, 0x73, 0x73);
const QRgb paretoGrey = qRgb(0xB4, 0xB4, 0xB4);
const QRgb gridGrey = qRgb(0xD2, 0xD2, 0xD2);
const QRgb dashGrey = qRgb(0x40, 0x40, 0x40);
const QRgb white = qRgb(255, 255, 255);

// Infinities count as missing just like NaN, so neither can stretch an axis or reach a coordinate.
bool isValue(double v) { return std::isfinite(v); }

// Draws into one ChartDrawing; each method is one kind of mark.
class Painter {
public:
    // Keeps references to the drawing, the metrics and the font index, so all three must outlive
    // the painter; the font is copied.
    Painter(ChartDrawing& out, const Font& font, TextMetrics& metrics, const FontIndex& fontIndex)
        : m_out(out), m_font(font), m_metrics(metrics), m_fontIndex(fontIndex)
    {
    }

    double lineHeight(const Font& f) { return m_metrics.lineHeight(f); }
    double lineHeight() { return lineHeight(m_font); }
    double width(const QString& text, const Font& f) { return m_metrics.width(f, text); }
    double width(const QString& text) { return width(text, m_font); }
    const Font& font() const { return m_font; }

    // An empty string adds no command, so callers may pass a blank label without testing it first.
    void text(const QString& s, const QRectF& r, Qt::Alignment align, const Font& f)
    {
        if (s.isEmpty())
            return;
        Command c;
        c.kind = Command::Kind::Text;
        // The command stores the font's index, not the font, so the number must match the font
        // table the page is later rendered with.
        c.style = m_fontIndex(f);
        c.align = quint16(align);
        c.color = f.color;
        c.text = s;
        c.setRect(r);
        m_out.commands.push_back(std::move(c));
    }
    void text(const QString& s, const QRectF& r, Qt::Alignment align) { text(s, r, align, m_font); }

    // Width and height keep their sign: a line from (10, 20) to (30, 5) is stored as 20 wide and
    // -15 high. Normalising the rectangle would flip rising lines into falling ones.
    void line(QPointF a, QPointF b, double weight, QRgb color)
    {
        Command c;
        c.kind = Command::Kind::Line;
        c.weight = float(weight);
        c.color = color;
        c.setRect(QRectF(a.x(), a.y(), b.x() - a.x(), b.y() - a.y()));
        m_out.commands.push_back(std::move(c));
    }

    void dashedLine(QPointF a, QPointF b, double weight, QRgb color)
    {
        // Coinciding ends leave no direction to step along, and the division below would be by
        // zero.
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length <= 0)
            return;
        const QPointF unit = (b - a) / length;
        // Each dash is a line command of its own. Over 5 mm they run 0 to 1.4, 2.3 to 3.7 and 4.6
        // to 5, the last one cut at the end point.
        for (double s = 0; s < length; s += dashLength + dashGap)
            line(a + unit * s, a + unit * std::min(length, s + dashLength), weight, color);
    }

    // A border of 0 stands for no frame; the renderer then draws the fill without a pen.
    void rect(const QRectF& r, QRgb fill, double border = 0, QRgb borderColor = black)
    {
        Command c;
        c.kind = Command::Kind::Rect;
        c.fill = fill;
        c.weight = float(border);
        c.color = borderColor;
        c.setRect(r);
        m_out.commands.push_back(std::move(c));
    }

    // Diagonal lines across `r`, clipped to it: the pattern of a loss.
    void hatch(const QRectF& r)
    {
        // Along each hatch line x + y equals c, so stepping c sweeps from the top left corner to
        // the bottom right one. In a box 3 wide and 2 high at the origin, c = 3 gives x1 = 1 and
        // x2 = 3: a line from (1, 2) to (3, 0).
        for (double c = r.left() + r.top() + hatchSpacing / 2; c < r.right() + r.bottom(); c += hatchSpacing) {
            const double x1 = std::max(r.left(), c - r.bottom());
            const double x2 = std::min(r.right(), c - r.top());
            // Slivers at the corners, 0.05 mm wide or less, are left out.
            if (x2 - x1 > 0.05)
                line({x1, c - x1}, {x2, c - x2}, 0.3, black);
        }
    }

    // A bar from `base` to `end` along one axis; losses framed and hatched.
    void bar(const QRectF& r, bool negative, QRgb fill)
    {
        // The white rectangle has to come before the hatch, since its fill would cover the lines.
        if (negative) {
            rect(r, white, 0.5);
            hatch(r);
        } else {
            rect(r, fill);
        }
    }

    // `at` is the centre of the square. A hollow marker has a white fill, so it hides the line it
    // sits on if that line was drawn earlier.
    void marker(QPointF at, bool hollow)
    {
        const QRectF r(at.x() - markerSide / 2, at.y() - markerSide / 2, markerSide, markerSide);
        if (hollow)
            rect(r, white, 0.6, black);
        else
            rect(r, black);
    }

    // `s` elided with "…" to `width`.
    QString elide(const QString& s, double maxWidth)
    {
        if (width(s) <= maxWidth)
            return s;
        QString t = s;
        // Shortens from the end and measures with the ellipsis included. Trimming drops a space
        // left before the ellipsis. The result is empty when not even one character fits with it.
        while (!t.isEmpty() && width(t.trimmed() + QChar(0x2026)) > maxWidth)
            t.chop(1);
        return t.isEmpty() ? QString() : t.trimmed() + QChar(0x2026);
    }

    // `s` in at most `maxLines` lines of `maxWidth`, broken between words; a word wider than
    // the width, and the last line, are elided rather than broken.
    QStringList fit(const QString& s, double maxWidth, int maxLines)
    {
        // Fills lines greedily. `maxLines` must be at least 1, because one line is kept for the
        // words that overflow.
        QStringList lines;
        QString current;
        for (const QString& word : s.simplified().split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = current.isEmpty() ? word : current + u' ' + word;
            // The first word of a line is taken even when it is too wide; the elision at the end
            // shortens it.
            if (current.isEmpty() || width(longer) <= maxWidth) {
                current = longer;
            } else {
                lines << current;
                current = word;
            }
        }
        if (!current.isEmpty())
            lines << current;
        // The surplus lines are joined into the last allowed one rather than dropped. Three lines
        // A, B, C with a limit of two become A and "B C", which is too wide by construction, so
        // the elision marks the cut.
        if (lines.size() > maxLines) {
            QStringList rest = lines.mid(maxLines - 1);
            lines = lines.mid(0, maxLines - 1);
            lines << rest.join(u' ');
        }
        for (QString& l : lines)
            l = elide(l, maxWidth);
        // A width too small for one character and the ellipsis leaves empty lines, so the returned
        // list can itself be empty.
        lines.removeAll(QString());
        return lines;
    }

private:
    ChartDrawing& m_out;
    Font m_font;
    TextMetrics& m_metrics;
    const FontIndex& m_fontIndex;
};

// Two decimals give "#,0.00" and zero give "#,0"; the suffix follows the digits within the format.
QString numberFormat(int decimals, const QString& suffix = QString())
{
    QString f = QStringLiteral("#,0");
    if (decimals > 0)
        f += u'.' + QString(decimals, u'0');
    return f + suffix;
}

QString tickLabel(const TickScale& scale, double value, bool percent)
{
    return formatNumber(value, numberFormat(scale.decimals(), percent ? QStringLiteral(" %") : QString()));
}

// Widest label of `scale`'s ticks.
double widestTick(Painter& p, const TickScale& scale, bool percent)
{
    // Measures the same text that is printed later, percent suffix included, so the room reserved
    // from it matches the labels.
    double w = 0;
    for (double t : scale.ticks())
        w = std::max(w, p.width(tickLabel(scale, t, percent)));
    return w;
}

// Running minimum and maximum. `any` tells an empty range from one that really holds zero;
// withZero on an empty range gives 0 to 0, which niceScale widens to one unit.
struct Range {
    double low = 0;
    double high = 0;
    bool any = false;

    void add(double v)
    {
        if (!isValue(v))
            return;
        // The first value replaces the initial zeros. Otherwise 5 to 9 would be collected as 0 to
        // 9.
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    // Axes of amounts start at zero, so bars and lines read from it.
    Range withZero() const { return {std::min(0.0, low), std::max(0.0, high), true}; }
};

// The order bars print in: given, or from the largest value.
std::vector<int> barOrder(const ChartData& d)
{
    // Element p of the result is the category printed at position p. Values 3, NaN, 7 sorted
    // descending give 2, 0, 1.
    std::vector<int> order(size_t(d.categories.size()));
    std::iota(order.begin(), order.end(), 0);
    // A line chart ignores sortDescending, so its categories stay in the given sequence.
    if (d.kind == ChartKind::Pareto || (d.sortDescending && d.kind != ChartKind::Lines)) {
        auto value = [&](int i) {
            const double v = size_t(i) < d.bars.values.size() ? d.bars.values[size_t(i)] : NAN;
            // NaN compares false with everything and would break the ordering the sort relies on.
            // Minus infinity puts missing values last.
            return isValue(v) ? v : -std::numeric_limits<double>::infinity();
        };
        // The stable sort keeps equal values in the order they were given.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return value(a) > value(b); });
    }
    return order;
}

double valueAt(const ChartSeries& s, int category)
{
    // A series shorter than the category list reads as missing at its end, so callers need no
    // length check.
    return size_t(category) < s.values.size() ? s.values[size_t(category)] : NAN;
}

// Draws title and legend at the top of `box`; returns what is left below them.
QRectF drawHeading(Painter& p, const ChartData& d, const QRectF& box)
{
    // `y` moves down past each part that is drawn; an absent title or legend takes no height.
    double y = box.top();
    if (!d.title.isEmpty()) {
        Font titleFont = p.font();
        titleFont.bold = true;
        titleFont.size += 2;
        // Measured with the enlarged bold font, as the label font's line height would be too small
        // for the title.
        const double h = p.lineHeight(titleFont);
        p.text(d.title, QRectF(box.left(), y, box.width(), h), Qt::AlignHCenter | Qt::AlignTop, titleFont);
        y += h + gap;
    }

    struct Entry {
        QString name;
        enum { Bar, SolidLine, DashedLine } look;
    };
    std::vector<Entry> entries;
    if (d.kind != ChartKind::Lines && !d.bars.name.isEmpty())
        entries.push_back({d.bars.name, Entry::Bar});
    if (d.kind == ChartKind::Pareto && !d.cumulativeName.isEmpty())
        entries.push_back({d.cumulativeName, Entry::SolidLine});
    // Picks the look by the same rule as drawColumns: the first series of a line chart is solid,
    // all others are dashed. Change both together or the legend will disagree with the plot.
    for (size_t i = 0; i < d.lines.size(); ++i)
        if (!d.lines[i].name.isEmpty())
            entries.push_back({d.lines[i].name, i == 0 && d.kind == ChartKind::Lines ? Entry::SolidLine : Entry::DashedLine});
    if (entries.empty())
        return QRectF(box.left(), y, box.width(), box.bottom() - y);

    const double lh = p.lineHeight();
    const double swatch = 4.0;
    // Measures the whole row before drawing so that it can be centred. An entry with 15 mm of text
    // takes 4 + 1 + 15 + 4 = 24 mm.
    double total = 0;
    for (const Entry& e : entries)
        total += swatch + gap + p.width(e.name) + 4 * gap;
    // A row wider than the box starts at its left edge instead of at a negative offset.
    double x = box.left() + std::max(0.0, (box.width() - total) / 2);
    for (const Entry& e : entries) {
        const double mid = y + lh / 2;
        if (e.look == Entry::Bar) {
            // Must use the fill that drawColumns gives the bars: the lighter grey in a Pareto,
            // where a line crosses them.
            p.rect(QRectF(x, y + lh * 0.2, swatch, lh * 0.6), d.kind == ChartKind::Pareto ? paretoGrey : barGrey);
        } else if (e.look == Entry::SolidLine) {
            p.line({x, mid}, {x + swatch, mid}, 1.0, black);
            p.marker({x + swatch / 2, mid}, false);
        } else {
            p.dashedLine({x, mid}, {x + swatch, mid}, 0.8, dashGrey);
            p.marker({x + swatch / 2, mid}, true);
        }
        x += swatch + gap;
        const double w = p.width(e.name);
        p.text(e.name, QRectF(x, y, w, lh), Qt::AlignLeft | Qt::AlignVCenter);
        x += w + 4 * gap;
    }
    y += lh + gap;
    return QRectF(box.left(), y, box.width(), box.bottom() - y);
}

// How many categories one label spans so that each label has room for its text.
int labelEvery(Painter& p, const QStringList& labels, double slot)
{
    // Starts with every category labelled and thins out one step at a time.
    int every = 1;
    auto needs = [&](int k) {
        for (int i = 0; i < labels.size(); i += k) {
            const QStringList lines = p.fit(labels[i], k * slot - gap, 2);
            // fit works on the simplified words, so joining its lines restores the label only if
            // nothing was elided or dropped.
            if (lines.join(u' ') != labels[i].simplified())
                return true;
        }
        return false;
    };
    // Stops as soon as a label has 9 mm, even if its text is still cut. With 4 mm slots the steps
    // are 4, 8 and 12 mm, so at most every third category is reached.
    while (every * slot < minLabelSlot && every < labels.size() && needs(every))
        ++every;
    return every;
}

// The charts whose categories run along the bottom: vertical bars, lines, the Pareto.
void drawColumns(Painter& p, const ChartData& d, const QRectF& area, ChartDrawing& out)
{
    const int n = int(d.categories.size());
    // From here on `pos` is a place along the axis and order[pos] the category there. Values and
    // names are looked up by category, coordinates by position.
    const std::vector<int> order = barOrder(d);
    const bool hasBars = d.kind != ChartKind::Lines;
    const double lh = p.lineHeight();

    Range values, percents;
    if (hasBars)
        for (double v : d.bars.values)
            values.add(v);
    // Percent series feed a range of their own; mixed in, they would distort the axis of amounts.
    for (const ChartSeries& s : d.lines)
        for (double v : s.values)
            (s.percentAxis ? percents : values).add(v);
    // A Pareto has the percent axis even without data. Other charts get it once a percent series
    // holds at least one finite value.
    const bool percentAxis = d.kind == ChartKind::Pareto || percents.any;

    // Room for the value labels above (and below) the bars.
    Range shown = values.withZero();
    // A tenth of the range goes on each side that has bars: 0 to 50 becomes 0 to 55, and -20 to 80
    // becomes -30 to 90.
    if (hasBars && d.valueLabels && shown.high > shown.low) {
        const double pad = (shown.high - shown.low) * 0.1;
        if (shown.high > 0)
            shown.high += pad;
        if (shown.low < 0)
            shown.low -= pad;
    }

    // Half a line stays free above the plot, because the label of the highest tick is centred on
    // the top edge.
    const double top = area.top() + lh / 2;
    // Category labels start below the lowest tick labels, which straddle the plot's bottom.
    const double labelsTop = lh / 2 + 0.3;
    // Keeps two lines for the wrapped category labels below the plot.
    const double bottom = area.bottom() - 2 * lh - labelsTop;
    // Allows about 2.2 line heights per interval: 60 mm with 4 mm lines gives 6. The clamp keeps
    // at least two intervals on a very low chart.
    const int intervals = std::clamp(int((bottom - top) / (lh * 2.2)), 2, 10);
    out.valueScale = niceScale(shown.low, shown.high, intervals);
    // The Pareto scale is fixed. Ten steps are used when each is at least 1.6 lines high, five
    // otherwise; both have a tick at 80 for the bold label.
    if (d.kind == ChartKind::Pareto)
        out.percentScale = TickScale{0, 100, (bottom - top) / 10 >= lh * 1.6 ? 10.0 : 20.0};
    else if (percentAxis)
        out.percentScale = niceScale(percents.withZero().low, percents.withZero().high, intervals);

    // The scales must be settled first, since their label widths decide where the plot begins and
    // ends sideways. Its height does not depend on them, so one pass is enough.
    const double leftLabels = widestTick(p, out.valueScale, false) + gap;
    const double rightLabels = percentAxis ? widestTick(p, out.percentScale, true) + gap : 0;
    const QRectF plot(area.left() + leftLabels, top, area.width() - leftLabels - rightLabels, bottom - top);
    out.plot = plot;
    // Page coordinates grow downwards, so the fraction is taken off the bottom edge.
    auto yOf = [&](double v) { return plot.bottom() - out.valueScale.fraction(v) * plot.height(); };
    auto yOfPercent = [&](double v) { return plot.bottom() - out.percentScale.fraction(v) * plot.height(); };

    // Grid and value axis labels, left; percent labels, right.
    for (double t : out.valueScale.ticks()) {
        const double y = yOf(t);
        p.line({plot.left(), y}, {plot.right(), y}, 0.25, gridGrey);
        p.text(tickLabel(out.valueScale, t, false), QRectF(area.left(), y - lh / 2, leftLabels - gap, lh),
               Qt::AlignRight | Qt::AlignVCenter);
    }
    if (percentAxis) {
        for (double t : out.percentScale.ticks()) {
            const double y = yOfPercent(t);
            // The percent axis gets short outward ticks and no grid lines, because its ticks need
            // not fall on those of the value axis.
            p.line({plot.right(), y}, {plot.right() + gap / 2, y}, 0.5, black);
            Font f = p.font();
            // Compared with a tolerance, as ticks are computed in floating point.
            f.bold = d.kind == ChartKind::Pareto && std::abs(t - paretoMarker) < 1e-9;
            p.text(tickLabel(out.percentScale, t, true), QRectF(plot.right() + gap, y - lh / 2, rightLabels - gap, lh),
                   Qt::AlignLeft | Qt::AlignVCenter, f);
        }
        p.line(plot.topRight(), plot.bottomRight(), 0.5, black);
    }
    p.line(plot.topLeft(), plot.bottomLeft(), 0.5, black);

    // The axes are already drawn and stay visible in an empty chart; past this point the width is
    // divided by `n`.
    if (n == 0)
        return;
    const double slot = plot.width() / n;
    // Centre of a slot: five categories over 100 mm have 20 mm slots, and position 0 lies 10 mm
    // from the left.
    auto xOf = [&](int position) { return plot.left() + slot * (position + 0.5); };

    // Bars, from the zero axis. Their value labels go on last, over a white ground, so that a
    // line or marker crossing them leaves them readable.
    std::vector<std::pair<QString, QRectF>> valueLabels;
    if (hasBars) {
        // The zero line lies inside the plot because withZero put zero into the scale.
        const double zero = yOf(0);
        const double barWidth = slot * 0.6;
        // Labels are all or none. The loop stops at the first one too wide, and the entries it
        // leaves blank go unused because `labelsFit` is then false.
        bool labelsFit = d.valueLabels;
        std::vector<QString> labels(static_cast<size_t>(n));
        for (int pos = 0; pos < n && labelsFit; ++pos) {
            const double v = valueAt(d.bars, order[size_t(pos)]);
            labels[size_t(pos)] = isValue(v) ? formatNumber(v, d.valueFormat) : QString();
            labelsFit = p.width(labels[size_t(pos)]) <= slot - gap / 2;
        }
        for (int pos = 0; pos < n; ++pos) {
            const int category = order[size_t(pos)];
            const double v = valueAt(d.bars, category);
            if (!isValue(v))
                continue;
            const double end = yOf(v);
            // A gain ends above the zero line and a loss below it, so the smaller y is the top
            // either way. A value of 0 gives a bar of no height that is still recorded.
            const QRectF r(xOf(pos) - barWidth / 2, std::min(zero, end), barWidth, std::abs(end - zero));
            p.bar(r, v < 0, d.kind == ChartKind::Pareto ? paretoGrey : barGrey);
            out.bars.push_back({category, v, r});
            if (labelsFit) {
                // Labels sit beyond the bar's end, under a loss and over a gain, in the room that
                // the padding of the range made.
                const QRectF at = v < 0 ? QRectF(xOf(pos) - slot / 2, r.bottom() + 0.2, slot, lh)
                                        : QRectF(xOf(pos) - slot / 2, r.top() - 0.2 - lh, slot, lh);
                valueLabels.push_back({labels[size_t(pos)], at});
            }
        }
        // Drawn after the bars so that their fills do not cover it.
        p.line({plot.left(), zero}, {plot.right(), zero}, 0.75, black);
    } else if (out.valueScale.minimum < 0) {
        // Without bars the zero line is worth drawing only when the axis goes below zero;
        // otherwise it would fall on the bottom edge.
        p.line({plot.left(), yOf(0)}, {plot.right(), yOf(0)}, 0.75, black);
    }

    // Lines: a Pareto's cumulative share, or the series.
    auto drawSeries = [&](int series, const std::vector<double>& byPosition, bool percent, bool dashed, bool connect) {
        // `last` is usable only while `hasLast` is set. A missing value clears it, so the line
        // breaks there instead of bridging the gap.
        QPointF last;
        bool hasLast = false;
        for (int pos = 0; pos < n; ++pos) {
            const double v = byPosition[size_t(pos)];
            if (!isValue(v)) {
                hasLast = false;
                continue;
            }
            const QPointF at(xOf(pos), percent ? yOfPercent(v) : yOf(v));
            if (connect && hasLast) {
                if (dashed)
                    p.dashedLine(last, at, 0.8, dashGrey);
                else
                    p.line(last, at, 1.0, black);
            }
            // Records the category as given, not the position, so a point can be matched to the
            // data after sorting.
            out.points.push_back({series, order[size_t(pos)], v, at});
            last = at;
            hasLast = true;
        }
        // Markers follow once all segments of the series are down, so that hollow ones cover the
        // line. The test on `series` is needed because `out.points` also holds the earlier series.
        for (const ChartPoint& point : out.points)
            if (point.series == series)
                p.marker(point.at, dashed);
    };
    if (d.kind == ChartKind::Pareto) {
        double whole = d.paretoTotal;
        // A given total makes the line end below 100 % when the bars are only part of the whole;
        // without one, the finite bars are summed.
        if (!isValue(whole)) {
            whole = 0;
            for (double v : d.bars.values)
                if (isValue(v))
                    whole += v;
        }
        const double y80 = yOfPercent(paretoMarker);
        p.dashedLine({plot.left(), y80}, {plot.right(), y80}, 0.6, black);
        // A total of zero or less gives no meaningful share, so only the bars and the 80 % line
        // are shown.
        if (whole > 0) {
            std::vector<double> cumulative(static_cast<size_t>(n));
            double sum = 0;
            for (int pos = 0; pos < n; ++pos) {
                const double v = valueAt(d.bars, order[size_t(pos)]);
                // A missing value adds nothing and the line runs on flat. Bars 50, 30, 20 give 50,
                // 80, 100 %; with a given total of 200 they give 25, 40, 50 %.
                sum += isValue(v) ? v : 0;
                cumulative[size_t(pos)] = sum / whole * 100;
            }
            drawSeries(0, cumulative, true, false, true);
        }
    } else {
        for (size_t s = 0; s < d.lines.size(); ++s) {
            std::vector<double> byPosition(static_cast<size_t>(n));
            // Rearranged into print order, so that a series follows its categories when the bars
            // are sorted.
            for (int pos = 0; pos < n; ++pos)
                byPosition[size_t(pos)] = valueAt(d.lines[s], order[size_t(pos)]);
            const bool dashed = d.kind != ChartKind::Lines || s > 0;
            // Series are joined by segments only in a line chart; over bars they are markers
            // alone.
            drawSeries(int(s), byPosition, d.lines[s].percentAxis, dashed, d.kind == ChartKind::Lines);
        }
    }

    for (const auto& [label, at] : valueLabels) {
        // The white ground is 0.3 mm wider than the text on either side, not as wide as the slot,
        // so it hides little of what lies beneath.
        const double w = p.width(label) + 0.6;
        p.rect(QRectF(at.center().x() - w / 2, at.top(), w, at.height()), white);
        p.text(label, at, Qt::AlignHCenter | Qt::AlignVCenter);
    }

    // Category labels, every k-th when crowded.
    QStringList labels;
    // Listed by position, since labelEvery and the loop below step along the axis.
    for (int pos = 0; pos < n; ++pos)
        labels << d.categories[order[size_t(pos)]];
    const int every = labelEvery(p, labels, slot);
    for (int pos = 0; pos < n; pos += every) {
        const double x = xOf(pos);
        p.line({x, plot.bottom()}, {x, plot.bottom() + gap / 2}, 0.5, black);
        // Centred on its category, within the chart's box.
        const double width = 2 * std::min({(every * slot - gap) / 2, x - area.left(), area.right() - x});
        // The width shrinks evenly on both sides near the edges: a label 6 mm from the left edge
        // gets at most 12 mm. It may thus be elided although labelEvery found room for it.
        const QStringList lines = p.fit(labels[pos], width, 2);
        for (int i = 0; i < lines.size(); ++i)
            p.text(lines[i], QRectF(x - width / 2, plot.bottom() + labelsTop + i * lh, width, lh),
                   Qt::AlignHCenter | Qt::AlignTop);
    }
}

// Horizontal bars: categories down the left, values along the bottom.
void drawRows(Painter& p, const ChartData& d, const QRectF& area, ChartDrawing& out)
{
    const int n = int(d.categories.size());
    const std::vector<int> order = barOrder(d);
    const double lh = p.lineHeight();

    // The name column is as wide as the longest name, up to 30 % of the area; longer names are
    // elided when drawn.
    double labelWidth = 0;
    for (const QString& c : d.categories)
        labelWidth = std::max(labelWidth, p.width(c));
    labelWidth = std::min(labelWidth, area.width() * 0.3) + gap;

    Range values;
    for (double v : d.bars.values)
        values.add(v);
    Range shown = values.withZero();
    // Indexed by category here, unlike the labels in drawColumns, which are indexed by position.
    std::vector<QString> labels(static_cast<size_t>(n));
    double widestLabel = 0;
    for (int i = 0; i < n; ++i) {
        const double v = valueAt(d.bars, i);
        labels[size_t(i)] = d.valueLabels && isValue(v) ? formatNumber(v, d.valueFormat) : QString();
        widestLabel = std::max(widestLabel, p.width(labels[size_t(i)]));
    }

    QRectF plot;
    // Value labels sit beyond the bars' ends: the plot keeps that room on either side.
    const double room = widestLabel > 0 ? widestLabel + gap : 0;
    // As many ticks as their labels have room for; the last tick's label stays in the box.
    double inner = 1;
    // Tries from ten intervals down to two and keeps the first scale whose labels fit. If none
    // does, the values of the last try stay in use, so scale, `plot` and `inner` always belong
    // together.
    for (int intervals = 10; intervals >= 2; --intervals) {
        out.valueScale = niceScale(shown.low, shown.high, intervals);
        const double widest = widestTick(p, out.valueScale, false);
        // The first tick's label may reach left under the category labels, not out of the box.
        const double plotLeft = area.left() + std::max(labelWidth, widest / 2);
        plot = QRectF(plotLeft, area.top(), area.right() - plotLeft, area.height() - lh - gap);
        // `inner` is the width the scale spans, less the room for value labels on each side that
        // has bars. The right side keeps at least half a tick label. The floor of 1 mm keeps the
        // width positive in a tiny box.
        inner = std::max(1.0, plot.width() - (shown.low < 0 ? room : 0)
                                  - std::max(shown.high > 0 ? room : 0.0, widest / 2));
        // Distance between ticks: 120 mm over 0 to 500 in steps of 100 is 24 mm, enough for labels
        // up to 22 mm wide.
        const double spacing = inner / ((out.valueScale.maximum - out.valueScale.minimum) / out.valueScale.step);
        if (widest + 2 * gap <= spacing)
            break;
    }
    // With losses the scale starts further in, leaving their value labels space between the plot's
    // edge and the longest bar.
    const double left = plot.left() + (shown.low < 0 ? room : 0);
    auto xOf = [&](double v) { return left + out.valueScale.fraction(v) * inner; };
    out.plot = plot;

    for (double t : out.valueScale.ticks()) {
        const double x = xOf(t);
        p.line({x, plot.top()}, {x, plot.bottom()}, 0.25, gridGrey);
        const QString label = tickLabel(out.valueScale, t, false);
        const double w = p.width(label);
        p.text(label, QRectF(x - w / 2, plot.bottom() + gap / 2, w, lh), Qt::AlignHCenter | Qt::AlignTop);
    }
    p.line(plot.bottomLeft(), plot.bottomRight(), 0.5, black);
    if (n == 0)
        return;

    const double row = plot.height() / n;
    // Rows lower than a text line label every k-th category: 1.5 mm rows with 4 mm lines give 3.
    const int every = std::max(1, int(std::ceil(lh / row)));
    const double zero = xOf(0);
    for (int pos = 0; pos < n; ++pos) {
        const int category = order[size_t(pos)];
        const double mid = plot.top() + row * (pos + 0.5);
        if (pos % every == 0)
            p.text(p.elide(d.categories[category], labelWidth - gap),
                   QRectF(area.left(), mid - lh / 2, labelWidth - gap, lh), Qt::AlignRight | Qt::AlignVCenter);
        const double v = valueAt(d.bars, category);
        if (!isValue(v))
            continue;
        const double end = xOf(v);
        // The cap of two text lines keeps a chart with few categories from drawing huge blocks.
        const double thickness = std::min(row * 0.6, lh * 2);
        const QRectF r(std::min(zero, end), mid - thickness / 2, std::abs(end - zero), thickness);
        p.bar(r, v < 0, barGrey);
        out.bars.push_back({category, v, r});
        // In rows lower than a text line the value labels would run into each other, so they are
        // left out.
        if (row >= lh && !labels[size_t(category)].isEmpty()) {
            // Both boxes are as wide as the widest label. The alignment pushes the text against
            // the bar's end.
            const QRectF at = v < 0 ? QRectF(r.left() - gap / 2 - room, mid - lh / 2, room, lh)
                                    : QRectF(r.right() + gap / 2, mid - lh / 2, room, lh);
            p.text(labels[size_t(category)], at, (v < 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    }
    // Goes on last so that no bar covers the zero axis.
    p.line({zero, plot.top()}, {zero, plot.bottom()}, 0.75, black);
}

}  // namespace

std::vector<double> TickScale::ticks() const
{
    // A step that is zero, negative or NaN yields no ticks; the negated test is what catches NaN.
    std::vector<double> out;
    if (!(step > 0))
        return out;
    // Rounded, because the division may come out just under a whole number and truncation would
    // lose the last tick.
    const int count = int(std::llround((maximum - minimum) / step));
    for (int i = 0; i <= count; ++i) {
        // Multiplying from the minimum keeps the rounding error from adding up along the axis.
        const double t = minimum + i * step;
        // A tick that misses zero by rounding becomes exactly 0, so its label cannot show a stray
        // minus sign.
        out.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    }
    return out;
}

int TickScale::decimals() const
{
    if (!(step > 0))
        return 0;
    // Finds the first power of ten that makes the step whole: 0.25 gives 2.5, then 25, hence two
    // decimals. The tolerance absorbs binary rounding.
    for (int d = 0; d < 10; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return d;
    }
    return 10;
}

double TickScale::fraction(double value) const
{
    // Not clamped: a value outside the scale lands outside 0 to 1. An empty scale gives 0 instead
    // of dividing by zero.
    return maximum > minimum ? (value - minimum) / (maximum - minimum) : 0.0;
}

TickScale niceScale(double low, double high, int maxIntervals)
{
    if (!isValue(low) || !isValue(high))
        low = high = 0;
    if (low > high)
        std::swap(low, high);
    // The width is judged relative to the size of the value, so near-equal large numbers count as
    // one.
    if (high - low <= std::abs(high) * 1e-12) {
        // One value: a range from zero to it (or one unit around zero).
        const double v = high;
        // A single 5 gives 0 to 5, a single -3 gives -3 to 0, and 0 gives 0 to 1. The logarithm
        // below needs a positive width.
        low = std::min(0.0, v);
        high = std::max(0.0, v);
        if (high == low)
            high = 1;
    }
    maxIntervals = std::max(1, maxIntervals);
    // For 0 to 55 in at most 6 intervals, `rough` is 9.17 and the magnitude 1. A step of 5 would
    // need 11 intervals, so 10 is taken and the scale runs from 0 to 60.
    const double rough = (high - low) / maxIntervals;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    static constexpr double multiples[] = {1, 2, 2.5, 5, 10};
    for (double m : multiples) {
        const double step = m * magnitude;
        // The small tolerance keeps a bound that already lies on a tick from moving out a whole
        // step: 0.3 / 0.1 computes to just under 3 and would otherwise round down to 2.
        const double first = std::floor(low / step + 1e-9) * step;
        const double last = std::ceil(high / step - 1e-9) * step;
        if (std::llround((last - first) / step) <= maxIntervals)
            return TickScale{first, last, step};
    }
    // Reached when rounding both ends outwards costs an extra step every time. From -1 to 9 in one
    // interval, each multiple needs two, so the result is -200 to 200 in steps of 200, above the
    // limit asked for.
    const double step = 20 * magnitude;
    return TickScale{std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

ChartDrawing drawChart(const ChartData& data, const QRectF& box, const Font& font, TextMetrics& metrics,
                       const FontIndex& fontIndex)
{
    ChartDrawing out;
    // The painter writes into `out`, so the heading's commands come first in the list and the
    // plot's follow.
    Painter p(out, font, metrics, fontIndex);
    const QRectF area = drawHeading(p, data, box);
    if (data.kind == ChartKind::HorizontalBars)
        drawRows(p, data, area, out);
    else
        drawColumns(p, data, area, out);
    return out;
}

}  // namespace report
