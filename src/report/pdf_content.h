#pragma once
// PdfPageContent: one report page as a PDF content stream, one function per kind of drawing
// command.
//
// The stream starts with a transform to millimetres, y down, as the report's commands are;
// texts undo the flip in their text matrix. Fonts, images and transparency states are the
// writer's (PdfResources): the content names them and remembers which it named, for the
// page's resource dictionary.
#include "report/document.h"

#include <QByteArray>
#include <QImage>
#include <map>
#include <utility>
#include <vector>

namespace report {

class PdfFontFace;

// An object of the file and the name a page's content calls it by.
using PdfNamedObject = std::pair<int, QByteArray>;

// The file's shared resources, given their object numbers on first use.
class PdfResources {
public:
    virtual ~PdfResources() = default;
    virtual PdfFontFace& face(const Font& font) = 0;
    virtual PdfNamedObject image(const QImage& picture) = 0;
    // A graphics state filling and stroking with `alpha` (0..255).
    virtual PdfNamedObject alphaState(int alpha) = 0;
};

class PdfPageContent {
public:
    // `tables`: the fonts and images the page's commands refer to by index; pending
    // page-count texts print `pageCount`.
    PdfPageContent(PdfResources& resources, const Document& tables, int pageCount, double pageHeightPt);

    void add(const Command& c);
    // The finished stream (uncompressed).
    QByteArray finish();

    // Name -> object number of the fonts, images and graphics states the page names, in the
    // order of their names, so the same pages make the same file.
    using Names = std::map<QByteArray, int>;
    const Names& fonts() const { return m_fonts; }
    const Names& xobjects() const { return m_xobjects; }
    const Names& states() const { return m_states; }

private:
    void text(const Command& c);
    void line(const Command& c);
    void rect(const Command& c);
    void image(const Command& c);
    void checkBox(const Command& c);
    void underline(QRgb color, double thickness, double x, double y, double width);
    void setFill(QRgb color);
    // Opens a graphics state with the colour's alpha when it is not opaque.
    bool withAlpha(QRgb color);

    PdfResources& m_resources;
    const Document& m_tables;
    int m_pageCount;
    QByteArray m_out;
    Names m_fonts;
    Names m_xobjects;
    Names m_states;
    std::vector<PdfFontFace*> m_faceOf;  // by font index
    QRgb m_fill = qRgb(0, 0, 0);
    bool m_fillSet = false;
};

}  // namespace report
