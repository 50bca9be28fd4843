// Charts drawn with the engine's commands: tick steps, bars and points where their values
// put them, labels apart from each other at A4, and the PDF read back with poppler.
#include "layout_fixture.h"

#include "report/chart.h"
#include "report/devices.h"
#include "report/text_metrics.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "program_output.h"

using namespace report;
using testsupport::programOutput;

namespace {

// An A4 landscape page inside its margins, half its height: the charts page's box.
const QRectF a4Half(6.35, 20, 284.3, 88);

class Charts : public reporttest::ReportTest {
protected:
    TextMetrics metrics;
    // Serves only as the font table. Drawing registers its fonts here, and the style number of a
    // text command is an index into this table.
    Document fonts;
    Font font{QStringLiteral("Arial"), 6};

    // The callback turns each font the chart uses into an index in the fixture's table, which is
    // what lets inked find the same font again for measuring.
    ChartDrawing draw(const ChartData& d, const QRectF& box = a4Half)
    {
        return drawChart(d, box, font, metrics, [this](const Font& f) { return fonts.fontIndex(f); });
    }

    // Where a text command's ink lies: its width measured, placed by its alignment.
    QRectF inked(const Command& c)
    {
        const Font& f = fonts.fonts[size_t(c.style)];
        const double w = metrics.width(f, c.text);
        const double h = metrics.lineHeight(f);
        // Without an alignment flag the ink starts at the box's left and top. For a box at x = 10
        // that is 30 wide and a text 12 wide, right alignment gives 10 + 30 - 12 = 28 and centring
        // gives 10 + 18 / 2 = 19. The vertical placement works the same way with the line height.
        double x = c.x;
        if (c.align & Qt::AlignRight)
            x = c.x + c.w - w;
        else if (c.align & Qt::AlignHCenter)
            x = c.x + (c.w - w) / 2;
        double y = c.y;
        if (c.align & Qt::AlignVCenter)
            y = c.y + (c.h - h) / 2;
        else if (c.align & Qt::AlignBottom)
            y = c.y + c.h - h;
        return QRectF(x, y, w, h);
    }

    // The pointers lead into the drawing's own command list, so the drawing must outlive the
    // result. The order of drawing is kept.
    static std::vector<const Command*> ofKind(const ChartDrawing& d, Command::Kind kind)
    {
        std::vector<const Command*> out;
        for (const Command& c : d.commands)
            if (c.kind == kind)
                out.push_back(&c);
        return out;
    }

    // Finds the first rectangle whose position and size all agree within 0.001, which absorbs
    // rounding between a bar and its command. The result is null when there is none, so callers
    // that cannot be sure assert on it first.
    static const Command* rectAt(const ChartDrawing& d, const QRectF& r)
    {
        for (const Command* c : ofKind(d, Command::Kind::Rect))
            if (std::abs(c->x - r.x()) < 1e-3 && std::abs(c->y - r.y()) < 1e-3 && std::abs(c->w - r.width()) < 1e-3
                && std::abs(c->h - r.height()) < 1e-3)
                return c;
        return nullptr;
    }

    // Looks the bar up by category because sorting changes the positions in the list. A missing
    // bar throws, as a reference cannot be null, and gtest reports the exception as a failure.
    static const ChartBar& barOf(const ChartDrawing& d, int category)
    {
        for (const ChartBar& b : d.bars)
            if (b.category == category)
                return b;
        throw std::runtime_error("no bar for the category");
    }

