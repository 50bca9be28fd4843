#pragma once
// The layout model: a report as a tree of bands, groups and elements, built in C++.
//
//   report::Report r(QStringLiteral("ppReport1"));
//   report::Pipeline& sales = r.addPipeline(QStringLiteral("Q_Vendas"), &rows);
//   r.setPipeline(&sales);
//   r.passes = 2;
//   report::Band& header = r.pageHeader(20);
//   header.addLabel("lblTitulo", {0, 5, 200, 8}, "Vendas", {"Arial", 14, true});
//   report::Group& g = r.addGroup("grpCliente", "CLIENTE");
//   g.header(6).addText("txtCliente", {0, 1, 80, 4}, &sales, "CLIENTE");
//   g.footer(6).addCalc("calcTotal", {150, 1, 30, 4}, report::CalcKind::Sum, &sales,
//                       "VALOR", &g, "#,0.00;-#,0.00", {}, Qt::AlignRight);
//   r.detail(4).addText("txtValor", {150, 0, 30, 4}, &sales, "VALOR", "#,0.00;-#,0.00");
//   r.find<report::Label>("lblTitulo").caption = "Vendas do mês";   // e.g. in a handler
//   report::Document doc = r.generate();                               // pages of commands
//
// Positions and sizes are millimetres: a band's elements from the band's top-left corner
// (inside the page margins), a region's elements from the region's corner. A band with
// `stretch` grows with its stretching elements (memos, child reports, regions); elements
// with `shiftRelativeTo` move down by as much as the element they follow grew.
//
// A child report (SubReport element) prints its own pipeline, groups and bands inside the
// band that holds it, starting at the element's top and flowing over pages; the band's
// elements that shift relative to it (directly or through a region) print after it.
//
// Handlers (std::function<void()>) run before the report and before each band in
// generation order; they may change any element's caption, visibility, field or value,
// hide a band, or move a pipeline. See generator.cpp for the page-breaking rules.
#include "report/chart.h"
#include "report/document.h"
#include "report/pipeline.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPrinter;

namespace report {

class Band;
class Body;
class ChildReport;
class Container;
class Group;
class Report;

using Handler = std::function<void()>;

// A layout error a person can act on (an unknown element name, a wrong element kind).
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class Element {
public:
    enum class Kind {
        Label, DBText, DBCalc, Variable, SystemVariable, Memo, Image, Line, Shape, CheckBox,
        SubReport, Region, Chart
    };

    Element(Kind kind, QString name, QRectF box) : name(std::move(name)), box(box), m_kind(kind) {}
    virtual ~Element() = default;
    Kind kind() const { return m_kind; }

    QString name;
    QRectF box;  // mm within the band or region
    bool visible = true;
    // Printed below this element, keeping the design distance to its bottom.
    Element* shiftRelativeTo = nullptr;
    QVariant tag;  // free for the window (the logo "tried" mark)

private:
    Kind m_kind;
};

// Common look of the elements that print text.
class TextElement : public Element {
public:
    using Element::Element;
    Font font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false;  // break into lines within the width; lines below the box are cut
    bool autoSize = false;  // the box takes the text's width, anchored by the alignment
    // One line wider than the box prints in a smaller size (down to 60 %) so that it keeps to
    // the box instead of running over its neighbours; for columns of figures.
    bool shrinkToFit = false;
    bool stretch = false;   // with wordWrap: the box grows to hold every line
    QRgb background = qRgba(0, 0, 0, 0);  // transparent unless set
};

class Label : public TextElement {
public:
    Label(QString name, QRectF box) : TextElement(Kind::Label, std::move(name), box) {}
    QString caption;
};

class DBText : public TextElement {
public:
    DBText(QString name, QRectF box) : TextElement(Kind::DBText, std::move(name), box) {}
    Pipeline* pipeline = nullptr;  // the band's report pipeline when null
    QString field;
    QString displayFormat;
    FieldLookup lookup;  // the engine's: `field` found in the pipeline
};

enum class CalcKind { Sum, Average, Count, Minimum, Maximum };

// An aggregate over the rows of its (child) report, reset when `resetGroup` starts or, when
// null, once per run of the report that holds it.
class DBCalc : public TextElement {
public:
    DBCalc(QString name, QRectF box) : TextElement(Kind::DBCalc, std::move(name), box) {}
    CalcKind calc = CalcKind::Sum;
    Pipeline* pipeline = nullptr;
    QString field;
    Group* resetGroup = nullptr;
    QString displayFormat;
    FieldLookup lookup;  // the engine's: `field` found in the pipeline

