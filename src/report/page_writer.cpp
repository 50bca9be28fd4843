/*
 * Places bands from top to bottom on the current page and hands each finished page to m_done.
 * Items enter through put: with a buffer open they collect there, otherwise place acts on them at
 * once, and closeBuffer passes a whole buffer on as one block. startPage sets m_y, m_bodyTop and
 * m_bodyBottom, which the break decisions depend on, so placing a band or block calls ensurePage
 * first. startPass comes before a run and finish ends it.
 */
#include "report/page_writer.h"

#include "report/layout.h"

#include <algorithm>

namespace report {

namespace {

// Slack for rounding: a band ending at 200.0004 on a body that ends at 200 still fits.
constexpr double eps = 0.001;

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

}  // namespace

PageWriter::PageWriter(Report& report, ElementRenderer& renderer, PageDone done)
    : m_report(report), m_renderer(renderer), m_done(std::move(done))
{
}

void PageWriter::startPass()
{
    m_buffers.clear();
    m_reprint.clear();
    m_pageOpen = false;
    m_page = Page{};
}

void PageWriter::openBuffer()
{
    m_buffers.push_back(std::make_unique<std::vector<Item>>());
}

void PageWriter::closeBuffer()
{
    if (m_buffers.empty())
        return;
    Item block;
    block.kind = Item::Kind::Block;
    block.items = std::move(*m_buffers.back());
    // Removed before put, so that the block lands in the next outer buffer, or on the page, and
    // not in itself.
    m_buffers.pop_back();
    put(std::move(block));
}

// A run that placed nothing still yields one page with its header and footer.
void PageWriter::finish()
{
    ensurePage();
    finishPage();
}

void PageWriter::put(Item item)
{
    if (!m_buffers.empty())
        m_buffers.back()->push_back(std::move(item));
    else
        place(item);
}

void PageWriter::place(Item& item)
{
    switch (item.kind) {
    case Item::Kind::Band:
        placeBand(std::move(item.band));
        break;
    case Item::Kind::Block:
        placeBlock(item.items);
        break;
    // Printed again by startPage, not here. A header without reprint pushes an empty entry, so
    // that its PopHeader does not remove another header's.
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
        // Ignored while the body is empty, so two breaks in a row leave no blank page. The next
        // band or block opens the new one.
        if (m_pageOpen && m_y > m_bodyTop + eps)
            finishPage();
        break;
    }
}

void PageWriter::placeBand(BandInstance band)
{
    ensurePage();
    if (m_y + band.height > m_bodyBottom + eps && m_y > m_bodyTop + eps)
        newPage();
    // Taller than the rest of an empty page: print what fits, carry the rest over.
    while (m_y + band.height > m_bodyBottom + eps) {
        const double room = m_bodyBottom - m_y;
        BandInstance now, rest;
        now.x = rest.x = band.x;
        now.hit = rest.hit = band.hit;
        for (Command& c : band.commands) {
            const double bottom = c.y + std::max(0.0f, c.h);
            (bottom <= room + eps ? now : rest).commands.push_back(std::move(c));
        }
        for (Hit& bar : band.bars)
            (bar.y + bar.h <= room + eps ? now : rest).bars.push_back(std::move(bar));
        if (now.commands.empty() || rest.commands.empty()) {
            // Nothing fits (one command taller than the page) or all does: print it as it is.
            for (Command& c : rest.commands)
                now.commands.push_back(std::move(c));
            for (Hit& bar : rest.bars)
                now.bars.push_back(std::move(bar));
            // Moving the commands out leaves rest.commands at its size, so this still tells the
            // cases apart. With room 200 and a band of 230 whose commands all end by 190, the
            // height becomes 200; when nothing fits, the full height is kept.
            now.height = rest.commands.empty() && !now.commands.empty() ? std::min(band.height, room) : band.height;
            emitOnPage(now, m_y);
            m_y += now.height;
            return;
        }
        // The rest starts at its topmost command: with height 300, room 200 and commands left at
        // 190 and 250, the cut is 190, they move to 0 and 60, and a height of 110 remains.
        double cut = band.height;
        for (const Command& c : rest.commands)
            cut = std::min(cut, double(c.y));
        now.height = room;
        emitOnPage(now, m_y);
        m_y += room;
        for (Command& c : rest.commands)
            c.y -= float(cut);
        for (Hit& bar : rest.bars)
            bar.y -= float(cut);
        rest.height = band.height - cut;
        band = std::move(rest);
        newPage();
    }
    emitOnPage(band, m_y);
    m_y += band.height;
}

// Keeps a block together only when an empty page could hold it. With a body of 250 and 40 left, a
// block of 90 moves to a new page, while one of 300 starts here and is broken up as its items are
// placed.
void PageWriter::placeBlock(std::vector<Item>& items)
{
    ensurePage();
    const double h = blockHeight(items);
    if (m_y + h > m_bodyBottom + eps && m_y > m_bodyTop + eps && h <= m_bodyBottom - m_bodyTop + eps)
        newPage();
    for (Item& item : items)
        place(item);
}

void PageWriter::ensurePage()
{
    if (!m_pageOpen)
        startPage();
}

void PageWriter::newPage()
{
    finishPage();
    startPage();
}

void PageWriter::startPage()
{
    m_page = Page{};
    ++m_report.m_pageNumber;
    m_pageOpen = true;
    const QSizeF paper = m_report.page.paperSize();
    const QMarginsF& margins = m_report.page.margins;
    m_y = margins.top();
    Band* footer = m_report.pageFooterBand();
    // With paper 297, margin 10 and a visible footer of 15 the body ends at 272, where finishPage
    // puts the footer.
    m_bodyBottom = paper.height() - margins.bottom() - (footer && footer->visible ? footer->height : 0);
    if (Band* header = m_report.pageHeaderBand()) {
        if (header->beforePrint)
            header->beforePrint();
        if (header->visible) {
            const BandInstance inst = m_renderer.renderWhole(*header);
            emitOnPage(inst, m_y);
            m_y += inst.height;
        }
    }
    for (const auto& header : m_reprint)
        if (header) {
            emitOnPage(*header, m_y);
            m_y += header->height;
        }
    // Set below the headers, so a page holding only headers counts as empty.
    m_bodyTop = m_y;
}

void PageWriter::finishPage()
{
    if (!m_pageOpen)
        return;
    if (Band* footer = m_report.pageFooterBand()) {
        if (footer->beforePrint)
            footer->beforePrint();
        if (footer->visible) {
            const QSizeF paper = m_report.page.paperSize();
            const BandInstance inst = m_renderer.renderWhole(*footer);
            emitOnPage(inst, paper.height() - m_report.page.margins.bottom() - footer->height);
        }
    }
    m_pageOpen = false;
    m_done(std::move(m_page), m_report.m_pageNumber);
    m_page = Page{};
}

void PageWriter::emitOnPage(const BandInstance& band, double y)
{
    std::vector<Command>& out = m_page.commands;
    const float dx = float(m_report.page.margins.left() + band.x);
    const float dy = float(y);
    const QString page = QString::number(m_report.m_pageNumber);
    if (band.hit) {
        Hit& hit = m_page.hits.emplace_back(*band.hit);
        hit.x = dx;
        hit.y = dy;
        hit.w = float(m_report.page.paperSize().width() - m_report.page.margins.left() - m_report.page.margins.right()
                      - band.x);
        hit.h = float(band.height);
    }
    for (const Hit& bar : band.bars) {
        Hit& hit = m_page.hits.emplace_back(bar);
        hit.x += dx;
        hit.y += dy;
    }
    for (const Command& source : band.commands) {
        out.push_back(source);
        Command& c = out.back();
        c.x += dx;
        c.y += dy;
        // The page number is known now, the total is not: on page 3 "Page %1 of %2" becomes "Page
        // 3 of %2" and stays pending, while "Page %1" is finished.
        if (c.pending != Command::Pending::None) {
            c.text.replace(QStringLiteral("%1"), page);
            if (!c.text.contains(QStringLiteral("%2")))
                c.pending = Command::Pending::None;
        }
    }
}

}  // namespace report
