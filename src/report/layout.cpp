/*
 * Builds the tree a report is laid out from and finds its parts again by name. Bodies create bands
 * and groups, bands and regions take elements, and a child report hangs below an element as a body
 * of its own. Parents own their children through unique_ptr, so the references handed out stay
 * valid while more are added. The band lists made here fix the order in which the name lookups
 * walk the tree, depth first. Calculated elements also keep their running totals here: they are
 * reset, fed one value at a time and then asked for a result.
 */
#include "report/layout.h"

#include "report/format.h"

#include <algorithm>
#include <cmath>

namespace report {

// ---- elements -------------------------------------------------------------------------

void DBCalc::reset()
{
    m_sum = m_min = m_max = 0;
    m_count = m_records = 0;
}

void DBCalc::accumulate(const QVariant& value)
{
    // Counted before the null check, so Count includes rows whose value is null or not a number,
    // while the other kinds leave them out.
    ++m_records;
    if (value.isNull() || !value.isValid())
        return;
    bool ok = false;
    // The flag tells text that is no number from a real 0; without it such text would enter the
    // average and the minimum as 0.
    const double v = value.toDouble(&ok);
    if (!ok)
        return;
    // The first usable value seeds both extremes. Comparing against the zeros left by reset()
    // would give 0 as the minimum of 5 and 8.
    if (m_count == 0) {
        m_min = m_max = v;
    } else {
        m_min = std::min(m_min, v);
        m_max = std::max(m_max, v);
    }
    m_sum += v;
    ++m_count;
}

// Derives the figure from the running totals without changing them, so it can be read in mid-run.
// For the values 10, null and 20, Count is 3, Sum is 30 and Average is 15, since only the two
// non-null values divide. With no usable value, Sum and Average give 0.0 but Minimum and Maximum
// give null, as 0 would look like a real extreme.
QVariant DBCalc::result() const
{
    switch (calc) {
    case CalcKind::Count:
        return QVariant::fromValue<qint64>(m_records);
    case CalcKind::Sum:
        return m_count ? QVariant(m_sum) : QVariant(0.0);
    case CalcKind::Average:
        return m_count ? QVariant(m_sum / double(m_count)) : QVariant(0.0);
    case CalcKind::Minimum:
        return m_count ? QVariant(m_min) : QVariant();
    case CalcKind::Maximum:
        return m_count ? QVariant(m_max) : QVariant();
    }
    return QVariant();
}

void Variable::setValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        m_value = QVariant();
        return;
    }
    // The value is converted to the declared type on the way in, so value() holds that type
    // whatever the handler passed. An Integer variable given 2.5 stores 3, and -2.5 stores -3.
    switch (type) {
    case VariableType::Integer:
        m_value = QVariant::fromValue<qint64>(qint64(roundHalfAway(value.toDouble(), 0)));
        break;
    case VariableType::Float:
        m_value = value.toDouble();
        break;
    case VariableType::String:
        m_value = value.toString();
        break;
    case VariableType::DateTime:
        m_value = value.toDateTime();
        break;
    case VariableType::Boolean:
        m_value = value.toBool();
        break;
    }
}

bool Image::loadFromData(const QByteArray& bytes)
{
    // Decoded into a local first, because a failed QImage load leaves the image it was called on
    // null and would wipe the current picture.
    QImage loaded;
    if (!loaded.loadFromData(bytes))
        return false;
    picture = loaded;
    return true;
}

// ---- containers -----------------------------------------------------------------------

Label& Container::addLabel(const QString& name, QRectF box, const QString& caption, const Font& font,
                           Qt::Alignment alignment)
{
    // The element is filled in before add() moves it into the container. After that e is empty, so
    // the returned reference is the way to reach it.
    auto e = std::make_unique<Label>(name, box);
    e->caption = caption;
    e->font = font;
    e->alignment = alignment;
    return add(std::move(e));
}

DBText& Container::addText(const QString& name, QRectF box, Pipeline* pipeline, const QString& field,
                           const QString& format, const Font& font, Qt::Alignment alignment)
{
    auto e = std::make_unique<DBText>(name, box);
    // Only the pointer is kept, so the pipeline must outlive the element.
    e->pipeline = pipeline;
    e->field = field;
    e->displayFormat = format;
    e->font = font;
    e->alignment = alignment;
    return add(std::move(e));
}

DBCalc& Container::addCalc(const QString& name, QRectF box, CalcKind calc, Pipeline* pipeline,
                           const QString& field, Group* resetGroup, const QString& format,
                           const Font& font, Qt::Alignment alignment)
{
    auto e = std::make_unique<DBCalc>(name, box);
    e->calc = calc;
    e->pipeline = pipeline;
    e->field = field;
    e->resetGroup = resetGroup;
    e->displayFormat = format;
    e->font = font;
    e->alignment = alignment;
    return add(std::move(e));
}

