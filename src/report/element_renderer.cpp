/*
 * Turns a band's elements into drawing commands in millimetres and works out how tall the band
 * becomes. renderWhole() hands the elements to layout(), which fixes each top and calls render();
 * a region calls layout() again for its children, so the two recurse. Commands refer to fonts and
 * images by index into the shared Document, through caches that startPass() empties. Chart bars
 * gather in m_bars on the side, so takeBarHits() has to run after the layout of their band.
 */
#include "report/element_renderer.h"

#include "report/chart.h"
#include "report/format.h"
#include "report/layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace report {

namespace {
constexpr double eps = 0.001;
constexpr double pointInMm = 25.4 / 72.0;
}  // namespace

ElementRenderer::ElementRenderer(const Report& report, Document& resources) : m_report(report), m_doc(resources) {}

// The caches hold positions in the document's tables, so they must be emptied whenever those
// tables start afresh; a stale index would pick another font or image.
void ElementRenderer::startPass()
{
    m_images.clear();
    m_fonts.clear();
}

BandInstance ElementRenderer::renderWhole(const Band& band)
{
    std::vector<Element*> elements;
    for (const auto& e : band.elements())
        if (e->kind() != Element::Kind::SubReport)
            elements.push_back(e.get());
    BandInstance inst;
    const double bottom = layout(elements, 0, 0, 0, inst.commands, band.body());
    // A stretching band grows but does not shrink: designed 10 mm high, it becomes 14 with content
    // ending at 14 and stays 10 with content ending at 6.
    inst.height = band.stretch ? std::max(band.height, bottom) : band.height;
    inst.bars = takeBarHits(band);
    return inst;
}

// Stamps the gathered bars with their band, which render() does not know, and leaves m_bars empty
// so that the next band does not inherit them.
std::vector<Hit> ElementRenderer::takeBarHits(const Band& band)
{
    std::vector<Hit> bars = std::move(m_bars);
    m_bars.clear();
    for (Hit& h : bars) {
        h.band = band.name;
        h.kind = qint32(band.kind());
    }
    return bars;
}

// Goes in list order, except that an element shifted by another has that one laid out first, which
// also puts its commands earlier in `out`. ox and oy serve drawing only: the returned bottom stays
// relative to the segment, and is 0 for an empty list.
double ElementRenderer::layout(const std::vector<Element*>& elements, double base, double ox, double oy,
                                 std::vector<Command>& out, const Body& body)
{
    // Actual top and bottom of each element laid out so far (relative to the segment).
    std::unordered_map<const Element*, std::pair<double, double>> placed;
    double bottom = 0;
    std::function<void(Element*)> lay = [&](Element* e) {
        if (placed.count(e))
            return;
        // If A shifts by B and B by A, the inner call finds A here, with no height at its designed
        // top, and returns, which ends the recursion.
        placed[e] = {e->box.top() - base, e->box.top() - base};  // guards a shift loop
        double top = e->box.top() - base;
        // A reference outside this list, such as one in another region, is ignored, as is a
        // subreport: the element keeps its designed top.
        if (Element* ref = e->shiftRelativeTo;
            ref && ref->kind() != Element::Kind::SubReport
            && std::find(elements.begin(), elements.end(), ref) != elements.end()) {
            lay(ref);
            // Keeps the designed gap: when a reference designed from 5 to 10 grows to end at 18,
            // an element designed at 12 moves to 18 + 2 = 20.
            top = placed[ref].second + (e->box.top() - ref->box.bottom());
        }
        const double h = e->visible ? render(*e, ox + e->box.left(), oy + top, out, body) : 0;
        placed[e] = {top, top + h};
        bottom = std::max(bottom, top + h);
    };
    for (Element* e : elements)
        lay(e);
    return bottom;
}

