#pragma once
// TrueType subsets for embedding: a font program with only the outlines a document uses.
//
// A subset keeps every glyph id (the glyphs not kept are empty), so a document's glyph codes
// need no renumbering, and it keeps the tables a renderer needs to draw and hint those
// glyphs the way the full font does: cmap, cvt, fpgm, hhea, hmtx, maxp, name, OS/2, post,
// prep, with new glyf and loca (long offsets) and head's checksum adjusted. Kerning is not
// the subset's business: the PDF writer places each pair itself (report/pdf_font.h).
#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <array>
#include <optional>
#include <set>

namespace report {

// The font program with the outlines of `keep`, of glyph 0 and of every component a kept
// composite glyph is made of. Empty when the font has no TrueType outlines (no glyf/loca).
QByteArray subsetTrueType(const QRawFont& font, std::set<quint32> keep);

// The PostScript name from the font's name table (id 6), letters, digits, '_', '.' and '-'
// only; else the family without blanks; else "Font".
QString postScriptName(const QRawFont& font);

// The head table's box of all glyphs (xMin, yMin, xMax, yMax) in font units, when it has one.
std::optional<std::array<double, 4>> fontBoundingBox(const QRawFont& font);

}  // namespace report
