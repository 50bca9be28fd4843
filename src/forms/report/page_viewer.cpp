/*
 * Shows one page at a time from a source that may still be generating pages, with zoom, scrolling
 * and page turning by wheel. The current page is counted from 1, with 0 for none. pixelsPerMm()
 * derives the scale that page sizes, scroll ranges, cache keys and mouse positions share, so they
 * agree with each other. gotoPage() parks a request for a page not yet generated, and pagesAdded()
 * completes it later. Painting takes the image through a cache and then starts a timer that
 * prepares the neighbouring pages.
 */
#include "forms/report/page_viewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace quira {

namespace {

struct ZoomItem {
    const char* text;
    Zoom zoom;
};

// The table order is the order of the list offered. In the two fitting modes the 100 matters only
// while there is no page to fit, when pixelsPerMm() falls back to the percentage.
const ZoomItem kZoomItems[] = {
    {"Largura da Página", {ZoomMode::PageWidth, 100}},
    {"Página Inteira", {ZoomMode::WholePage, 100}},
    {"Tamanho Normal", {ZoomMode::Percentage, 100}},
    {"10%", {ZoomMode::Percentage, 10}},
    {"25%", {ZoomMode::Percentage, 25}},
    {"50%", {ZoomMode::Percentage, 50}},
    {"75%", {ZoomMode::Percentage, 75}},
    {"100%", {ZoomMode::Percentage, 100}},
    {"150%", {ZoomMode::Percentage, 150}},
};

constexpr int kScrollStep = 20;
constexpr int kShadow = 4;
// Page images kept, in kilobytes: a dozen A4 pages at 150 %.
constexpr int kCacheKb = 256 * 1024;

}  // namespace

const QStringList& zoomItems()
{
    static const QStringList items = [] {
        QStringList list;
        for (const ZoomItem& item : kZoomItems)
            list << QString::fromUtf8(item.text);
        return list;
    }();
    return items;
}

// The text must match a label exactly, so pass an entry of zoomItems(); other text throws.
Zoom zoomForItem(const QString& text)
{
    for (const ZoomItem& item : kZoomItems)
        if (text == QString::fromUtf8(item.text))
            return item.zoom;
    throw std::invalid_argument("Unknown zoom item: " + text.toStdString());
}

PageViewer::PageViewer(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    m_cache.setMaxCost(kCacheKb);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    viewport()->setAutoFillBackground(false);
    // Tells Qt not to clear the background first; paintEvent() must therefore fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_prefetch = new QTimer(this);
    m_prefetch->setSingleShot(true);
    // A zero interval fires once the pending events are handled, so input and painting go before
    // the prefetch.
    m_prefetch->setInterval(0);
    connect(m_prefetch, &QTimer::timeout, this, &PageViewer::prefetchNeighbours);
}

void PageViewer::setSource(const PageSource* source)
{
    m_source = source;
    // A pending request belonged to the former source.
    m_awaited = 0;
    viewport()->unsetCursor();
    // Cache keys hold the page and the scale but not the source, so old images would otherwise
    // appear for the new one.
    m_cache.clear();
    m_page = pageCount() > 0 ? 1 : 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(m_page);
    updateStatus();
}

void PageViewer::pagesChanged()
{
    // Pages already drawn may have changed, so their images go; pagesAdded() alone keeps them.
    m_cache.clear();
    viewport()->update();
    pagesAdded();
}

void PageViewer::pagesAdded()
{
    const int count = pageCount();
    // Waiting for page 12 with 8 ready, nothing happens here. At 12 pages the request is met; if
    // the source completes with 10, the minimum below gives page 10.
    if (m_awaited > 0 && (m_awaited <= count || sourceComplete())) {
        const int target = std::min(m_awaited, count);
        m_awaited = 0;
        viewport()->unsetCursor();
        gotoPage(target);
        // gotoPage() refreshes the status only when the page changes, but the waiting text must go
        // in either case.
        updateStatus();
        return;
    }
    if (m_page == 0 && count > 0) {
        showPage(1);
        emit pageChanged(m_page);
    } else if (m_page > count) {
        showPage(count);
        emit pageChanged(m_page);
    }
    updateStatus();
}

int PageViewer::pageCount() const
{
    return m_source ? m_source->pageCount() : 0;
}

// Neither checks the number nor emits pageChanged; the callers do both. For the same page the
// scroll position and highlight stay.
void PageViewer::showPage(int page)
{
    const bool changed = page != m_page;
    m_page = page;
    if (changed) {
        // The highlight is in millimetres of the page being left.
        m_highlight = QRectF();
        updateScrollBars();
        verticalScrollBar()->setValue(0);
        viewport()->update();
    }
}

void PageViewer::gotoPage(int page)
{
    const int count = pageCount();
    if (page > count && !sourceComplete()) {
        // Not generated yet: shown when it is.
        m_awaited = page;
        viewport()->setCursor(Qt::BusyCursor);
        updateStatus();
        return;
    }
    // A request that can be met now replaces one still waiting.
    if (m_awaited) {
        m_awaited = 0;
        viewport()->unsetCursor();
    }
    // std::clamp needs its lower bound not above the upper one, so an empty source is handled
    // apart.
    page = count == 0 ? 0 : std::clamp(page, 1, count);
    const bool changed = page != m_page;
    showPage(page);
    // Always reported, so a field that asked for a page that does not exist shows the
    // page actually shown.
    emit pageChanged(m_page);
    if (changed)
        updateStatus();
}