Variable& Container::addVariable(const QString& name, QRectF box, VariableType type, const QString& format,
                                 const Font& font, Qt::Alignment alignment)
{
    auto e = std::make_unique<Variable>(name, box);
    e->type = type;
    e->displayFormat = format;
    e->font = font;
    e->alignment = alignment;
    return add(std::move(e));
}

SystemVariable& Container::addSystemVariable(const QString& name, QRectF box, SystemKind what,
                                             const QString& format, const Font& font,
                                             Qt::Alignment alignment)
{
    auto e = std::make_unique<SystemVariable>(name, box);
    e->what = what;
    e->displayFormat = format;
    e->font = font;
    e->alignment = alignment;
    return add(std::move(e));
}

Memo& Container::addMemo(const QString& name, QRectF box, Pipeline* pipeline, const QString& field,
                         const Font& font)
{
    auto e = std::make_unique<Memo>(name, box);
    e->pipeline = pipeline;
    e->field = field;
    e->font = font;
    return add(std::move(e));
}

Image& Container::addImage(const QString& name, QRectF box)
{
    return add(std::make_unique<Image>(name, box));
}

Line& Container::addLine(const QString& name, QRectF box, double weight)
{
    auto e = std::make_unique<Line>(name, box);
    e->weight = weight;
    return add(std::move(e));
}

Shape& Container::addShape(const QString& name, QRectF box, QRgb fill)
{
    auto e = std::make_unique<Shape>(name, box);
    e->fill = fill;
    return add(std::move(e));
}

CheckBox& Container::addCheckBox(const QString& name, QRectF box, bool checked)
{
    auto e = std::make_unique<CheckBox>(name, box);
    e->checked = checked;
    return add(std::move(e));
}

Chart& Container::addChart(const QString& name, QRectF box)
{
    return add(std::make_unique<Chart>(name, box));
}

SubReport& Container::addSubReport(const QString& name, QRectF box)
{
    return add(std::make_unique<SubReport>(name, box));
}

Region& Container::addRegion(const QString& name, QRectF box)
{
    return add(std::make_unique<Region>(name, box));
}

// ---- bands, groups, bodies ------------------------------------------------------------

Band& Group::header(double height)
{
    // The name is put together once, at creation: group "grpCliente" gives "grpClienteHeader", the
    // name Report::band() finds. Renaming the group later does not rename the band.
    if (!m_header)
        m_header = std::make_unique<Band>(BandKind::GroupHeader, name + QStringLiteral("Header"), height, m_body);
    return *m_header;
}

Band& Group::footer(double height)
{
    if (!m_footer)
        m_footer = std::make_unique<Band>(BandKind::GroupFooter, name + QStringLiteral("Footer"), height, m_body);
    return *m_footer;
}

// Shared create-on-first-use step for a body's single bands. The height counts only when the band
// is created; a later call with another height returns the existing band as it is. The new band
// points back to this body, which owns it.
std::unique_ptr<Band>& Body::slot(std::unique_ptr<Band>& band, BandKind kind, const QString& suffix, double height)
{
    if (!band)
        band = std::make_unique<Band>(kind, name + suffix, height, this);
    return band;
}

Band& Body::title(double height) { return *slot(m_title, BandKind::Title, QStringLiteral("Title"), height); }
Band& Body::detail(double height) { return *slot(m_detail, BandKind::Detail, QStringLiteral("Detail"), height); }
Band& Body::summary(double height) { return *slot(m_summary, BandKind::Summary, QStringLiteral("Summary"), height); }

Group& Body::addGroup(const QString& name, const QString& field)
{
    m_groups.push_back(std::make_unique<Group>(name, field, this));
    return *m_groups.back();
}

// Lists only the bands that have been created. With groups A and B, A added first, the order is
// title, A header, B header, detail, B footer, A footer, summary.
std::vector<Band*> Body::bands() const
{
    std::vector<Band*> out;
    if (m_title)
        out.push_back(m_title.get());
    for (const auto& g : m_groups)
        if (g->headerBand())
            out.push_back(g->headerBand());
    if (m_detail)
        out.push_back(m_detail.get());
    // Walked in reverse so that the innermost group closes first, mirroring the headers.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        if ((*it)->footerBand())
            out.push_back((*it)->footerBand());
    if (m_summary)
        out.push_back(m_summary.get());
    return out;
}

QSizeF PageSetup::paperSize() const
{
    // Sizes are in millimetres, width first; landscape swaps them, so A4 becomes 297 by 210.
    const QSizeF portrait = paper == Paper::A4 ? QSizeF(210, 297) : QSizeF(215.9, 279.4);
    return orientation == Orientation::Portrait ? portrait : portrait.transposed();
}

// ---- report ---------------------------------------------------------------------------

