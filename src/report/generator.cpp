// Report generation: from the layout and its pipelines to pages of drawing commands.
//
// Content and placement are separate steps. This file walks the data: for each row it runs
// the handlers and renders the bands (element_renderer.cpp) into BandInstances, commands
// relative to the band's top-left corner with a height, after the band's handler ran and
// its stretching elements were measured. Instances go to the page writer (page_writer.cpp),
// which places them on pages and hands each finished page on at once, so a report of any
// length holds one page in the making, not all of them.
//
// Bands holding child reports are cut into segments: the elements above the child report,
// the child report's own bands (flowing through the same writer, indented by its left
// edge), then the elements that shift below it. Groups break when the value of their field
// changes between consecutive rows; footers print while the last row of their group is
// current, inner footers before outer ones. Aggregates add each detail row before the
// detail prints and restart when their reset group starts. Keep-together groups and child
// reports open a buffer in the writer and close it as a block.
//
// System values that depend on placement are written into commands as templates: %1 takes
// the page number when the command is placed, %2 the page count when the pass ends
// (Document::pages) or when the page is drawn (PageSink users).
#include "report/layout.h"
#include "report/element_renderer.h"
#include "report/page_writer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace report {

namespace {

constexpr double eps = 0.001;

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
    Generator(Report& report, PageSink& sink)
        : m_report(report), m_sink(sink), m_renderer(report, m_doc),
          m_writer(report, m_renderer, [this](Page&& page, int number) {
              m_sink.pageFinished(m_report.m_pass, number, std::move(page));
          })
    {
    }
    // Runs every pass; returns the resources (paper size, fonts, images) of the last one.
    Document run();

private:
    void runBody(Body& body, double x, const ChildReport* child);
    void openGroups(Body& body, size_t from, std::vector<QVariant>& keys, double x, RowSource& src, bool first);
    void closeGroups(Body& body, size_t from, double x);
    void emitBand(Band* band, double x, Group* headerOf);
    std::optional<Hit> hitOf(const Band& band) const;
    void runChild(SubReport& sub, double x);
    const std::vector<DBCalc*>& calcsOf(const Body& body);
    void collectCalcs(const Container& c, std::vector<DBCalc*>& out);
    void put(Item item) { m_writer.put(std::move(item)); }

    Report& m_report;
    PageSink& m_sink;
    Document m_doc;
    ElementRenderer m_renderer;
    PageWriter m_writer;
    std::unordered_map<const Body*, std::vector<DBCalc*>> m_calcs;
    int m_bands = 0;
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
        m_renderer.startPass();
        m_writer.startPass();
        m_sink.passStarted(pass, m_doc);
        if (m_report.beforePrint)
            m_report.beforePrint();
        runBody(m_report, 0, nullptr);
        m_writer.finish();
        previousCount = m_report.m_pageNumber;
        m_sink.passFinished(pass, previousCount);
    }
    return std::move(m_doc);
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
                calc->accumulate(p && !calc->field.isEmpty() && p->source().recNo() > 0
                                     ? calc->lookup.value(p->source(), calc->field)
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
                if (!sameValue(groups[i]->lookup.value(*src, groups[i]->field), keys[i])) {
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
        keys[i] = g->lookup.value(src, g->field);
        for (DBCalc* calc : calcsOf(body))
            if (calc->resetGroup == g)
                calc->reset();
        if (g->newPage && !first) {
            Item item;
            item.kind = Item::Kind::NewPage;
            put(std::move(item));
        }
        if (g->keepTogether)
            m_writer.openBuffer();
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
        if (g->keepTogether)
            m_writer.closeBuffer();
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
    if (band && m_report.onProgress)
        m_report.onProgress({m_report.m_pass, ++m_bands, m_report.m_pageNumber});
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
        inst.hit = hitOf(*band);
        const double bottom = m_renderer.layout(seg.elements, seg.base, 0, 0, inst.commands, band->body());
        inst.bars = m_renderer.takeBarHits(*band);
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

std::optional<Hit> Generator::hitOf(const Band& band) const
{
    if (!m_report.recordHits || band.kind() == BandKind::PageHeader || band.kind() == BandKind::PageFooter)
        return std::nullopt;
    const Pipeline* pipeline = band.body().pipeline();
    if (!pipeline || pipeline->source().recNo() <= 0)
        return std::nullopt;
    Hit hit;
    hit.band = band.name;
    hit.kind = qint32(band.kind());
    for (const auto& g : band.body().groups())
        if (g->headerBand() == &band || g->footerBand() == &band)
            hit.field = g->field;
    hit.pipeline = pipeline->name();
    hit.record = pipeline->source().recNo();
    return hit;
}

void Generator::runChild(SubReport& sub, double x)
{
    if (!sub.visible)
        return;
    if (sub.keepTogether)
        m_writer.openBuffer();
    runBody(sub.child(), x + sub.box.left(), &sub.child());
    if (sub.keepTogether)
        m_writer.closeBuffer();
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

Document Report::generate()
{
    // Keeps the pages of the last pass only.
    struct Collect : PageSink {
        int lastPass = 1;
        std::vector<Page> pages;
        void pageFinished(int pass, int, Page&& page) override
        {
            if (pass == lastPass)
                pages.push_back(std::move(page));
        }
    } collect;
    collect.lastPass = std::clamp(passes, 1, 2);
    Document doc = Generator(*this, collect).run();
    doc.pages = std::move(collect.pages);
    const int count = doc.pageCount();
    for (Page& page : doc.pages)
        for (Command& c : page.commands)
            if (c.pending != Command::Pending::None) {
                c.text = printedText(c, count);
                c.pending = Command::Pending::None;
            }
    return doc;
}

void Report::generate(PageSink& sink)
{
    Generator(*this, sink).run();
}

}  // namespace report
