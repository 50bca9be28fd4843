#pragma once
// A generated report: pages of device-independent drawing commands.
//
// Positions are millimetres from the top-left corner of the paper (margins included).
// Fonts and images live once in the document's tables; commands refer to them by index, so
// a 500-page report carrying one logo holds one image. Devices (render.h) draw pages from
// here at any scale; nothing in a document depends on a window or a printer.
#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace report {

// A font as a layout names it; resolved through fontconfig when drawn (Arial finds Liberation
// Sans, Verdana finds DejaVu Sans).
struct Font {
    QString family = QStringLiteral("Arial");
    double size = 8;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = qRgb(0, 0, 0);

    bool operator==(const Font&) const = default;
};

inline size_t qHash(const Font& font, size_t seed = 0)
{
    return qHashMulti(seed, font.family, font.size, font.bold, font.italic, font.underline, font.color);
}

struct Command {
    enum class Kind : quint8 { Text, Line, Rect, Image, CheckBox };
    // System values that are known only once the page is placed or the report ends.
    enum class Pending : quint8 { None, PageNumber, PageCount, PageNOfM };

    Kind kind = Kind::Text;
    Pending pending = Pending::None;
    bool checked = false;   // check box
    quint16 align = 0;      // Qt::Alignment of a text within its rectangle
    qint32 style = -1;      // font index (text, check box size) or image index
    float x = 0, y = 0, w = 0, h = 0;  // rectangle; a line runs from (x, y) to (x + w, y + h)
    float weight = 0;       // pen width in points (line, rectangle border); 0 = no border
    QRgb color = qRgb(0, 0, 0);        // text, line, border, check glyph
    QRgb fill = qRgba(0, 0, 0, 0);     // rectangle fill; transparent = none
    QString text;           // text; while pending, the template ("%1", "%1 / %2")

    QRectF rect() const { return QRectF(x, y, w, h); }
    void setRect(const QRectF& r)
    {
        x = float(r.x());
        y = float(r.y());
        w = float(r.width());
        h = float(r.height());
    }
};

// Where a band printed from a data row landed on its page, and which row it printed, or where
// a chart drew a bar and for which category: what a viewer hit-tests to go from a line or a
// bar to its data. Recorded only when the report asks for it (Report::recordHits); drawing
// and the PDF ignore it.
struct Hit {
    QString band;       // the band's name
    qint32 kind = 0;    // the band's BandKind, as a number
    QString field;      // a group band's group field; empty for other bands
    QString pipeline;   // the pipeline whose current row the band printed; empty for a bar
    qint32 record = 0;  // that row's number in its pipeline (1-based); 0 for a bar
    float x = 0, y = 0, w = 0, h = 0;  // the band's or the bar's rectangle on the page, mm
    QString chart;      // a bar: the chart element's name; empty for a band
    QString category;   // a bar: its category's key (ChartData::keys, else the category)

    QRectF rect() const { return QRectF(x, y, w, h); }
    bool operator==(const Hit&) const = default;
};

struct Page {
    std::vector<Command> commands;
    std::vector<Hit> hits;  // in printing order; empty unless the report records them
};

struct Document {
    QSizeF paperSize;  // mm, as oriented (landscape A4 is 297 x 210)
    std::vector<Font> fonts;
    std::vector<QImage> images;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Index of `font` in the table, adding it when new.
    int fontIndex(const Font& font);
    // Every text command of page `index` (0-based), in drawing order; handy for checks.
    QStringList texts(int index) const;
};

// The text a command prints in a report of `pageCount` pages: a pending page-count template
// takes the count, or an ellipsis while the count is not known yet (0).
QString printedText(const Command& command, int pageCount);

// Receives pages while a report generates (Report::generate(PageSink&)), one at a time, so
// that a report of any length needs memory for one page only.
class PageSink {
public:
    virtual ~PageSink() = default;
    // A pass begins. `resources` (paper size, fonts, images; no pages) lives until the pass
    // ends and grows as pages need more: pages of this pass refer to its tables by index.
    virtual void passStarted(int pass, const Document& resources)
    {
        (void)pass;
        (void)resources;
    }
    // Page `number` (1-based) of `pass` is complete but for its page-count templates, which
    // stay pending (Command::pending): the count is known when the pass ends.
    virtual void pageFinished(int pass, int number, Page&& page) = 0;
    virtual void passFinished(int pass, int pageCount)
    {
        (void)pass;
        (void)pageCount;
    }
};

}  // namespace report
