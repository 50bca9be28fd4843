// Report generation: from the layout and its pipelines to pages of drawing commands.
//
// Content and placement are separate steps. Walking the data (runBody) renders each band
// into a BandInstance: commands relative to the band's top-left corner and a height, after
// the band's handler ran and its stretching elements were measured. Instances go to the
// current sink: the page writer, or a buffer while a keep-together group or child report
// is open. A closed buffer becomes a Block; the writer moves a block to a new page when it
// does not fit on this one but would fit on an empty one.
//
// The page writer (place*) keeps the cursor y. An instance that does not fit below y starts
// a new page: the page footer closes the old page at its fixed place above the bottom
// margin, the page header opens the new one, then the headers of the groups still open that
// ask to be reprinted. An instance taller than an empty page is cut between its commands
// and continues on the next pages.
//
// Bands holding child reports are cut into segments: the elements above the child report,
// the child report's own bands (flowing through the same writer, indented by its left
// edge), then the elements that shift below it. Groups break when the value of their field
// changes between consecutive rows; footers print while the last row of their group is
// current, inner footers before outer ones. Aggregates add each detail row before the
// detail prints and restart when their reset group starts.
//
// System values that depend on placement are written into commands as templates: %1 takes
// the page number when the command is placed, %2 the page count when the pass ends.
#include "report/layout.h"
#include "report/format.h"
#include "report/text_metrics.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace report {

namespace {

constexpr double eps = 0.001;
constexpr double pointInMm = 25.4 / 72.0;

struct BandInstance {
    double height = 0;
    double x = 0;  // indentation of a child report's bands
    std::vector<Command> commands;
};

struct Item {
    enum class Kind { Band, Block, PushHeader, PopHeader, NewPage };
    Kind kind = Kind::Band;
    BandInstance band;
    std::vector<Item> items;
    bool reprint = false;
};

double blockHeight(const std::vector<Item>& items)
{
    double h = 0;
    for (const Item& item : items) {
        if (item.kind == Item::Kind::Band)
            h += item.band.height;
        else if (item.kind == Item::Kind::Block)
            h += blockHeight(item.items);
    }
    return h;
}

// Elements laid out between the band's top (or a child report's bottom) and the next child.
struct Segment {
    std::vector<Element*> elements;
    double base = 0;
    double end = 0;
    SubReport* sub = nullptr;  // flows after the elements
};

SubReport* anchorOf(const Element* e)
{
    for (const Element* ref = e->shiftRelativeTo; ref; ref = ref->shiftRelativeTo) {
        if (ref->kind() == Element::Kind::SubReport)
            return static_cast<SubReport*>(const_cast<Element*>(ref));
        if (ref == e)
            break;  // a loop: ignore
    }
    return nullptr;
}

int chainDepth(const SubReport* s)
{
    int depth = 0;
    for (const SubReport* a = anchorOf(s); a && depth < 64; a = anchorOf(a))
        ++depth;
    return depth;
}

std::vector<Segment> planBand(const Band& band)
{
    std::vector<SubReport*> subs;
    for (const auto& e : band.elements())
        if (e->kind() == Element::Kind::SubReport)
            subs.push_back(static_cast<SubReport*>(e.get()));
    std::stable_sort(subs.begin(), subs.end(), [](const SubReport* a, const SubReport* b) {
        const int da = chainDepth(a), db = chainDepth(b);
        return da != db ? da < db : a->box.top() < b->box.top();
    });
    std::vector<Segment> segments(subs.size() + 1);
    for (size_t i = 0; i < segments.size(); ++i) {
        Segment& s = segments[i];
        s.base = i == 0 ? 0 : subs[i - 1]->box.bottom();
        s.end = i < subs.size() ? std::max(s.base, subs[i]->box.top()) : std::max(s.base, band.height);
        s.sub = i < subs.size() ? subs[i] : nullptr;
    }
    for (const auto& e : band.elements()) {
        if (e->kind() == Element::Kind::SubReport)
            continue;
        const SubReport* anchor = anchorOf(e.get());
        size_t index = 0;
        for (size_t i = 0; i < subs.size(); ++i)
            if (subs[i] == anchor)
                index = i + 1;
        segments[index].elements.push_back(e.get());
    }
    return segments;
}

}  // namespace

