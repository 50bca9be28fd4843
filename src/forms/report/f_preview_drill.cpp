// The preview's lines that open: hit-testing the bands recorded with each page.
#include "forms/report/f_preview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "core/guard.h"
#include "forms/base/numedit.h"
#include "forms/report/page_viewer.h"
#include "report/page_store.h"

// Mouse tracking makes Qt deliver move events with no button held, which the hover highlight in
// drillEvent depends on.
void TF_Preview::installDrill()
{
    viewer->viewport()->setMouseTracking(true);
    viewer->viewport()->installEventFilter(this);
    // The selection holds a band's place on one page. Kept across a page change, it would
    // highlight the wrong spot, and Enter would open a line no longer on screen.
    connect(viewer, &quira::PageViewer::pageChanged, this, [this] { m_selected.reset(); });
}

std::vector<report::Hit> TF_Preview::pageHits(int page) const
{
    // One page of hits is remembered, because drillEvent asks again on each mouse move. The 0 that
    // m_hitsPage starts with matches no real page, since pages count from 1.
    if (page == m_hitsPage)
        return m_hits;
    std::vector<report::Hit> hits;
    if (m_store) {
        // The store takes precedence over m_document when both exist. A page outside 1 to
        // pageCount leaves the list empty.
        if (page >= 1 && page <= m_store->pageCount())
            m_store->withPage(page, [&](const report::Page& p, const report::Document&, int) { hits = p.hits; });
    } else if (page >= 1 && page <= m_document.pageCount()) {
        hits = m_document.pages[size_t(page - 1)].hits;
    }
    // Pages change while they generate: only a finished report's are kept.
    if (!generating()) {
        m_hitsPage = page;
        m_hits = hits;
    }
    return hits;
}

std::optional<report::Hit> TF_Preview::openableHitAt(QPoint viewportPos) const
{
    // The bands' rows are read from the report's pipelines, which the worker moves while it runs.
    if (!lineOpenable || generating())
        return std::nullopt;
    const std::optional<QPointF> mm = viewer->pageMmAt(viewportPos);
    if (!mm)
        return std::nullopt;
    // The smallest band under the point: a child report's line inside the band holding it.
    std::optional<report::Hit> best;
    for (const report::Hit& h : pageHits(viewer->absolutePageNo()))
        if (h.rect().contains(*mm) && (!best || h.h < best->h) && lineOpenable(h))
            best = h;
    return best;
}

bool TF_Preview::drillEvent(QObject* watched, QEvent* event)
{
    if (!lineOpenable || !openLine)
        return false;
    if (watched == viewer->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            std::optional<report::Hit> hit;
            quira::guarded([&] { hit = openableHitAt(at); });
            // A press outside the openable bands clears the selection, while a plain move leaves
            // it alone.
            if (event->type() == QEvent::MouseButtonPress)
                m_selected = hit;
            // The band under the pointer takes the highlight; with none there, it falls back to
            // the selected band.
            const std::optional<report::Hit>& shown = hit ? hit : m_selected;
            viewer->setHighlight(shown ? shown->rect() : QRectF());
            viewer->viewport()->setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
            L_Status->setText(hit ? openableStatus() : viewer->status());
            return false;
        }
        case QEvent::Leave:
            viewer->setHighlight(m_selected ? m_selected->rect() : QRectF());
            L_Status->setText(viewer->status());
            return false;
        case QEvent::MouseButtonDblClick: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            quira::guarded([&] {
                if (const std::optional<report::Hit> hit = openableHitAt(at)) {
                    m_selected = hit;
                    m_openedAt = viewer->pageMmAt(at);
                    openLine(*hit);
                    m_openedAt.reset();
                }
            });
            return true;
        }
        default:
            return false;
        }
    }
    // Enter opens the selected band unless a page number was typed in the field.
    if (watched == pageField && event->type() == QEvent::KeyPress && m_selected) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With page 4 shown and 7 typed, the values differ, so Enter is left unhandled here and
        // the band does not open.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && int(pageField->Value()) == viewer->absolutePageNo()) {
            // Copied because openLine may lead to a page change, which resets m_selected while the
            // callback still uses the hit.
            const report::Hit hit = *m_selected;
            quira::guarded([&] { openLine(hit); });
            return true;
        }
    }
    return false;
}