// Appends one element's commands and returns the height it took, which layout() needs for shifts
// and stretching. Only texts and regions can return more than their designed height.
double ElementRenderer::render(Element& e, double left, double top, std::vector<Command>& out, const Body& body)
{
    switch (e.kind()) {
    case Element::Kind::Label: {
        auto& l = static_cast<Label&>(e);
        return renderText(l, l.caption, left, top, out);
    }
    case Element::Kind::DBText: {
        auto& t = static_cast<DBText&>(e);
        return renderText(t, dataText(t.pipeline, t.field, t.lookup, t.displayFormat, body), left, top, out);
    }
    case Element::Kind::DBCalc: {
        auto& c = static_cast<DBCalc&>(e);
        return renderText(c, formatValue(c.result(), c.displayFormat), left, top, out);
    }
    case Element::Kind::Variable: {
        auto& v = static_cast<Variable&>(e);
        return renderText(v, formatValue(v.value(), v.displayFormat), left, top, out);
    }
    case Element::Kind::Memo: {
        auto& m = static_cast<Memo&>(e);
        const QString text = m.field.isEmpty() ? m.text : dataText(m.pipeline, m.field, m.lookup, QString(), body);
        return renderText(m, text, left, top, out);
    }
    case Element::Kind::SystemVariable: {
        auto& s = static_cast<SystemVariable&>(e);
        const QDateTime now = m_report.printDateTime();
        switch (s.what) {
        case SystemKind::PrintDateTime:
            return renderText(s, formatDateTime(now, s.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : s.displayFormat), left, top, out);
        case SystemKind::PrintDate:
            return renderText(s, formatDateTime(now, s.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy") : s.displayFormat), left, top, out);
        case SystemKind::PrintTime:
            return renderText(s, formatDateTime(now, s.displayFormat.isEmpty() ? QStringLiteral("hh:nn:ss") : s.displayFormat), left, top, out);
        case SystemKind::PageNumber:
            // The number is not known here, so the template goes out marked pending, and
            // renderText() neither auto-sizes nor shrinks it.
            return renderText(s, QStringLiteral("%1"), left, top, out, true);
        case SystemKind::PageCount:
            return renderText(s, QStringLiteral("%2"), left, top, out, true);
        case SystemKind::PageNOfM:
            return renderText(s, s.pattern, left, top, out, true);
        }
        return e.box.height();
    }
    case Element::Kind::Image: {
        auto& img = static_cast<Image&>(e);
        if (img.picture.isNull())
            return e.box.height();
        QRectF r(left, top, e.box.width(), e.box.height());
        if (img.keepAspect && img.picture.width() > 0 && img.picture.height() > 0) {
            // Fits the picture inside the box and centres it: 200 x 100 pixels in a box of 30 x 30
            // mm become 30 x 15 mm, starting 7.5 mm below the top.
            const QSizeF fitted = QSizeF(img.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            r = QRectF(r.x() + (r.width() - fitted.width()) / 2, r.y() + (r.height() - fitted.height()) / 2,
                       fitted.width(), fitted.height());
        }
        Command c;
        c.kind = Command::Kind::Image;
        c.style = imageIndex(img.picture);
        c.setRect(r);
        out.push_back(std::move(c));
        return e.box.height();
    }
    case Element::Kind::Line: {
        auto& l = static_cast<Line&>(e);
        // A pen is centred on its line, so without this offset half the stroke would fall outside
        // the box; a 2 pt line moves by about 0.35 mm.
        const double half = l.weight * pointInMm / 2;
        Command c;
        c.kind = Command::Kind::Line;
        c.weight = float(l.weight);
        c.color = l.color;
        if (l.vertical)
            c.setRect(QRectF(left + half, top, 0, e.box.height()));
        else
            c.setRect(QRectF(left, top + half, e.box.width(), 0));
        out.push_back(std::move(c));
        return e.box.height();
    }
    case Element::Kind::Shape: {
        auto& s = static_cast<Shape&>(e);
        Command c;
        c.kind = Command::Kind::Rect;
        c.fill = s.fill;
        c.color = s.penColor;
        c.weight = float(s.penWidth);
        c.setRect(QRectF(left, top, e.box.width(), e.box.height()));
        out.push_back(std::move(c));
        return e.box.height();
    }
    case Element::Kind::CheckBox: {
        auto& cb = static_cast<CheckBox&>(e);
        const double side = std::min(e.box.width(), e.box.height());
        Command c;
        c.kind = Command::Kind::CheckBox;
        c.checked = cb.checked;
        c.color = cb.color;
        c.setRect(QRectF(left, top, side, side));
        out.push_back(std::move(c));
        return e.box.height();
    }
    case Element::Kind::Region: {
        auto& r = static_cast<Region&>(e);
        // The frame's height is known only after the children are laid out, yet it must lie
        // beneath them, so its place is remembered and the frame inserted there afterwards.
        const size_t backgroundAt = out.size();
        std::vector<Element*> children;
        for (const auto& child : r.elements())
            if (child->kind() != Element::Kind::SubReport)
                children.push_back(child.get());
        const double h = std::max(e.box.height(), layout(children, 0, left, top, out, body));
        if (qAlpha(r.fill) > 0 || r.penWidth > 0) {
            Command c;
            c.kind = Command::Kind::Rect;
            c.fill = r.fill;
            c.weight = float(r.penWidth);
            c.setRect(QRectF(left, top, e.box.width(), h));
            out.insert(out.begin() + long(backgroundAt), std::move(c));
        }
        return h;
    }
    case Element::Kind::Chart: {
        auto& chart = static_cast<Chart&>(e);
        ChartDrawing drawn = drawChart(chart.data, QRectF(left, top, e.box.width(), e.box.height()), chart.font,
                                       m_metrics, [this](const Font& f) { return fontIndex(f); });
        out.insert(out.end(), std::make_move_iterator(drawn.commands.begin()),
                   std::make_move_iterator(drawn.commands.end()));
        if (m_report.recordHits)
            for (const ChartBar& bar : drawn.bars) {
                Hit& h = m_bars.emplace_back();
                h.chart = chart.name;
                const QString key = chart.data.keys.value(bar.category);
                h.category = key.isEmpty() ? chart.data.categories.value(bar.category) : key;
                h.x = float(bar.rect.x());
                h.y = float(bar.rect.y());
                h.w = float(bar.rect.width());
                h.h = float(bar.rect.height());
            }
        return e.box.height();
    }
    case Element::Kind::SubReport:
        return e.box.height();  // flows through emitBand
    }
    return e.box.height();
}

QString ElementRenderer::dataText(Pipeline* pipeline, const QString& field, FieldLookup& lookup, const QString& format,
                                  const Body& body)
{
    Pipeline* p = pipeline ? pipeline : body.pipeline();
    if (!p || field.isEmpty())
        return QString();
    RowSource& src = p->source();
    // A record number of 0 or less means there is no current row, so the field is not read and the
    // text stays empty.
    if (src.recNo() <= 0)
        return QString();
    return format.isEmpty() ? lookup.displayText(src, field) : lookup.formatted(src, field, format);
}

double ElementRenderer::renderText(TextElement& e, const QString& text, double left, double top,
                             std::vector<Command>& out, bool pending)
{
    int font = fontIndex(e.font);
    const Qt::Alignment horizontal = e.alignment & Qt::AlignHorizontal_Mask;
    Qt::Alignment vertical = e.alignment & Qt::AlignVertical_Mask;
    if (!vertical)
        vertical = Qt::AlignTop;
    QRectF box(left, top, e.box.width(), e.box.height());
    const size_t backgroundAt = out.size();
    double height = box.height();

    auto textCommand = [&](const QString& line, const QRectF& r, Qt::Alignment v) {
        Command c;
        c.kind = Command::Kind::Text;
        c.style = font;
        c.align = quint16(horizontal | v);
        c.color = e.font.color;
        c.text = line;
        c.pending = pending ? Command::Pending::PageNumber : Command::Pending::None;
        c.setRect(r);
        out.push_back(std::move(c));
    };

    // A line break leads here even without word wrap, and this path neither auto-sizes nor
    // shrinks. Each line becomes its own command, set from the top whatever the vertical
    // alignment.
    if (e.wordWrap || e.stretch || text.contains(u'\n')) {
        const double lh = m_metrics.lineHeight(e.font);
        const QStringList lines = m_metrics.wrap(e.font, text, box.width());
        int n = int(lines.size());
        // Keeps the whole lines that fit, but at least one: a 10 mm box with 4 mm lines holds 2.
        // std::clamp needs n to be 1 or more, so wrap() must return a line even for empty text.
        if (!e.stretch)
            n = std::clamp(int(std::floor((box.height() + eps) / lh)), 1, n);
        // Empty lines add no command but still take up their height, since the position follows
        // from i.
        for (int i = 0; i < n; ++i)
            if (!lines[i].isEmpty())
                textCommand(lines[i], QRectF(box.x(), box.y() + i * lh, box.width(), lh), Qt::AlignTop);
        if (e.stretch)
            height = std::max(box.height(), n * lh);
    } else {
        // The edge or centre the text is aligned to stays put: a right-aligned box from 10 to 50
        // with text 25 wide ends up from 25 to 50. A pending template is not as wide as its final
        // text, so it is left alone.
        if (e.autoSize && !pending) {
            const double w = m_metrics.width(e.font, text);
            if (horizontal & Qt::AlignRight)
                box.setLeft(box.right() - w);
            else if (horizontal & Qt::AlignHCenter)
                box = QRectF(box.center().x() - w / 2, box.y(), w, box.height());
            else
                box.setWidth(w);
        }
        // Only a text wider than its box shrinks: most plainly fit, told from their
        // characters; the rest are measured (widths cached per font and text).
        if (e.shrinkToFit && !pending && !text.isEmpty() && !m_metrics.surelyFits(e.font, text, box.width())) {
            const double w = m_metrics.width(e.font, text);
            if (w > box.width() && w > 0) {
                Font smaller = e.font;
                // Rounds down to a tenth of a point so that rounding does not undo the fit: 10 pt
                // text 47 mm wide in a 40 mm box gets 8.5 pt. At 60 % shrinking stops, and longer
                // text still overruns.
                smaller.size = std::max(e.font.size * 0.6, std::floor(e.font.size * box.width() / w * 10) / 10);
                font = fontIndex(smaller);
            }
        }
        if (!text.isEmpty())
            textCommand(text, box, vertical);
    }
    // Goes in ahead of the text so that it lies beneath, and comes this late because auto-sizing
    // may have changed the box and stretching the height.
    if (qAlpha(e.background) > 0) {
        Command c;
        c.kind = Command::Kind::Rect;
        c.fill = e.background;
        c.setRect(QRectF(box.x(), box.y(), box.width(), height));
        out.insert(out.begin() + long(backgroundAt), std::move(c));
    }
    return height;
}

// Spares each text the scan of the whole table in Document::fontIndex(). Colour is part of a
// font's identity, so one face in two colours takes two entries.
int ElementRenderer::fontIndex(const Font& font)
{
    auto it = m_fonts.constFind(font);
    if (it != m_fonts.constEnd())
        return *it;
    const int index = m_doc.fontIndex(font);
    m_fonts.insert(font, index);
    return index;
}

// Copies of a QImage that still share their pixels have the same cacheKey(), so a repeated logo is
// stored once; equal pictures loaded separately have different keys and take an entry each.
int ElementRenderer::imageIndex(const QImage& image)
{
    const qint64 key = image.cacheKey();
    auto it = m_images.find(key);
    if (it != m_images.end())
        return it.value();
    m_doc.images.push_back(image);
    const int index = int(m_doc.images.size()) - 1;
    m_images.insert(key, index);
    return index;
}

}  // namespace report