class Generator {
public:
    explicit Generator(Report& report) : m_report(report) {}
    Document run();

private:
    // Placement.
    void put(Item item);
    void place(Item& item);
    void placeBand(BandInstance band);
    void placeBlock(std::vector<Item>& items);
    void ensurePage();
    void startPage();
    void finishPage();
    void newPage();
    void emitOnPage(const BandInstance& band, double y);

    // Content.
    void runBody(Body& body, double x, const ChildReport* child);
    void openGroups(Body& body, size_t from, std::vector<QVariant>& keys, double x, RowSource& src, bool first);
    void closeGroups(Body& body, size_t from, double x);
    void emitBand(Band* band, double x, Group* headerOf);
    void runChild(SubReport& sub, double x);
    BandInstance renderWhole(Band& band);
    const std::vector<DBCalc*>& calcsOf(const Body& body);
    void collectCalcs(const Container& c, std::vector<DBCalc*>& out);

    // Elements.
    double layoutElements(const std::vector<Element*>& elements, double base, double ox, double oy,
                          std::vector<Command>& out, const Body& body);
    double renderElement(Element& e, double left, double top, std::vector<Command>& out, const Body& body);
    double renderText(TextElement& e, const QString& text, double left, double top, std::vector<Command>& out,
                      bool pending = false);
    QString dataText(Pipeline* pipeline, const QString& field, const QString& format, const Body& body);
    int imageIndex(const QImage& image);

    Report& m_report;
    Document m_doc;
    TextMetrics m_metrics;
    std::vector<std::unique_ptr<std::vector<Item>>> m_buffers;
    std::vector<std::optional<BandInstance>> m_reprint;  // one per open group
    std::unordered_map<const Body*, std::vector<DBCalc*>> m_calcs;
    QHash<qint64, int> m_images;
    bool m_pageOpen = false;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
};

// ---- passes ---------------------------------------------------------------------------

Document Generator::run()
{
    struct Reset {
        Report& r;
        ~Reset() { r.m_pass = 0; }
    } reset{m_report};

    m_report.m_printDateTime = QDateTime::currentDateTime();
    const int passes = std::clamp(m_report.passes, 1, 2);
    int previousCount = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        m_report.m_pass = pass;
        m_report.m_pageNumber = 0;
        m_report.m_pageCount = previousCount;
        m_doc = Document{};
        m_doc.paperSize = m_report.page.paperSize();
        m_images.clear();
        m_buffers.clear();
        m_reprint.clear();
        m_pageOpen = false;
        if (m_report.beforePrint)
            m_report.beforePrint();
        runBody(m_report, 0, nullptr);
        ensurePage();
        finishPage();
        previousCount = m_doc.pageCount();
    }
    const QString count = QString::number(m_doc.pageCount());
    for (Page& page : m_doc.pages)
        for (Command& c : page.commands)
            if (c.pending != Command::Pending::None) {
                c.text.replace(QStringLiteral("%2"), count);
                c.pending = Command::Pending::None;
            }
    return std::move(m_doc);
}

// ---- placement ------------------------------------------------------------------------

void Generator::put(Item item)
{
    if (!m_buffers.empty())
        m_buffers.back()->push_back(std::move(item));
    else
        place(item);
}

void Generator::place(Item& item)
{
    switch (item.kind) {
    case Item::Kind::Band:
        placeBand(std::move(item.band));
        break;
    case Item::Kind::Block:
        placeBlock(item.items);
        break;
    case Item::Kind::PushHeader:
        if (item.reprint)
            m_reprint.emplace_back(std::move(item.band));
        else
            m_reprint.emplace_back(std::nullopt);
        break;
    case Item::Kind::PopHeader:
        if (!m_reprint.empty())
            m_reprint.pop_back();
        break;
    case Item::Kind::NewPage:
        if (m_pageOpen && m_y > m_bodyTop + eps)
            finishPage();
        break;
    }
}

