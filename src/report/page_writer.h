#pragma once
// The page writer: places rendered bands on pages.
//
// It keeps the cursor y. A band that does not fit below y starts a new page: the page
// footer closes the old page at its fixed place above the bottom margin, the page header
// opens the new one, then the headers of the groups still open that ask to be reprinted. A
// band taller than an empty page is cut between its commands and continues on the next
// pages. While a keep-together group or child report is open, bands go to a buffer instead;
// a closed buffer becomes a block, which moves to a new page when it does not fit on this
// one but would fit on an empty one.
//
// A page leaves the writer as soon as its footer is drawn; "%1" templates carry its number
// by then, "%2" ones wait for the end of the pass.
#include "report/element_renderer.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

class Report;

// What the data walk hands to the writer, in order.
struct Item {
    enum class Kind { Band, Block, PushHeader, PopHeader, NewPage };
    Kind kind = Kind::Band;
    BandInstance band;
    std::vector<Item> items;  // a block
    bool reprint = false;     // a pushed group header that is reprinted on later pages
};

class PageWriter {
public:
    using PageDone = std::function<void(Page&& page, int number)>;
    PageWriter(Report& report, ElementRenderer& renderer, PageDone done);

    void startPass();
    // Places `item`, or keeps it in the innermost open buffer.
    void put(Item item);
    void openBuffer();
    // The innermost buffer becomes a block, put in turn.
    void closeBuffer();
    // Closes the last page; a report without bands still has one.
    void finish();

private:
    void place(Item& item);
    void placeBand(BandInstance band);
    void placeBlock(std::vector<Item>& items);
    void ensurePage();
    void startPage();
    void finishPage();
    void newPage();
    void emitOnPage(const BandInstance& band, double y);

    Report& m_report;
    ElementRenderer& m_renderer;
    PageDone m_done;
    Page m_page;
    std::vector<std::unique_ptr<std::vector<Item>>> m_buffers;
    std::vector<std::optional<BandInstance>> m_reprint;  // one per open group
    bool m_pageOpen = false;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
};

}  // namespace report