    void reset();
    void accumulate(const QVariant& value);
    // Sum and average as double, count as integer; null before any non-null value (count 0).
    QVariant result() const;

private:
    double m_sum = 0;
    double m_min = 0;
    double m_max = 0;
    qint64 m_count = 0;     // non-null values
    qint64 m_records = 0;   // rows seen
};

enum class VariableType { Integer, Float, String, DateTime, Boolean };

// A value that handlers set and the band prints. An integer variable stores numbers rounded
// half away from zero.
class Variable : public TextElement {
public:
    Variable(QString name, QRectF box) : TextElement(Kind::Variable, std::move(name), box) {}
    VariableType type = VariableType::Float;
    QString displayFormat;

    void setValue(const QVariant& value);
    const QVariant& value() const { return m_value; }
    double asFloat() const { return m_value.toDouble(); }
    qint64 asInteger() const { return m_value.toLongLong(); }

private:
    QVariant m_value;
};

enum class SystemKind { PrintDateTime, PrintDate, PrintTime, PageNumber, PageCount, PageNOfM };

class SystemVariable : public TextElement {
public:
    SystemVariable(QString name, QRectF box) : TextElement(Kind::SystemVariable, std::move(name), box) {}
    SystemKind what = SystemKind::PageNumber;
    QString displayFormat;  // dates; PrintDateTime defaults to "dd/mm/yyyy hh:nn"
    QString pattern = QStringLiteral("Página %1 de %2");  // PageNOfM
};

// Text over any number of lines: wraps within its width and stretches down.
class Memo : public TextElement {
public:
    Memo(QString name, QRectF box) : TextElement(Kind::Memo, std::move(name), box)
    {
        wordWrap = true;
        stretch = true;
    }
    QString text;                  // printed when no field is given
    Pipeline* pipeline = nullptr;  // the band's report pipeline when null
    QString field;
    FieldLookup lookup;  // the engine's: `field` found in the pipeline
};

class Image : public TextElement {  // TextElement only for the shared look; no text
public:
    Image(QString name, QRectF box) : TextElement(Kind::Image, std::move(name), box) {}
    QImage picture;
    bool keepAspect = false;  // false: stretched to the box
    // Loads PNG, BMP or any format Qt reads; false (picture unchanged) when unreadable.
    bool loadFromData(const QByteArray& bytes);
};

class Line : public Element {
public:
    Line(QString name, QRectF box) : Element(Kind::Line, std::move(name), box) {}
    double weight = 0.75;  // points
    bool vertical = false; // horizontal lines run along the box's top, vertical ones its left
    QRgb color = qRgb(0, 0, 0);
};

class Shape : public Element {
public:
    Shape(QString name, QRectF box) : Element(Kind::Shape, std::move(name), box) {}
    QRgb fill = qRgb(255, 255, 255);
    QRgb penColor = qRgb(0, 0, 0);
    double penWidth = 0;  // points; 0 = no border
};

class CheckBox : public Element {
public:
    CheckBox(QString name, QRectF box) : Element(Kind::CheckBox, std::move(name), box) {}
    bool checked = false;
    QRgb color = qRgb(0, 0, 0);
};

// A chart (report/chart.h) drawn inside the box; handlers fill its data before the band prints.
class Chart : public Element {
public:
    Chart(QString name, QRectF box) : Element(Kind::Chart, std::move(name), box) {}
    ChartData data;
    Font font{QStringLiteral("Arial"), 6};  // labels; the title is one size larger, bold
};

// Elements laid out together: a band or a region.
class Container {
public:
    virtual ~Container() = default;