void Generator::placeBand(BandInstance band)
{
    ensurePage();
    if (m_y + band.height > m_bodyBottom + eps && m_y > m_bodyTop + eps)
        newPage();
    // Taller than the rest of an empty page: print what fits, carry the rest over.
    while (m_y + band.height > m_bodyBottom + eps) {
        const double room = m_bodyBottom - m_y;
        BandInstance now, rest;
        now.x = rest.x = band.x;
        for (Command& c : band.commands) {
            const double bottom = c.y + std::max(0.0f, c.h);
            (bottom <= room + eps ? now : rest).commands.push_back(std::move(c));
        }
        if (now.commands.empty() || rest.commands.empty()) {
            // Nothing fits (one command taller than the page) or all does: print it as it is.
            for (Command& c : rest.commands)
                now.commands.push_back(std::move(c));
            now.height = rest.commands.empty() && !now.commands.empty() ? std::min(band.height, room) : band.height;
            emitOnPage(now, m_y);
            m_y += now.height;
            return;
        }
        double cut = band.height;
        for (const Command& c : rest.commands)
            cut = std::min(cut, double(c.y));
        now.height = room;
        emitOnPage(now, m_y);
        m_y += room;
        for (Command& c : rest.commands)
            c.y -= float(cut);
        rest.height = band.height - cut;
        band = std::move(rest);
        newPage();
    }
    emitOnPage(band, m_y);
    m_y += band.height;
}

void Generator::placeBlock(std::vector<Item>& items)
{
    ensurePage();
    const double h = blockHeight(items);
    if (m_y + h > m_bodyBottom + eps && m_y > m_bodyTop + eps && h <= m_bodyBottom - m_bodyTop + eps)
        newPage();
    for (Item& item : items)
        place(item);
}

void Generator::ensurePage()
{
    if (!m_pageOpen)
        startPage();
}

void Generator::newPage()
{
    finishPage();
    startPage();
}

void Generator::startPage()
{
    m_doc.pages.emplace_back();
    ++m_report.m_pageNumber;
    m_pageOpen = true;
    const QSizeF paper = m_report.page.paperSize();
    const QMarginsF& margins = m_report.page.margins;
    m_y = margins.top();
    Band* footer = m_report.pageFooterBand();
    m_bodyBottom = paper.height() - margins.bottom() - (footer && footer->visible ? footer->height : 0);
    if (Band* header = m_report.pageHeaderBand()) {
        if (header->beforePrint)
            header->beforePrint();
        if (header->visible) {
            const BandInstance inst = renderWhole(*header);
            emitOnPage(inst, m_y);
            m_y += inst.height;
        }
    }
    for (const auto& header : m_reprint)
        if (header) {
            emitOnPage(*header, m_y);
            m_y += header->height;
        }
    m_bodyTop = m_y;
}

void Generator::finishPage()
{
    if (!m_pageOpen)
        return;
    if (Band* footer = m_report.pageFooterBand()) {
        if (footer->beforePrint)
            footer->beforePrint();
        if (footer->visible) {
            const QSizeF paper = m_report.page.paperSize();
            const BandInstance inst = renderWhole(*footer);
            emitOnPage(inst, paper.height() - m_report.page.margins.bottom() - footer->height);
        }
    }
    m_pageOpen = false;
}

void Generator::emitOnPage(const BandInstance& band, double y)
{
    std::vector<Command>& out = m_doc.pages.back().commands;
    const float dx = float(m_report.page.margins.left() + band.x);
    const float dy = float(y);
    const QString page = QString::number(m_report.m_pageNumber);
    for (const Command& source : band.commands) {
        out.push_back(source);
        Command& c = out.back();
        c.x += dx;
        c.y += dy;
        if (c.pending != Command::Pending::None) {
            c.text.replace(QStringLiteral("%1"), page);
            if (!c.text.contains(QStringLiteral("%2")))
                c.pending = Command::Pending::None;
        }
    }
}

