/*
 * Turns a page's drawing commands into PDF operators, appended to one byte string that the
 * constructor opens with a transform and finish() closes. add() sends each command to the function
 * for its kind, which writes coordinates in millimetres and asks the shared resources for a font,
 * picture or alpha state when it needs one. The name and object number that come back go into a
 * map, from which the page's resource dictionary is built afterwards. Each q must meet its Q, or
 * its state leaks into the commands that follow.
 */
#include "report/pdf_content.h"

#include "report/pdf_font.h"
#include "report/pdf_syntax.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double mmToPt = 72.0 / 25.4;
constexpr double pointInMm = 25.4 / 72.0;

void appendPoint(QByteArray& out, double x, double y, const char* op)
{
    appendPdfNumber(out, x);
    out.append(' ');
    appendPdfNumber(out, y);
    out.append(op);
}

}  // namespace

// The matrix sends (x, y) in millimetres to (k x, height - k y) in points, so on a page 842 points
// high y = 0 lands on the top edge. Only references to the resources and tables are kept, so both
// must outlive this object.
PdfPageContent::PdfPageContent(PdfResources& resources, const Document& tables, int pageCount, double pageHeightPt)
    : m_resources(resources), m_tables(tables), m_pageCount(pageCount), m_faceOf(tables.fonts.size(), nullptr)
{
    m_out.reserve(32 * 1024);
    m_out.append("q ");
    appendPdfNumber(m_out, mmToPt);
    m_out.append(" 0 0 ");
    appendPdfNumber(m_out, -mmToPt);
    m_out.append(" 0 ");
    appendPdfNumber(m_out, pageHeightPt);
    m_out.append(" cm\n");
}

void PdfPageContent::add(const Command& c)
{
    switch (c.kind) {
    case Command::Kind::Text:
        text(c);
        break;
    case Command::Kind::Line:
        line(c);
        break;
    case Command::Kind::Rect:
        rect(c);
        break;
    case Command::Kind::Image:
        image(c);
        break;
    case Command::Kind::CheckBox:
        checkBox(c);
        break;
    }
}

// Moves the stream out, so it is called once, after the last add(); the name maps stay readable.
QByteArray PdfPageContent::finish()
{
    m_out.append("Q\n");
    return std::move(m_out);
}

// Skips the operator while the last colour written still holds. Clearing m_fillSet makes the next
// text write its colour again.
void PdfPageContent::setFill(QRgb color)
{
    if (!m_fillSet || m_fill != color) {
        appendPdfColor(m_out, color, "rg");
        m_fill = color;
        m_fillSet = true;
    }
}

// Returns true when it opened a q, which the caller must then close with a Q.
bool PdfPageContent::withAlpha(QRgb color)
{
    if (qAlpha(color) == 255)
        return false;
    const PdfNamedObject state = m_resources.alphaState(qAlpha(color));
    m_states.emplace(state.second, state.first);
    m_out.append("q /").append(state.second).append(" gs\n");
    return true;
}

void PdfPageContent::text(const Command& c)
{
    if (c.style < 0 || size_t(c.style) >= m_tables.fonts.size())
        return;
    const Font& font = m_tables.fonts[size_t(c.style)];
    PdfFontFace*& face = m_faceOf[size_t(c.style)];
    if (!face)
        face = &m_resources.face(font);
    QString text = c.pending == Command::Pending::None ? c.text : printedText(c, m_pageCount);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    if (text.isEmpty())
        return;
    const PdfFontFace::Run run = face->run(text);
    m_fonts.emplace(face->resourceName, face->object);
    const double size = font.size * pointInMm;  // em in mm
    const double unit = size / face->unitsPerEm();
    const double textWidth = run.width * unit;
    const Qt::Alignment align(c.align);
    // In a box 50 mm wide at x = 10, a text 20 mm wide starts at 10, 25 or 40 for left, centre and
    // right.
    double x = c.x;
    if (align & Qt::AlignRight)
        x = c.x + c.w - textWidth;
    else if (align & Qt::AlignHCenter)
        x = c.x + (c.w - textWidth) / 2;
    const double ascent = face->ascent() * unit, descent = face->descent() * unit;
    // With c.y = 100, c.h = 10, ascent 4 and descent 1, the baseline is 104 at the top, 106.5
    // centred and 109 at the bottom.
    double baseline = c.y + ascent;
    if (align & Qt::AlignBottom)
        baseline = c.y + c.h - descent;
    else if (align & Qt::AlignVCenter)
        baseline = c.y + (c.h - (ascent + descent)) / 2 + ascent;
    setFill(c.color);
    const bool alpha = withAlpha(c.color);
    // The -1 in the text matrix turns the glyphs upright again under the flipped page transform.
    m_out.append("BT /").append(face->resourceName).append(' ');
    appendPdfNumber(m_out, size);
    m_out.append(" Tf 1 0 0 -1 ");
    appendPoint(m_out, x, baseline, " Tm ");
    m_out.append(run.glyphs).append(" TJ ET\n");
    if (font.underline)
        underline(c.color, std::max(face->underlineThickness() * unit, 0.05), x,
                  baseline + face->underlinePosition() * unit, textWidth);
    if (alpha) {
        m_out.append("Q\n");
        m_fillSet = false;
    }
}

