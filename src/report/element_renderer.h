#pragma once
// Element rendering: what the elements of a band or a region print, as drawing commands
// relative to the band's top-left corner, and how far down they reach.
//
// Elements that shift relative to another one print below it, keeping the design distance
// to its bottom; stretching memos and wrapped texts grow by their lines; a region grows with
// its elements and draws its background behind them. Page numbers and the page count are
// written as templates ("%1", "%2") that the page writer and the end of the pass resolve.
#include "report/document.h"
#include "report/text_metrics.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace report {

class Band;
class Body;
class Element;
class FieldLookup;
class Pipeline;
class Report;
class TextElement;

// A band as printed: its commands relative to its top-left corner and its height.
struct BandInstance {
    double height = 0;
    double x = 0;  // indentation of a child report's bands
    std::vector<Command> commands;
    std::optional<Hit> hit;  // the row it printed, placed with the band (Report::recordHits)
    std::vector<Hit> bars;   // the chart bars it drew, relative to the band (Report::recordHits)
};

class ElementRenderer {
public:
    // Fonts and images go into `resources`' tables; commands refer to them by index.
    ElementRenderer(const Report& report, Document& resources);

    // A new pass starts with empty tables.
    void startPass();

    // Renders `elements` (tops measured from `base`) with their corner at (ox, oy); returns
    // the lowest bottom reached.
    double layout(const std::vector<Element*>& elements, double base, double ox, double oy,
                  std::vector<Command>& out, const Body& body);

    // Every element of `band` but its child reports, stretched when the band stretches.
    BandInstance renderWhole(const Band& band);

    // The bars of the charts rendered since the last call, for `band`, when the report
    // records hits (rectangles as the charts were placed).
    std::vector<Hit> takeBarHits(const Band& band);

private:
    double render(Element& e, double left, double top, std::vector<Command>& out, const Body& body);
    double renderText(TextElement& e, const QString& text, double left, double top, std::vector<Command>& out,
                      bool pending = false);
    QString dataText(Pipeline* pipeline, const QString& field, FieldLookup& lookup, const QString& format,
                     const Body& body);
    int imageIndex(const QImage& image);
    int fontIndex(const Font& font);

    const Report& m_report;
    Document& m_doc;
    TextMetrics m_metrics;
    QHash<qint64, int> m_images;
    QHash<Font, int> m_fonts;  // the document's font table, indexed
    std::vector<Hit> m_bars;   // chart bars since the last takeBarHits
};

}  // namespace report