    Label& addLabel(const QString& name, QRectF box, const QString& caption, const Font& font = {},
                    Qt::Alignment alignment = Qt::AlignLeft);
    DBText& addText(const QString& name, QRectF box, Pipeline* pipeline, const QString& field,
                    const QString& format = {}, const Font& font = {},
                    Qt::Alignment alignment = Qt::AlignLeft);
    DBCalc& addCalc(const QString& name, QRectF box, CalcKind calc, Pipeline* pipeline,
                    const QString& field, Group* resetGroup, const QString& format = {},
                    const Font& font = {}, Qt::Alignment alignment = Qt::AlignRight);
    Variable& addVariable(const QString& name, QRectF box, VariableType type,
                          const QString& format = {}, const Font& font = {},
                          Qt::Alignment alignment = Qt::AlignRight);
    SystemVariable& addSystemVariable(const QString& name, QRectF box, SystemKind what,
                                      const QString& format = {}, const Font& font = {},
                                      Qt::Alignment alignment = Qt::AlignLeft);
    Memo& addMemo(const QString& name, QRectF box, Pipeline* pipeline, const QString& field,
                  const Font& font = {});
    Image& addImage(const QString& name, QRectF box);
    Line& addLine(const QString& name, QRectF box, double weight = 0.75);
    Shape& addShape(const QString& name, QRectF box, QRgb fill);
    CheckBox& addCheckBox(const QString& name, QRectF box, bool checked = false);
    Chart& addChart(const QString& name, QRectF box);
    class SubReport& addSubReport(const QString& name, QRectF box);
    class Region& addRegion(const QString& name, QRectF box);

    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

protected:
    template <class T>
    T& add(std::unique_ptr<T> element)
    {
        T& ref = *element;
        m_elements.push_back(std::move(element));
        return ref;
    }

private:
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A box of elements that moves as one (usually below a child report) and grows with them.
class Region : public Element, public Container {
public:
    Region(QString name, QRectF box) : Element(Kind::Region, std::move(name), box) {}
    QRgb fill = qRgba(0, 0, 0, 0);
    double penWidth = 0;
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band : public Container {
public:
    Band(BandKind kind, QString name, double height, Body* body)
        : name(std::move(name)), height(height), m_kind(kind), m_body(body) {}
    BandKind kind() const { return m_kind; }
    Body& body() const { return *m_body; }

    QString name;
    double height;         // mm
    bool stretch = false;  // dynamic height
    bool visible = true;
    Handler beforePrint;

private:
    BandKind m_kind;
    Body* m_body;
};

class Group {
public:
    Group(QString name, QString field, Body* body) : name(std::move(name)), field(std::move(field)), m_body(body) {}

    QString name;
    QString field;             // breaks when this field's value changes
    FieldLookup lookup;        // the engine's: `field` found in the body's pipeline
    bool keepTogether = false; // starts on a new page when the whole group does not fit
    bool reprintHeader = false;  // header repeated at the top of a page the group continues on
    bool newPage = false;      // each group after the first starts a new page

    Band& header(double height);  // created on first call, then returned (height unchanged)
    Band& footer(double height);
    Band* headerBand() const { return m_header.get(); }
    Band* footerBand() const { return m_footer.get(); }

private:
    Body* m_body;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
};

// What a report and a child report share: a pipeline, groups and the body bands.
class Body {
public:
    explicit Body(QString name) : name(std::move(name)) {}
    virtual ~Body() = default;

    QString name;
    Pipeline* pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline* pipeline) { m_pipeline = pipeline; }

    Band& title(double height);
    Band& detail(double height);
    Band& summary(double height);
    Band* titleBand() const { return m_title.get(); }
    Band* detailBand() const { return m_detail.get(); }
    Band* summaryBand() const { return m_summary.get(); }

    // Groups nest in the order they are added: the first is the outermost.
    Group& addGroup(const QString& name, const QString& field);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    // Every band of this body (not of its child reports), in layout order.
    virtual std::vector<Band*> bands() const;

protected:
    std::unique_ptr<Band>& slot(std::unique_ptr<Band>& band, BandKind kind, const QString& suffix, double height);

private:
    Pipeline* m_pipeline = nullptr;
    std::unique_ptr<Band> m_title;
    std::unique_ptr<Band> m_detail;
    std::unique_ptr<Band> m_summary;
    std::vector<std::unique_ptr<Group>> m_groups;
};

class ChildReport : public Body {
public:
    using Body::Body;
    // Rows print only where `detailField` equals the master pipeline's current `masterField`.
    void restrictTo(const QString& detailField, Pipeline* master, const QString& masterField)
    {
        m_detailField = detailField;
        m_master = master;
        m_masterField = masterField;
    }
    const QString& detailField() const { return m_detailField; }
    Pipeline* master() const { return m_master; }
    const QString& masterField() const { return m_masterField; }