// ---- content --------------------------------------------------------------------------

void Generator::runBody(Body& body, double x, const ChildReport* child)
{
    Pipeline* pipeline = body.pipeline();
    RowSource* src = pipeline ? &pipeline->source() : nullptr;
    const bool restricted = src && child && child->master() && !child->detailField().isEmpty();
    QVariant masterValue;
    if (restricted && child->master()->source().recNo() > 0)
        masterValue = child->master()->value(child->masterField());
    auto skip = [&] {
        if (restricted)
            while (!src->eof() && !sameValue(src->value(child->detailField()), masterValue))
                src->next();
    };

    for (DBCalc* calc : calcsOf(body))
        calc->reset();
    bool hasRows = false;
    if (src) {
        src->first();
        skip();
        hasRows = !src->eof();
    }
    if (child && !hasRows && !child->printWhenEmpty)
        return;

    emitBand(body.titleBand(), x, nullptr);
    const auto& groups = body.groups();
    if (hasRows) {
        std::vector<QVariant> keys(groups.size());
        openGroups(body, 0, keys, x, *src, true);
        for (;;) {
            for (DBCalc* calc : calcsOf(body)) {
                Pipeline* p = calc->pipeline ? calc->pipeline : pipeline;
                calc->accumulate(p && !calc->field.isEmpty() && p->source().recNo() > 0 ? p->value(calc->field)
                                                                                        : QVariant());
            }
            emitBand(body.detailBand(), x, nullptr);
            const int lastRec = src->recNo();
            src->next();
            skip();
            if (src->eof()) {
                if (lastRec > 0)
                    src->setRecNo(lastRec);  // footers and the summary read the last row
                closeGroups(body, 0, x);
                break;
            }
            size_t level = groups.size();
            for (size_t i = 0; i < groups.size(); ++i)
                if (!sameValue(src->value(groups[i]->field), keys[i])) {
                    level = i;
                    break;
                }
            if (level < groups.size()) {
                const int newRec = src->recNo();
                if (lastRec > 0)
                    src->setRecNo(lastRec);
                closeGroups(body, level, x);
                src->setRecNo(newRec);
                openGroups(body, level, keys, x, *src, false);
            }
        }
    } else if (!src) {
        emitBand(body.detailBand(), x, nullptr);  // no pipeline: the detail prints once
    }
    emitBand(body.summaryBand(), x, nullptr);
}

void Generator::openGroups(Body& body, size_t from, std::vector<QVariant>& keys, double x, RowSource& src, bool first)
{
    const auto& groups = body.groups();
    for (size_t i = from; i < groups.size(); ++i) {
        Group* g = groups[i].get();
        keys[i] = src.value(g->field);
        for (DBCalc* calc : calcsOf(body))
            if (calc->resetGroup == g)
                calc->reset();
        if (g->newPage && !first) {
            Item item;
            item.kind = Item::Kind::NewPage;
            put(std::move(item));
        }
        if (g->keepTogether)
            m_buffers.push_back(std::make_unique<std::vector<Item>>());
        emitBand(g->headerBand(), x, g);
    }
}

void Generator::closeGroups(Body& body, size_t from, double x)
{
    const auto& groups = body.groups();
    for (size_t i = groups.size(); i-- > from;) {
        Group* g = groups[i].get();
        emitBand(g->footerBand(), x, nullptr);
        Item pop;
        pop.kind = Item::Kind::PopHeader;
        put(std::move(pop));
        if (g->keepTogether && !m_buffers.empty()) {
            Item block;
            block.kind = Item::Kind::Block;
            block.items = std::move(*m_buffers.back());
            m_buffers.pop_back();
            put(std::move(block));
        }
    }
}

