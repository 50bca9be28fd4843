#pragma once
// quira::PageViewer: the page viewer of the preview window.
//
// Shows one page of a generated report at a time, the way a person reads a printed report:
// the scroll bars move within the current page, and the page-changing operations (first,
// prior, next, last, an absolute number) switch to another page. Only the current page is
// rendered; its image is cached per zoom, so scrolling is a blit and going back to a page
// already seen at this zoom costs nothing. A 500-page report therefore pages and zooms as
// fast as a one-page report.
//
// The viewer draws pages it gets from a PageSource (the report engine's screen device
// behind an adapter) and knows nothing of reports otherwise. A source may still be growing
// (pages generating): the viewer then shows the pages already there, a page asked for
// beyond them is shown once it arrives (the status says the viewer waits for it), and
// "last page" means the last one once the source is complete.
//
// Zoom: page width (the page fills the width between the dead spaces), whole page (the page
// fits the viewport both ways), or a percentage of the page's real size at the screen's
// resolution.
#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

namespace quira {

// Pages to show; sizes in millimetres. Page numbers are 1-based.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pageSizeMm(int page) const = 0;
    // Draws the page on an image whose pixels are `pixelsPerMm` per millimetre; the
    // image is already filled with the page colour.
    virtual void drawPage(int page, QImage& image, double pixelsPerMm) const = 0;
    // False while pages are still coming; pageCount() is then the pages there so far.
    virtual bool complete() const { return true; }
};

enum class ZoomMode { PageWidth, WholePage, Percentage };

struct Zoom {
    ZoomMode mode = ZoomMode::PageWidth;
    int percent = 100;
    bool operator==(const Zoom&) const = default;
};

// The zoom list of the preview window, in order, and what each item means.
const QStringList& zoomItems();
// Throws std::invalid_argument for a text that is not one of zoomItems().
Zoom zoomForItem(const QString& text);

class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageViewer(QWidget* parent = nullptr);

    // The viewer does not own the source. Shows page 1 at the top.
    void setSource(const PageSource* source);
    const PageSource* source() const { return m_source; }
    // Call when the source changed pages already shown (the cached images are dropped).
    void pagesChanged();
    // Call when the source got more pages or became complete; pages shown stay as drawn.
    void pagesAdded();
    // The page asked for that does not exist yet (INT_MAX: the last one); 0 when none.
    int awaitedPage() const { return m_awaited; }

    int pageCount() const;
    // The page shown (1-based); 0 with no pages.
    int absolutePageNo() const { return m_page; }
    // Numbers out of range show the nearest page; a number beyond the pages of a source
    // that is not complete waits for that page. The vertical position resets to the top.
    void gotoPage(int page);
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage();

    void setZoom(Zoom zoom);
    Zoom zoom() const { return m_zoom; }
    // Screen pixels per millimetre at the current zoom.
    double pixelsPerMm() const;

    // Space around the page, in pixels.
    void setDeadSpace(int pixels);
    int deadSpace() const { return m_deadSpace; }
    void setPageColor(const QColor& color);

    // "Página 3 de 12", or empty with no pages; while pages are coming it says so, and
    // which page the viewer waits for.
    QString status() const { return m_status; }

    // The image of the current page at the current zoom (rendered when missing).
    QImage currentPageImage();

    // The point of the current page under `viewportPos`, in millimetres; none off the page.
    std::optional<QPointF> pageMmAt(QPoint viewportPos) const;
    // A rectangle of the current page (mm) drawn highlighted; an empty one clears it. It goes
    // when the page changes.
    void setHighlight(const QRectF& mm);
    QRectF highlight() const { return m_highlight; }

signals:
    void pageChanged(int page);
    void statusChanged(const QString& status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSizePixels(int page) const;
    void updateScrollBars();
    void updateStatus();
    const QImage& pageImage(int page);
    QString cacheKey(int page) const;
    // Renders the next and the previous page while the window is idle, so paging on is
    // a blit.
    void prefetchNeighbours();

    bool sourceComplete() const { return !m_source || m_source->complete(); }
    void showPage(int page);

    const PageSource* m_source = nullptr;
    int m_page = 0;
    int m_awaited = 0;
    Zoom m_zoom;
    int m_deadSpace = 30;
    QColor m_pageColor = Qt::white;
    QString m_status;
    QCache<QString, QImage> m_cache;
    QImage m_empty;
    QTimer* m_prefetch;
    QRectF m_highlight;
    // Where the current page is drawn in the viewport.
    QRect pageTarget() const;
};

}  // namespace quira
