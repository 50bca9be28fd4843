#pragma once
// PdfFontFace: one font face (family, weight, slant) of a PDF file, and its texts as glyph
// strings.
//
// Characters map to glyphs once per face; a text becomes one TJ string of glyph ids with the
// font's kerning between each pair ("[<0024> -12 <0025>]", thousandths of an em, as PDF
// counts them) and its width in font units, so the page places it as the layout measured it.
// The face remembers the glyphs used and the text each stands for: the subset and the Unicode
// map of the file (report/truetype_subset.h).
#include "report/document.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace report {

class PdfFontFace {
public:
    // The face the screen draws `font` with (fontconfig's match, as Qt's painter); throws
    // PdfFallback (report/pdf_writer.h) when it has no TrueType outlines.
    static std::unique_ptr<PdfFontFace> open(const Font& font);

    // A text's glyph string with its kerning, and its width in font units.
    struct Run {
        QByteArray glyphs;
        double width = 0;
    };
    // Throws PdfFallback for a character above U+0020 the face has no glyph for.
    Run run(const QString& text);

    const QRawFont& raw() const { return m_raw; }
    double unitsPerEm() const { return m_unitsPerEm; }
    double ascent() const { return m_ascent; }    // font units
    double descent() const { return m_descent; }  // font units, positive
    double underlinePosition() const { return m_underlinePosition; }
    double underlineThickness() const { return m_underlineThickness; }
    // Advance of a glyph this face has mapped, font units.
    double advance(quint32 glyph) const { return m_advanceOf.value(glyph); }
    // Glyph -> the text it stands for, for every glyph a run used.
    const std::map<quint32, QString>& used() const { return m_used; }

    int object = 0;  // the Type0 font's object number in the file
    QByteArray resourceName;

private:
    PdfFontFace() = default;
    quint32 glyph(uint codePoint);
    double kern(quint32 left, quint32 right);

    QRawFont m_raw;  // at unitsPerEm pixels: advances in font units
    double m_unitsPerEm = 1000;
    double m_ascent = 0;
    double m_descent = 0;
    double m_underlinePosition = 0;
    double m_underlineThickness = 0;
    QHash<uint, quint32> m_glyphOf;      // code point -> glyph
    QHash<quint32, double> m_advanceOf;  // glyph -> advance, font units
    QHash<quint64, double> m_kerning;    // glyph pair -> adjustment, font units
    std::map<quint32, QString> m_used;   // glyph -> text it stands for
    std::vector<bool> m_isUsed;          // by glyph: in `m_used` already
    // Latin-1 characters, which are nearly every character printed: glyph (0 unknown yet)
    // and the kerning of each pair, looked up without hashing.
    std::array<quint32, 256> m_latinGlyph{};
    std::vector<double> m_latinKern = std::vector<double>(256 * 256, std::numeric_limits<double>::quiet_NaN());
};

}  // namespace report