void PageViewer::lastPage()
{
    // INT_MAX exceeds the page count while pages are still coming, so gotoPage() waits until the
    // source is complete.
    gotoPage(sourceComplete() ? pageCount() : INT_MAX);
}

void PageViewer::setZoom(Zoom zoom)
{
    if (zoom == m_zoom)
        return;
    // Keep the same part of the page in view, proportionally.
    QScrollBar* v = verticalScrollBar();
    // At 300 of 600 the ratio is 0.5, so a new maximum of 1000 gives 500. A maximum of 0 would
    // divide by zero and counts as the top.
    const double ratio = v->maximum() > 0 ? double(v->value()) / v->maximum() : 0.0;
    m_zoom = zoom;
    updateScrollBars();
    v->setValue(int(std::lround(ratio * v->maximum())));
    viewport()->update();
}

void PageViewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setPageColor(const QColor& color)
{
    m_pageColor = color;
    // The colour is painted into the cached images and is not part of their key.
    m_cache.clear();
    viewport()->update();
}

double PageViewer::pixelsPerMm() const
{
    // At 96 dots per inch this is 3.78 pixels per millimetre, so a 210 mm page is 794 pixels wide
    // at 100 %.
    const double normal = logicalDpiX() / 25.4;
    if (m_zoom.mode == ZoomMode::Percentage || !m_source || pageCount() == 0)
        return normal * m_zoom.percent / 100.0;
    const QSizeF page = m_source->pageSizeMm(std::max(m_page, 1));
    if (page.width() <= 0 || page.height() <= 0)
        return normal;
    // The size without scroll bars, so a bar that appears or goes does not alter the scale and set
    // off another change.
    const QSize area = maximumViewportSize();
    const double width = std::max(10, area.width() - 2 * m_deadSpace);
    const double height = std::max(10, area.height() - 2 * m_deadSpace);
    if (m_zoom.mode == ZoomMode::WholePage)
        return std::min(width / page.width(), height / page.height());
    double scale = width / page.width();
    // Taller than the viewport: the vertical bar takes its share of the width.
    if (page.height() * scale + 2 * m_deadSpace > area.height()) {
        // In an 800 x 600 area with 10 pixels of margin, A4 gets 780 / 210 = 3.71 and is about
        // 1103 pixels high, too tall. A 17-pixel bar then reduces the scale to 763 / 210 = 3.63.
        const int bar = verticalScrollBar()->sizeHint().width();
        scale = std::max(10.0, width - bar) / page.width();
    }
    return scale;
}

QSize PageViewer::pageSizePixels(int page) const
{
    if (!m_source || page < 1)
        return {};
    const QSizeF mm = m_source->pageSizeMm(page);
    const double scale = pixelsPerMm();
    // At least one pixel each way, so a real page never looks like the empty size that stands for
    // no page.
    return {std::max(1, int(std::lround(mm.width() * scale))), std::max(1, int(std::lround(mm.height() * scale)))};
}

void PageViewer::updateScrollBars()
{
    const QSize page = pageSizePixels(m_page);
    const QSize content = page.isEmpty() ? QSize() : page + QSize(2 * m_deadSpace, 2 * m_deadSpace);
    const QSize area = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range is the part that does not fit: content 1143 high in a 600-pixel view scrolls from
    // 0 to 543. With no page it is 0.
    h->setRange(0, std::max(0, content.width() - area.width()));
    h->setPageStep(std::max(1, area.width()));
    v->setRange(0, std::max(0, content.height() - area.height()));
    v->setPageStep(std::max(1, area.height()));
}

void PageViewer::updateStatus()
{
    QString status;
    // A pending request takes precedence over the page on display.
    if (m_awaited > 0)
        status = m_awaited == INT_MAX
            ? QStringLiteral("Gerando até a última página ... (%1 prontas)").arg(pageCount())
            : QStringLiteral("Gerando até a página %1 ... (%2 prontas)").arg(m_awaited).arg(pageCount());
    else if (m_page > 0)
        status = sourceComplete()
            ? QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount())
            : QStringLiteral("Página %1 de %2 (gerando ...)").arg(m_page).arg(pageCount());
    // Emits only on a real change, so callers can call this freely.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

QString PageViewer::cacheKey(int page) const
{
    // Uses the resulting scale and the screen's pixel ratio, so resizing in a fitting mode or
    // moving to another screen leads to a new image, as a zoom does.
    return QStringLiteral("%1:%2").arg(page).arg(pixelsPerMm() * devicePixelRatioF(), 0, 'f', 4);
}