void Generator::emitBand(Band* band, double x, Group* headerOf)
{
    bool pushed = false;
    auto pushHeader = [&](const BandInstance* inst) {
        if (!headerOf || pushed)
            return;
        Item item;
        item.kind = Item::Kind::PushHeader;
        if (inst && headerOf->reprintHeader) {
            item.band = *inst;
            item.reprint = true;
        }
        put(std::move(item));
        pushed = true;
    };
    // The handler runs for a hidden band too, so that it can show it again.
    if (band && band->beforePrint)
        band->beforePrint();
    if (!band || !band->visible) {
        pushHeader(nullptr);
        return;
    }
    const std::vector<Segment> segments = planBand(*band);
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& seg = segments[i];
        BandInstance inst;
        inst.x = x;
        const double bottom = layoutElements(seg.elements, seg.base, 0, 0, inst.commands, band->body());
        inst.height = seg.end - seg.base;
        if (band->stretch || i > 0)
            inst.height = std::max(inst.height, bottom);
        if (inst.height > eps || !inst.commands.empty()) {
            std::optional<BandInstance> copy;
            if (headerOf && !pushed && headerOf->reprintHeader)
                copy = inst;
            Item item;
            item.band = std::move(inst);
            put(std::move(item));
            pushHeader(copy ? &*copy : nullptr);
        }
        if (seg.sub)
            runChild(*seg.sub, x);
    }
    pushHeader(nullptr);
}

void Generator::runChild(SubReport& sub, double x)
{
    if (!sub.visible)
        return;
    if (sub.keepTogether)
        m_buffers.push_back(std::make_unique<std::vector<Item>>());
    runBody(sub.child(), x + sub.box.left(), &sub.child());
    if (sub.keepTogether) {
        Item block;
        block.kind = Item::Kind::Block;
        block.items = std::move(*m_buffers.back());
        m_buffers.pop_back();
        put(std::move(block));
    }
}

BandInstance Generator::renderWhole(Band& band)
{
    std::vector<Element*> elements;
    for (const auto& e : band.elements())
        if (e->kind() != Element::Kind::SubReport)
            elements.push_back(e.get());
    BandInstance inst;
    const double bottom = layoutElements(elements, 0, 0, 0, inst.commands, band.body());
    inst.height = band.stretch ? std::max(band.height, bottom) : band.height;
    return inst;
}

const std::vector<DBCalc*>& Generator::calcsOf(const Body& body)
{
    auto it = m_calcs.find(&body);
    if (it != m_calcs.end())
        return it->second;
    std::vector<DBCalc*> calcs;
    for (Band* band : body.bands())
        collectCalcs(*band, calcs);
    return m_calcs.emplace(&body, std::move(calcs)).first->second;
}

void Generator::collectCalcs(const Container& c, std::vector<DBCalc*>& out)
{
    for (const auto& e : c.elements()) {
        if (e->kind() == Element::Kind::DBCalc)
            out.push_back(static_cast<DBCalc*>(e.get()));
        else if (e->kind() == Element::Kind::Region)
            collectCalcs(*static_cast<Region*>(e.get()), out);
    }
}

// ---- elements -------------------------------------------------------------------------

double Generator::layoutElements(const std::vector<Element*>& elements, double base, double ox, double oy,
                                 std::vector<Command>& out, const Body& body)
{
    // Actual top and bottom of each element laid out so far (relative to the segment).
    std::unordered_map<const Element*, std::pair<double, double>> placed;
    double bottom = 0;
    std::function<void(Element*)> lay = [&](Element* e) {
        if (placed.count(e))
            return;
        placed[e] = {e->box.top() - base, e->box.top() - base};  // guards a shift loop
        double top = e->box.top() - base;
        if (Element* ref = e->shiftRelativeTo;
            ref && ref->kind() != Element::Kind::SubReport
            && std::find(elements.begin(), elements.end(), ref) != elements.end()) {
            lay(ref);
            top = placed[ref].second + (e->box.top() - ref->box.bottom());
        }
        const double h = e->visible ? renderElement(*e, ox + e->box.left(), oy + top, out, body) : 0;
        placed[e] = {top, top + h};
        bottom = std::max(bottom, top + h);
    };
    for (Element* e : elements)
        lay(e);
    return bottom;
}