void PdfPageContent::underline(QRgb color, double thickness, double x, double y, double width)
{
    m_out.append("q ");
    appendPdfColor(m_out, color, "RG");
    appendPdfNumber(m_out, thickness);
    m_out.append(" w 0 J ");
    appendPoint(m_out, x, y, " m ");
    appendPoint(m_out, x + width, y, " l S Q\n");
}

void PdfPageContent::line(const Command& c)
{
    m_out.append("q ");
    appendPdfColor(m_out, c.color, "RG");
    // With alpha two q's are open: the Q after the S closes the inner one, the last Q the outer
    // one.
    const bool alpha = withAlpha(c.color);
    appendPdfNumber(m_out, std::max(0.02, c.weight * pointInMm));
    m_out.append(" w 0 J ");
    appendPoint(m_out, c.x, c.y, " m ");
    appendPoint(m_out, c.x + c.w, c.y + c.h, " l S Q\n");
    if (alpha)
        m_out.append("Q\n");
}

void PdfPageContent::rect(const Command& c)
{
    const bool fill = qAlpha(c.fill) > 0;
    const bool stroke = c.weight > 0;
    if (!fill && !stroke)
        return;
    m_out.append("q ");
    if (fill) {
        appendPdfColor(m_out, c.fill, "rg");
        if (qAlpha(c.fill) != 255) {
            const PdfNamedObject state = m_resources.alphaState(qAlpha(c.fill));
            m_states.emplace(state.second, state.first);
            m_out.append('/').append(state.second).append(" gs ");
        }
    }
    if (stroke) {
        appendPdfColor(m_out, c.color, "RG");
        appendPdfNumber(m_out, c.weight * pointInMm);
        m_out.append(" w ");
    }
    appendPoint(m_out, c.x, c.y, " ");
    appendPoint(m_out, c.w, c.h, fill && stroke ? " re B Q\n" : fill ? " re f Q\n" : " re S Q\n");
    m_fillSet = false;
}

void PdfPageContent::image(const Command& c)
{
    if (c.style < 0 || size_t(c.style) >= m_tables.images.size())
        return;
    const PdfNamedObject xobject = m_resources.image(m_tables.images[size_t(c.style)]);
    m_xobjects.emplace(xobject.second, xobject.first);
    m_out.append("q ");
    // A picture fills the unit square with y up, so the negative height puts its top at c.y: for
    // c.y = 20 and c.h = 40, 0 maps to 60 and 1 to 20.
    appendPdfNumber(m_out, c.w);
    m_out.append(" 0 0 ");
    appendPdfNumber(m_out, -c.h);
    m_out.append(' ');
    appendPoint(m_out, c.x, c.y + c.h, " cm /");
    m_out.append(xobject.second).append(" Do Q\n");
}

void PdfPageContent::checkBox(const Command& c)
{
    // As the screen draws it: a square inset by a tenth, a tick when checked.
    const double side = c.w;
    const double px = 25.4 / 1200;  // one pixel of the screen device's 1200 dpi twin
    const double bx = c.x + side * 0.1, by = c.y + side * 0.1, bs = side * 0.8;
    m_out.append("q ");
    appendPdfColor(m_out, c.color, "RG");
    appendPdfNumber(m_out, std::max(side * 0.08, 0.5 * px));
    m_out.append(" w 0 j ");
    appendPoint(m_out, bx, by, " ");
    appendPoint(m_out, bs, bs, " re S");
    if (c.checked) {
        m_out.append(' ');
        appendPdfNumber(m_out, std::max(side * 0.12, 0.7 * px));
        m_out.append(" w 1 J 1 j ");
        // Fractions of the square's side from its top left corner. With c.w = 5 the square is
        // inset by 0.5 and 4 wide, so the tick starts at (1.3, 2.7) from the command's corner.
        const double points[3][2] = {{0.2, 0.55}, {0.42, 0.78}, {0.82, 0.22}};
        for (int i = 0; i < 3; ++i)
            appendPoint(m_out, bx + bs * points[i][0], by + bs * points[i][1], i == 0 ? " m " : " l ");
        m_out.append("S");
    }
    m_out.append(" Q\n");
}

}  // namespace report