    // Height in mm a value of the value axis stands for.
    static double mmPerUnit(const ChartDrawing& d)
    {
        // Holds for charts whose value axis is vertical. A scale from -100 to 300 on a plot 80 mm
        // high gives 80 / 400 = 0.2 mm per unit.
        return d.plot.height() / (d.valueScale.maximum - d.valueScale.minimum);
    }
};

TEST(ChartTicks, StepsAreOneTwoTwoAndAHalfOrFiveTimesAPowerOfTen)
{
    // The step is the smallest allowed one that keeps within the intervals. For 0 to 97 in 5, 97 /
    // 5 = 19.4 leads to 20 and a maximum of 100. For -350 to 1250 in 8, a step of 200 would need
    // -400 to 1400, which is 9 intervals, so 250 is taken with -500 to 1250, which is 7.
    struct Case {
        const char* name;
        double low, high;
        int intervals;
        // Two different bounds are not stretched to zero, as -80 to -20 shows, but a single value
        // is: 5 gives 0 to 6 and -3 gives -3 to 0. Equal bounds at zero still get a usable axis
        // from 0 to 1, and reversed bounds are put in order.
        double minimum, maximum, step;
        // The digits needed to write the step exactly: none for 20, one for 0.1, two for 0.25.
        int decimals;
    } cases[] = {
        {"percent", 0, 97, 5, 0, 100, 20, 0},
        {"millions", 0, 1234567, 8, 0, 1400000, 200000, 0},
        {"losses and gains", -350, 1250, 8, -500, 1250, 250, 0},
        {"fractions", 0, 0.37, 5, 0, 0.4, 0.1, 1},
        {"quarters", 0, 0.9, 4, 0, 1, 0.25, 2},
        {"only losses", -80, -20, 6, -80, -20, 10, 0},
        {"nothing to show", 0, 0, 5, 0, 1, 0.2, 1},
        {"one value", 5, 5, 4, 0, 6, 2, 0},
        {"one negative value", -3, -3, 3, -3, 0, 1, 0},
        {"reversed bounds", 100, 0, 4, 0, 100, 25, 0},
        {"tight", 0, 10, 10, 0, 10, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TickScale s = niceScale(c.low, c.high, c.intervals);
        EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximum);
        EXPECT_DOUBLE_EQ(s.step, c.step);
        EXPECT_EQ(s.decimals(), c.decimals);
        // The requested number is an upper limit, not a target: 0 to 0.4 in steps of 0.1 uses 4 of
        // 5. The quotient is rounded because a division such as 0.4 / 0.1 need not come out as a
        // whole number in floating point.
        EXPECT_LE(std::llround((s.maximum - s.minimum) / s.step), c.intervals);
        const std::vector<double> ticks = s.ticks();
        ASSERT_FALSE(ticks.empty());
        EXPECT_DOUBLE_EQ(ticks.front(), c.minimum);
        // The last tick may carry rounding from multiples of a step such as 0.1, so it is compared
        // with a small tolerance.
        EXPECT_NEAR(ticks.back(), c.maximum, 1e-9);
    }
}

TEST_F(Charts, BarsStandOnTheZeroAxisWithHeightsInProportionAndLossesBelowIt)
{
    ChartData d;
    d.title = QStringLiteral("Margem por linha");
    d.categories = {"Bovinos", "Suínos", "Aves", "Embutidos"};
    // One value for each situation: a gain, a loss, a zero and the largest bar, which sets the top
    // of the axis.
    d.bars = {QStringLiteral("Margem"), {100, -50, 0, 250}};
    const ChartDrawing drawn = draw(d);

    ASSERT_EQ(drawn.bars.size(), 4u);
    // Page coordinates grow downwards while the fraction is counted from the bottom of the plot,
    // hence the subtraction. With a scale from -100 to 300, zero lies at fraction 0.25, a quarter
    // of the height above the bottom.
    const double zero = drawn.plot.bottom() - drawn.valueScale.fraction(0) * drawn.plot.height();
    const double unit = mmPerUnit(drawn);
    for (const ChartBar& b : drawn.bars) {
        SCOPED_TRACE(d.categories[b.category].toStdString());
        EXPECT_DOUBLE_EQ(b.value, d.bars.values[size_t(b.category)]);
        EXPECT_NEAR(b.rect.height(), std::abs(b.value) * unit, 1e-6);
        // Zero is treated as a gain. Its bar has no height but still stands on the axis, and it
        // must have its rectangle command like the others.
        if (b.value >= 0)
            EXPECT_NEAR(b.rect.bottom(), zero, 1e-6) << "a gain rises from the zero axis";
        else
            EXPECT_NEAR(b.rect.top(), zero, 1e-6) << "a loss hangs below the zero axis";
        const Command* drawnRect = rectAt(drawn, b.rect);
        ASSERT_NE(drawnRect, nullptr) << "each bar is a rectangle command";
        EXPECT_EQ(qRed(drawnRect->fill), qGreen(drawnRect->fill)) << "greys print the same in greyscale";
        EXPECT_EQ(qGreen(drawnRect->fill), qBlue(drawnRect->fill));
    }
    // The loss reads as one without colour: white, framed and hatched, unlike the gains.
    const ChartBar& loss = barOf(drawn, 1);
    const Command* lossRect = rectAt(drawn, loss.rect);
    EXPECT_EQ(lossRect->fill, qRgb(255, 255, 255));
    EXPECT_GT(lossRect->weight, 0);
    EXPECT_NE(rectAt(drawn, barOf(drawn, 0).rect)->fill, lossRect->fill);
    // Hatching is counted as slanted lines inside the loss bar: a line with no width or no height
    // belongs to a frame, an axis or the grid. A slanted line may run in a negative direction, so
    // its box is normalized before the containment test.
    int hatches = 0;
    for (const Command* l : ofKind(drawn, Command::Kind::Line))
        if (loss.rect.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(QRectF(l->x, l->y, l->w, l->h).normalized())
            && l->w != 0 && l->h != 0)
            ++hatches;
    EXPECT_GE(hatches, 3);
    // Bars in the categories' order, left to right; the value axis reaches the largest.
    EXPECT_LT(barOf(drawn, 0).rect.left(), barOf(drawn, 1).rect.left());
    EXPECT_LT(barOf(drawn, 2).rect.left(), barOf(drawn, 3).rect.left());
    EXPECT_GE(drawn.valueScale.maximum, 250);
    EXPECT_LE(drawn.valueScale.minimum, -50);
    // Values and the axis in the report's locale.
    const QStringList texts = [&] {
        QStringList t;
        for (const Command* c : ofKind(drawn, Command::Kind::Text))
            t << c->text;
        return t;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("-50,00"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("250,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Margem por linha")));
}

TEST_F(Charts, SortedBarsRunFromTheLargestAndThousandsUseBrazilianSeparators)
{
    ChartData d;
    d.categories = {"A", "B", "C"};
    // Sorting goes by signed value, not by size, so the order is C, A, B with the loss last. Each
    // bar keeps the index its category had before sorting, which is why the checks ask for 2, 0
    // and 1.
    d.bars.values = {1500000, -250000, 3250000};
    d.sortDescending = true;
    // The part after the semicolon formats negative values. The comma asks for grouping and no
    // decimals are requested, so 3250000 is written as 3.250.000 in the report's locale.
    d.valueFormat = QStringLiteral("#,0;-#,0");
    const ChartDrawing drawn = draw(d);
    EXPECT_LT(barOf(drawn, 2).rect.left(), barOf(drawn, 0).rect.left());
    EXPECT_LT(barOf(drawn, 0).rect.left(), barOf(drawn, 1).rect.left());
    QStringList texts;
    for (const Command* c : ofKind(drawn, Command::Kind::Text))
        texts << c->text;
    EXPECT_TRUE(texts.contains(QStringLiteral("3.250.000"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("-250.000")));
    // Either label will do, because the test does not fix which step the value axis chooses.
    EXPECT_TRUE(texts.contains(QStringLiteral("1.000.000")) || texts.contains(QStringLiteral("2.000.000")));
}

TEST_F(Charts, HorizontalBarsRunRightOfZeroAndLossesLeftOfIt)
{
    ChartData d;
    d.kind = ChartKind::HorizontalBars;
    d.categories = {"Bovinos", "Suínos", "Aves"};
    d.bars.values = {400, -100, 200};
    const ChartDrawing drawn = draw(d);
    ASSERT_EQ(drawn.bars.size(), 3u);
    // The value axis runs along the width here, so mmPerUnit does not apply. The scale is taken
    // from the first bar, which is the one worth 400 because this chart is not sorted.
    const double unit = drawn.bars[0].rect.width() / 400;
    const ChartBar& loss = barOf(drawn, 1);
    const ChartBar& gain = barOf(drawn, 2);
    EXPECT_NEAR(loss.rect.width(), 100 * unit, 1e-6);
    EXPECT_NEAR(gain.rect.width(), 200 * unit, 1e-6);
    EXPECT_NEAR(loss.rect.right(), gain.rect.left(), 1e-6) << "both start at the zero axis";
    EXPECT_LT(barOf(drawn, 0).rect.top(), loss.rect.top()) << "categories run down in their order";
    EXPECT_LT(loss.rect.top(), gain.rect.top());
}

TEST_F(Charts, ParetoSortsBarsAndItsCumulativeLineReachesTheWhole)
{
    ChartData d;
    d.kind = ChartKind::Pareto;
    d.categories = {"Cliente C", "Cliente A", "Cliente B"};
    // The bars come out as 50, 40, 10 although sortDescending is not set, since a Pareto chart
    // sorts by itself.
    d.bars.values = {10, 50, 40};
    d.cumulativeName = QStringLiteral("Acumulado");
    struct Case {
        const char* name;
        // NAN stands for the sum of the bars: 50, 90 and 100 out of 100. With a whole of 200 the
        // same running sums are 25, 45 and 50 percent.
        double whole;
        std::vector<double> cumulative;
    } cases[] = {
        {"the bars are the whole", NAN, {50, 90, 100}},
        {"the bars are part of a larger whole", 200, {25, 45, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.paretoTotal = c.whole;
        const ChartDrawing drawn = draw(d);
        ASSERT_EQ(drawn.bars.size(), 3u);
        EXPECT_EQ(drawn.bars[0].category, 1);
        EXPECT_EQ(drawn.bars[1].category, 2);
        EXPECT_EQ(drawn.bars[2].category, 0);
        EXPECT_DOUBLE_EQ(drawn.percentScale.minimum, 0);
        // The percent axis runs to 100 even when the line ends at 50, so the part missing from the
        // whole remains visible.
        EXPECT_DOUBLE_EQ(drawn.percentScale.maximum, 100);
        ASSERT_EQ(drawn.points.size(), 3u);
        // Points and bars share the sorted order, so point i belongs to bar i, and its value is
        // the running share up to that bar.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(drawn.points[i].value, c.cumulative[i], 1e-9);
            EXPECT_NEAR(drawn.points[i].at.y(), drawn.plot.bottom() - c.cumulative[i] / 100 * drawn.plot.height(), 1e-6);
            EXPECT_NEAR(drawn.points[i].at.x(), drawn.bars[i].rect.center().x(), 1e-6) << "over its bar";
        }
        // The 80 % marker: dashes along the plot's width at 80 % of the percent axis.
        const double y80 = drawn.plot.bottom() - 0.8 * drawn.plot.height();
        // Only level strokes shorter than 2 mm are counted, so a grid line drawn across the whole
        // plot at the same height is not mistaken for the marker.
        int dashes = 0;
        for (const Command* l : ofKind(drawn, Command::Kind::Line))
            if (std::abs(l->y - y80) < 1e-4 && l->h == 0 && l->w > 0 && l->w < 2)
                ++dashes;
        EXPECT_GT(dashes, 20);
    }
}

TEST_F(Charts, ASecondLineFollowsThePercentAxisOnTheRight)
{
    ChartData d;
    d.kind = ChartKind::Lines;
    d.categories = {"jan/26", "fev/26", "mar/26"};
    // The flag at the end of each series puts it on the percent axis. The NAN marks a month
    // without a value, not a zero.
    d.lines = {{QStringLiteral("Venda líquida"), {120000, 95000, NAN}, false},
               {QStringLiteral("Margem %"), {12.5, -4, 30}, true}};
    const ChartDrawing drawn = draw(d);
    EXPECT_LE(drawn.percentScale.minimum, -4);
    EXPECT_GE(drawn.percentScale.maximum, 30);
    int sales = 0;
    for (const ChartPoint& p : drawn.points) {
        // Each point must be measured on the scale of its own series. The first series has values
        // in the hundred thousands and the second has values up to 30, so a mix-up would put the
        // points far off.
        const TickScale& s = p.series == 1 ? drawn.percentScale : drawn.valueScale;
        EXPECT_NEAR(p.at.y(), drawn.plot.bottom() - s.fraction(p.value) * drawn.plot.height(), 1e-6);
        EXPECT_DOUBLE_EQ(p.value, d.lines[size_t(p.series)].values[size_t(p.category)]);
        sales += p.series == 0;
    }
    // Two sales points and three margin points make the five expected below; the missing month
    // gets no point at all.
    EXPECT_EQ(sales, 2) << "a missing value leaves a gap";
    EXPECT_EQ(drawn.points.size(), 5u);
    QStringList texts;
    for (const Command* c : ofKind(drawn, Command::Kind::Text))
        texts << c->text;
    EXPECT_TRUE(texts.filter(QRegularExpression("^-?\\d+ %$")).size() >= 2) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("100.000"))) << texts.join(" | ").toStdString();
}

TEST_F(Charts, NoTwoLabelsOverlapOnAnA4Page)
{
    // Numbers are padded to two digits, so the pattern '%1/2026' gives '01/2026' for 1.
    auto numbered = [](int n, const QString& pattern) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << pattern.arg(i, 2, 10, QChar(u'0'));
        return out;
    };
    // Twenty customers share a box 284.3 mm wide, which leaves under 15 mm each, far less than a
    // name of this length takes on one line.
    QStringList customers;
    for (int i = 1; i <= 20; ++i)
        customers << QStringLiteral("%1 - DISTRIBUIDORA DE ALIMENTOS REGIÃO %2 COMÉRCIO LTDA").arg(1000 + i).arg(i);
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("LINHA DE PRODUTOS CONGELADOS NÚMERO %1").arg(i);
    // Gives the same scattered values on every run, so a failure can be repeated. The remainder
    // lies between 0 and 22, which makes the factor run from -6 to 16: the first three are -6, 1
    // and 8. Losses and gains are therefore mixed, and 0.37 adds decimals.
    auto values = [](int n, double scale) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(scale * ((i * 7919) % 23 - 6) + 0.37);
        return v;
    };

    struct Case {
        const char* name;
        ChartData data;
        QRectF box;
    };
    std::vector<Case> cases;
    {
        ChartData d;
        d.kind = ChartKind::Lines;
        d.title = "Dias";
        d.categories = numbered(31, "%1");
        d.lines = {{"Venda líquida", values(31, 1234567.89), false}, {"Margem %", values(31, 3.1), true}};
        cases.push_back({"31 days", d, a4Half});
    }
    {
        ChartData d;
        d.kind = ChartKind::Lines;
        d.categories = numbered(24, "%1/2026");
        d.lines = {{"Venda líquida", values(24, 98765432.1), false}};
        cases.push_back({"24 months", d, a4Half});
    }
    {
        ChartData d;
        d.kind = ChartKind::Pareto;
        d.title = "Maiores clientes";
        d.categories = customers;
        std::vector<double> v = values(20, 50000);
        // Cumulative shares need positive amounts, so losses are turned round and every value is
        // at least 1000: -299999.63 becomes 300999.63.
        for (double& x : v)
            x = std::abs(x) + 1000;
        d.bars = {"Venda líquida", v, false};
        d.cumulativeName = "Acumulado";
        cases.push_back({"20 customers", d, a4Half});
    }
    {
        ChartData d;
        d.kind = ChartKind::VerticalBars;
        d.categories = lines.mid(0, 30);
        d.bars = {"Margem", values(30, 876543.21), false};
        d.lines = {{"Margem %", values(30, 2.5), true}};
        d.sortDescending = true;
        cases.push_back({"30 product lines, vertical", d, a4Half});
    }
    {
        ChartData d;
        d.kind = ChartKind::HorizontalBars;
        d.categories = lines;
        d.bars = {"Margem", values(40, 76543.21), false};
        // Forty rows need more height than the half page offers; 170 mm leaves about 4 mm for
        // each.
        cases.push_back({"40 product lines, horizontal", d, QRectF(6.35, 20, 284.3, 170)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartDrawing drawn = draw(c.data, c.box);
        std::vector<std::pair<QString, QRectF>> inks;
        for (const Command* t : ofKind(drawn, Command::Kind::Text)) {
            const QRectF ink = inked(*t);
            // Measured ink is checked, not the command's box, because a text can be wider than the
            // box it is given.
            EXPECT_TRUE(c.box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(ink)) << t->text.toStdString();
            inks.push_back({t->text, ink});
        }
        // Guards against a chart that avoids overlaps by drawing hardly any labels.
        EXPECT_GT(inks.size(), 10u);
        for (size_t i = 0; i < inks.size(); ++i)
            for (size_t j = i + 1; j < inks.size(); ++j) {
                const QRectF overlap = inks[i].second.intersected(inks[j].second);
                // Two labels collide only if they overlap in both directions. Labels side by side
                // share a height but no width, so one small side is enough to pass; 0.05 mm is
                // allowed for touching edges.
                EXPECT_TRUE(overlap.width() < 0.05 || overlap.height() < 0.05)
                    << inks[i].first.toStdString() << " overlaps " << inks[j].first.toStdString();
            }
    }
}

TEST_F(Charts, AChartElementPrintsAsVectorsThatReadBackFromThePdf)
{
    Report r;
    r.page.orientation = Orientation::Landscape;
    Band& band = r.title(120);
    Chart& chart = band.addChart("chtMargem", {0, 0, 280, 110});
    chart.data.title = QStringLiteral("Margem por linha de produto");
    chart.data.categories = {QStringLiteral("Embutidos"), QStringLiteral("Congelados")};
    chart.data.bars = {QStringLiteral("Margem"), {12345.67, -890.12}};
    const Document doc = r.generate();
    ASSERT_EQ(doc.pageCount(), 1);
    // The chart has to be made of drawing commands and text, so the document must hold no picture
    // of it.
    EXPECT_TRUE(doc.images.empty());
    const QStringList texts = doc.texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("12.345,67"))) << texts.join(" | ").toStdString();

    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    writePdf(doc, pdf);
    // The dash as output name makes pdftotext write to standard output, where the helper picks the
    // text up.
    const QString text = programOutput("pdftotext", {"-layout", pdf, "-"});
    for (const QString& expected : {QStringLiteral("Margem por linha de produto"), QStringLiteral("Embutidos"),
                                    QStringLiteral("Congelados"), QStringLiteral("12.345,67"),
                                    QStringLiteral("-890,12")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    const QString images = programOutput("pdfimages", {"-list", pdf});
    EXPECT_EQ(images.split(u'\n', Qt::SkipEmptyParts).size(), 2) << "a header and a rule, no image:\n"
                                                                 << images.toStdString();
}

// Bars are hits when the report records them: each where its rectangle is drawn on the page
// (the band's place and the margins added), named by the chart and its category's key.
TEST_F(Charts, BarsRecordHitsWhereTheyAreDrawn)
{
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record);
        Report r;
        r.page.orientation = Orientation::Landscape;
        r.recordHits = record;
        // The title band pushes the summary 30 mm down, so a hit recorded relative to its band
        // instead of the page would miss its rectangle.
        r.title(30).addLabel("lblTitulo", {0, 0, 100, 5}, QStringLiteral("Antes do gráfico"));
        Chart& chart = r.summary(100).addChart("chtMargem", {5, 10, 200, 80});
        chart.data.categories = {QStringLiteral("Embutidos"), QStringLiteral("Congelados"), QStringLiteral("Aves")};
        // The middle category has an empty key, so its hit must fall back to the category's name.
        chart.data.keys = {QStringLiteral("10"), QString(), QStringLiteral("30")};
        chart.data.bars = {QStringLiteral("Margem"), {500, -120, 900}};
        // Sorting moves the bars to 900, 500, -120, so the hits must carry the keys along and come
        // out as 30, 10 and then the unnamed key's category.
        chart.data.sortDescending = true;
        const Document doc = r.generate();
        ASSERT_EQ(doc.pageCount(), 1);
        const std::vector<Hit>& hits = doc.pages[0].hits;
        if (!record) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 3u);
        QStringList categories;
        for (const Hit& h : hits) {
            EXPECT_EQ(h.chart, QStringLiteral("chtMargem"));
            EXPECT_TRUE(h.pipeline.isEmpty());
            EXPECT_EQ(BandKind(h.kind), BandKind::Summary);
            categories << h.category;
            // A rectangle of the page's commands is the bar: the hit covers what is drawn.
            bool drawn = false;
            for (const Command& c : doc.pages[0].commands)
                drawn = drawn || (c.kind == Command::Kind::Rect && std::abs(c.x - h.x) < 1e-3 && std::abs(c.y - h.y) < 1e-3
                                  && std::abs(c.w - h.w) < 1e-3 && std::abs(c.h - h.h) < 1e-3);
            EXPECT_TRUE(drawn) << h.category.toStdString();
            EXPECT_GT(h.y, r.page.margins.top() + 30 + 10) << "below the title band and the chart's top";
        }
        // Largest first; a category without a key is named by itself.
        EXPECT_EQ(categories, (QStringList{"30", "10", "Congelados"}));
    }
}

}  // namespace