Report::Report(QString name) : Body(std::move(name)) {}
Report::~Report() = default;

// Registers the pipeline for lookup by name, but does not make it the one the report itself runs
// on; that takes setPipeline().
Pipeline& Report::addPipeline(const QString& name, RowSource* source)
{
    m_pipelines.push_back(std::make_unique<Pipeline>(name, source));
    return *m_pipelines.back();
}

Pipeline& Report::pipelineByName(const QString& name) const
{
    for (const auto& p : m_pipelines)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    throw LayoutError(QStringLiteral("report %1 has no pipeline %2").arg(this->name, name));
}

Band& Report::pageHeader(double height)
{
    return *slot(m_pageHeader, BandKind::PageHeader, QStringLiteral("PageHeader"), height);
}

Band& Report::pageFooter(double height)
{
    return *slot(m_pageFooter, BandKind::PageFooter, QStringLiteral("PageFooter"), height);
}

std::vector<Band*> Report::bands() const
{
    std::vector<Band*> out;
    if (m_pageHeader)
        out.push_back(m_pageHeader.get());
    // Named explicitly, since a plain bands() call would come back to this override and recurse
    // without end.
    const std::vector<Band*> body = Body::bands();
    out.insert(out.end(), body.begin(), body.end());
    if (m_pageFooter)
        out.push_back(m_pageFooter.get());
    return out;
}

namespace {

// Depth-first walk over every band of a body and of its child reports.
template <class Visit>
bool walkBands(const Body& body, Visit&& visit);

// Each call to visit passes exactly one non-null argument: a band, an element or a child body.
// Returning true stops the search, and every level passes that true upwards. An element is visited
// before its contents.
template <class Visit>
bool walkContainer(const Container& c, Visit&& visit)
{
    for (const auto& e : c.elements()) {
        if (visit(static_cast<Band*>(nullptr), e.get(), static_cast<const Body*>(nullptr)))
            return true;
        if (auto* region = dynamic_cast<const Region*>(e.get()))
            if (walkContainer(*region, visit))
                return true;
        if (auto* sub = dynamic_cast<const SubReport*>(e.get())) {
            // The child body is announced before its bands are walked, which lets group() look at
            // its groups; they are not reachable as elements.
            if (visit(static_cast<Band*>(nullptr), nullptr, &sub->child()))
                return true;
            if (walkBands(sub->child(), visit))
                return true;
        }
    }
    return false;
}

// bands() is virtual, so for a Report the walk also covers the page header and footer.
template <class Visit>
bool walkBands(const Body& body, Visit&& visit)
{
    for (Band* band : body.bands()) {
        if (visit(band, static_cast<Element*>(nullptr), static_cast<const Body*>(nullptr)))
            return true;
        if (walkContainer(*band, visit))
            return true;
    }
    return false;
}

}  // namespace

// Gives the first match in walk order, or null when there is none; find() turns that null into a
// LayoutError. If a name occurs twice, the element in the earlier band hides the later one.
Element* Report::findElement(const QString& name) const
{
    Element* found = nullptr;
    walkBands(*this, [&](Band*, Element* e, const Body*) {
        if (e && e->name.compare(name, Qt::CaseInsensitive) == 0) {
            found = e;
            return true;
        }
        return false;
    });
    return found;
}

// Reaches the bands of child reports too. A child takes the name of its SubReport element, so the
// detail band under "subItems" is created as "subItemsDetail".
Band& Report::band(const QString& name) const
{
    Band* found = nullptr;
    walkBands(*this, [&](Band* b, Element*, const Body*) {
        if (b && b->name.compare(name, Qt::CaseInsensitive) == 0) {
            found = b;
            return true;
        }
        return false;
    });
    if (!found)
        throw LayoutError(QStringLiteral("report %1 has no band %2").arg(this->name, name));
    return *found;
}

Group& Report::group(const QString& name) const
{
    Group* found = nullptr;
    auto look = [&](const Body& body) {
        // The loop runs to the end, so among equal names within one body the last group added is
        // returned.
        for (const auto& g : body.groups())
            if (g->name.compare(name, Qt::CaseInsensitive) == 0)
                found = g.get();
    };
    // The report's own groups need this separate look, because the walk passes on only child
    // bodies, not the body it starts from.
    look(*this);
    walkBands(*this, [&](Band*, Element*, const Body* child) {
        if (child)
            look(*child);
        // Also true when the first look succeeded, so the walk then ends at its first band and a
        // child's group cannot replace the report's own.
        return found != nullptr;
    });
    if (!found)
        throw LayoutError(QStringLiteral("report %1 has no group %2").arg(this->name, name));
    return *found;
}

// Searches for the holding element, so an unknown name or an element of another kind throws
// LayoutError from find().
ChildReport& Report::childReport(const QString& name) const
{
    return find<SubReport>(name).child();
}

}  // namespace report
