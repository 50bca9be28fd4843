#pragma once
// PageStore: generated pages kept on disk, so that a report of thousands of pages costs the
// memory of one.
//
// A PageSink that encodes each finished page compactly (about 45 bytes a command plus its
// text) into a temporary file and reads it back when a page is drawn, printed or written.
// One thread may fill it (Report::generate(store)) while others read the pages already
// there: that is how the preview shows the first page while the rest generate.
//
// Passes: pages of a later pass replace those of the pass before, page by page; until the
// first pass ends the page count is unknown (pending "%2" texts print an ellipsis), then it
// is the count of the last pass that ended.
#include "report/document.h"

#include <QSizeF>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace report {

// Thrown inside generation by a sink whose reader gave up (the preview closed).
class GenerationCancelled : public std::runtime_error {
public:
    GenerationCancelled() : std::runtime_error("report generation cancelled") {}
};

class PageStore : public PageSink {
public:
    PageStore();
    ~PageStore() override;
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Called on the generating thread after each page and pass; keep it short.
    void setListener(std::function<void()> listener);
    // The next page the generator finishes throws GenerationCancelled.
    void cancel() { m_cancelled = true; }

    void passStarted(int pass, const Document& resources) override;
    void pageFinished(int pass, int number, Page&& page) override;
    void passFinished(int pass, int pageCount) override;

    QSizeF paperSize() const;
    // Pages that can be drawn now (those of the latest pass that has them).
    int pageCount() const;
    // The report's page count once a pass ended; 0 before.
    int knownPageCount() const;
    // The pass of the latest page stored (1 or 2); 0 before any page.
    int currentPass() const;
    // A page of a later pass differed from the one it replaced since the last call.
    bool takeReplacedChanges();

    // Calls `use` with page `number` (1-based), the fonts and images it refers to, and the
    // page count its pending texts print (0 while unknown). Throws std::out_of_range for a
    // page that is not there, std::runtime_error when the file cannot be read.
    void withPage(int number,
                  const std::function<void(const Page& page, const Document& resources, int pageCount)>& use) const;

private:
    struct State;
    std::unique_ptr<State> m;
    std::atomic<bool> m_cancelled{false};
};

// Encoding of one page, also for tests: decode(encode(p)) == p, field by field.
QByteArray encodePage(const Page& page);
Page decodePage(const QByteArray& bytes);

}  // namespace report