void PageViewer::prefetchNeighbours()
{
    if (!m_source || m_page < 1 || !isVisible())
        return;
    // The following page goes first. One run draws at most one missing page and then returns,
    // which keeps the window responsive.
    for (int page : {m_page + 1, m_page - 1}) {
        if (page < 1 || page > pageCount() || m_cache.contains(cacheKey(page)))
            continue;
        pageImage(page);
        if (m_cache.contains(cacheKey(page)))  // too large to keep: no use going on
            m_prefetch->start();  // one page per turn of the event loop
        return;
    }
}

// Needs a source and a valid page number. Use the returned reference at once: a later call can
// evict the image from the cache.
const QImage& PageViewer::pageImage(int page)
{
    const double dpr = devicePixelRatioF();
    const double scale = pixelsPerMm();
    const QString key = cacheKey(page);
    if (QImage* cached = m_cache.object(key))
        return *cached;
    const QSize size = pageSizePixels(page);
    // The image is made in device pixels: 794 wide at a ratio of 1.5 gives 1191. drawPage() gets
    // the scale multiplied to match.
    auto image = std::make_unique<QImage>(QSize(int(std::lround(size.width() * dpr)), int(std::lround(size.height() * dpr))),
                                          QImage::Format_ARGB32_Premultiplied);
    image->fill(m_pageColor);
    m_source->drawPage(page, *image, scale * dpr);
    image->setDevicePixelRatio(dpr);
    const int cost = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
    QImage* raw = image.get();
    if (m_cache.insert(key, image.release(), cost))
        return *raw;
    // Larger than the whole cache: keep it aside until the next call.
    m_empty = *raw;
    delete raw;
    return m_empty;
}

// Returns by value, so the caller's image outlives its cache entry; with no page it is a null
// image.
QImage PageViewer::currentPageImage()
{
    if (m_page < 1)
        return {};
    return pageImage(m_page);
}

void PageViewer::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (m_page < 1)
        return;
    const QImage& image = pageImage(m_page);
    m_prefetch->start();
    const QRect target = pageTarget();
    painter.fillRect(target.translated(kShadow, kShadow), QColor(0, 0, 0, 90));
    painter.drawImage(target, image);
    painter.setPen(QColor(0, 0, 0, 120));
    // A one-pixel outline reaches one pixel past the rectangle at the right and bottom, hence the
    // -1.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
    if (!m_highlight.isEmpty()) {
        const double s = pixelsPerMm();
        // Millimetres become viewport pixels from the page's corner, the reverse of pageMmAt().
        const QRectF r(target.x() + m_highlight.x() * s, target.y() + m_highlight.y() * s, m_highlight.width() * s,
                       m_highlight.height() * s);
        painter.fillRect(r, QColor(30, 110, 220, 45));
        painter.setPen(QColor(30, 110, 220, 160));
        painter.drawRect(r);
    }
}

QRect PageViewer::pageTarget() const
{
    const QSize page = pageSizePixels(m_page);
    const QSize area = viewport()->size();
    const int contentWidth = page.width() + 2 * m_deadSpace;
    const int contentHeight = page.height() + 2 * m_deadSpace;
    // A page that fits is centred: 600 wide in 800 starts at 100. Otherwise the scroll value
    // shifts it: margin 10 and scroll 50 give -40. The vertical axis works alike.
    const int x = contentWidth <= area.width() ? (area.width() - page.width()) / 2
                                               : m_deadSpace - horizontalScrollBar()->value();
    const int y = contentHeight <= area.height() ? (area.height() - page.height()) / 2
                                                 : m_deadSpace - verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

std::optional<QPointF> PageViewer::pageMmAt(QPoint viewportPos) const
{
    if (m_page < 1)
        return std::nullopt;
    const QRect target = pageTarget();
    // A point on the margin or the shadow belongs to no page position.
    if (!target.contains(viewportPos))
        return std::nullopt;
    const double s = pixelsPerMm();
    return QPointF((viewportPos.x() - target.x()) / s, (viewportPos.y() - target.y()) / s);
}

void PageViewer::setHighlight(const QRectF& mm)
{
    if (mm == m_highlight)
        return;
    m_highlight = mm;
    viewport()->update();
}

void PageViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In the fitting modes the scale follows the new size, so the ranges are computed afresh.
    updateScrollBars();
}

void PageViewer::wheelEvent(QWheelEvent* event)
{
    // At a scroll limit the wheel turns the page, as the page keys do.
    QScrollBar* v = verticalScrollBar();
    const int delta = event->angleDelta().y();
    // A negative delta scrolls down. The count check limits the wheel to pages already generated,
    // so it does not start a wait.
    if (delta < 0 && v->value() >= v->maximum() && m_page < pageCount()) {
        gotoPage(m_page + 1);
        v->setValue(0);
        event->accept();
        return;
    }
    if (delta > 0 && v->value() <= 0 && m_page > 1) {
        gotoPage(m_page - 1);
        // Going back lands at the foot of the previous page, so reading goes on upwards. It must
        // follow gotoPage(), which resets the position to the top.
        v->setValue(v->maximum());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageViewer::scrollContentsBy(int, int)
{
    // pageTarget() reads the scroll values at paint time, so a repaint is all that scrolling
    // needs.
    viewport()->update();
}

}  // namespace quira