double Generator::renderElement(Element& e, double left, double top, std::vector<Command>& out, const Body& body)
{
    switch (e.kind()) {
    case Element::Kind::Label: {
        auto& l = static_cast<Label&>(e);
        return renderText(l, l.caption, left, top, out);
    }
    case Element::Kind::DBText: {
        auto& t = static_cast<DBText&>(e);
        return renderText(t, dataText(t.pipeline, t.field, t.displayFormat, body), left, top, out);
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
        const QString text = m.field.isEmpty() ? m.text : dataText(m.pipeline, m.field, QString(), body);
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
        const size_t backgroundAt = out.size();
        std::vector<Element*> children;
        for (const auto& child : r.elements())
            if (child->kind() != Element::Kind::SubReport)
                children.push_back(child.get());
        const double h = std::max(e.box.height(), layoutElements(children, 0, left, top, out, body));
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
    case Element::Kind::SubReport:
        return e.box.height();  // flows through emitBand
    }
    return e.box.height();
}

QString Generator::dataText(Pipeline* pipeline, const QString& field, const QString& format, const Body& body)
{
    Pipeline* p = pipeline ? pipeline : body.pipeline();
    if (!p || field.isEmpty())
        return QString();
    RowSource& src = p->source();
    if (src.recNo() <= 0)
        return QString();
    return format.isEmpty() ? src.displayText(field) : formatValue(src.value(field), format);
}

double Generator::renderText(TextElement& e, const QString& text, double left, double top,
                             std::vector<Command>& out, bool pending)
{
    int font = m_doc.fontIndex(e.font);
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

    if (e.wordWrap || e.stretch || text.contains(u'\n')) {
        const double lh = m_metrics.lineHeight(e.font);
        const QStringList lines = m_metrics.wrap(e.font, text, box.width());
        int n = int(lines.size());
        if (!e.stretch)
            n = std::clamp(int(std::floor((box.height() + eps) / lh)), 1, n);
        for (int i = 0; i < n; ++i)
            if (!lines[i].isEmpty())
                textCommand(lines[i], QRectF(box.x(), box.y() + i * lh, box.width(), lh), Qt::AlignTop);
        if (e.stretch)
            height = std::max(box.height(), n * lh);
    } else {
        if (e.autoSize && !pending) {
            const double w = m_metrics.width(e.font, text);
            if (horizontal & Qt::AlignRight)
                box.setLeft(box.right() - w);
            else if (horizontal & Qt::AlignHCenter)
                box = QRectF(box.center().x() - w / 2, box.y(), w, box.height());
            else
                box.setWidth(w);
        }
        // Measure only texts that may be too wide: no character is wider than 1.1 em.
        const double em = e.font.size * pointInMm;
        if (e.shrinkToFit && !pending && text.size() * 1.1 * em > box.width()) {
            const double w = m_metrics.width(e.font, text);
            if (w > box.width() && w > 0) {
                Font smaller = e.font;
                smaller.size = std::max(e.font.size * 0.6, std::floor(e.font.size * box.width() / w * 10) / 10);
                font = m_doc.fontIndex(smaller);
            }
        }
        if (!text.isEmpty())
            textCommand(text, box, vertical);
    }
    if (qAlpha(e.background) > 0) {
        Command c;
        c.kind = Command::Kind::Rect;
        c.fill = e.background;
        c.setRect(QRectF(box.x(), box.y(), box.width(), height));
        out.insert(out.begin() + long(backgroundAt), std::move(c));
    }
    return height;
}

int Generator::imageIndex(const QImage& image)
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

Document Report::generate()
{
    return Generator(*this).run();
}

}  // namespace report