    bool printWhenEmpty = false;  // title and summary even without rows

private:
    QString m_detailField;
    Pipeline* m_master = nullptr;
    QString m_masterField;
};

class SubReport : public Element {
public:
    SubReport(QString name, QRectF box)
        : Element(Kind::SubReport, name, box), m_child(std::make_unique<ChildReport>(name)) {}
    ChildReport& child() const { return *m_child; }
    bool keepTogether = false;  // moves whole to the next page rather than split

private:
    std::unique_ptr<ChildReport> m_child;
};

enum class Paper { A4, Letter };
enum class Orientation { Portrait, Landscape };
enum class Device { Screen, Printer, PdfFile };

struct PageSetup {
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};  // mm: left, top, right, bottom

    QSizeF paperSize() const;  // mm, as oriented
};

// Where a generation is, for a progress display: the pass, the bands generated so far in
// this generation (every pass counted), the page being filled (1-based).
struct GenerationProgress {
    int pass = 0;
    int bands = 0;
    int page = 0;
};

class Report : public Body {
public:
    explicit Report(QString name = QStringLiteral("ppReport"));
    ~Report() override;

    PageSetup page;
    int passes = 1;  // 2: pages are generated twice; the page count is known in the second
    Device device = Device::Screen;
    QString fileName;            // PDF file, or the printer's output file
    bool showPrintDialog = true;
    bool allowPrintToFile = false;
    QString documentTitle;       // PDF and print job title
    bool recordHits = false;     // pages keep, per band printed from a data row, its row and rectangle (Page::hits)
    Handler beforePrint;
    // Called on the generating thread before each band of the body and its child reports
    // (page headers and footers aside); throwing from it stops the generation there.
    std::function<void(const GenerationProgress&)> onProgress;

    Pipeline& addPipeline(const QString& name, RowSource* source);
    Pipeline& pipelineByName(const QString& name) const;

    Band& pageHeader(double height);
    Band& pageFooter(double height);
    Band* pageHeaderBand() const { return m_pageHeader.get(); }
    Band* pageFooterBand() const { return m_pageFooter.get(); }
    std::vector<Band*> bands() const override;

    // Lookup by name (case ignored) through every band, region and child report.
    Element* findElement(const QString& name) const;
    template <class T>
    T& find(const QString& name) const
    {
        Element* e = findElement(name);
        if (!e)
            throw LayoutError(QStringLiteral("report %1 has no element %2").arg(this->name, name));
        T* typed = dynamic_cast<T*>(e);
        if (!typed)
            throw LayoutError(QStringLiteral("element %1 of report %2 is of another kind").arg(name, this->name));
        return *typed;
    }
    Band& band(const QString& name) const;
    Group& group(const QString& name) const;
    ChildReport& childReport(const QString& name) const;

    // Generation (generator.cpp). Handlers see these while it runs.
    Document generate();
    // Generates into `sink`, page by page: for long reports, whose pages need not all be in
    // memory at once, and for showing the first pages while the rest generate. Handlers run
    // on the calling thread, which may be a worker thread: they read the layout, its
    // pipelines and their own state, never a widget.
    void generate(PageSink& sink);
    int currentPass() const { return m_pass; }
    bool secondPass() const { return m_pass == 2; }
    int pageNumber() const { return m_pageNumber; }
    int pageCount() const { return m_pageCount; }  // 0 until known (second pass)
    QDateTime printDateTime() const { return m_printDateTime; }

private:
    friend class Generator;
    friend class PageWriter;
    std::vector<std::unique_ptr<Pipeline>> m_pipelines;
    std::unique_ptr<Band> m_pageHeader;
    std::unique_ptr<Band> m_pageFooter;
    int m_pass = 0;
    int m_pageNumber = 0;
    int m_pageCount = 0;
    QDateTime m_printDateTime;
};

}  // namespace report
