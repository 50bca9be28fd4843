/*
 * Opens the face that matches a report font and turns texts into glyph strings for a PDF page.
 * run() goes through a text once, asking glyph() for characters and kern() for pairs, and both
 * keep their answers so that repeated text costs only lookups. On the way it records each glyph
 * used with its text. The subset and the Unicode map are made from that record, so they must come
 * after the last run().
 */
#include "report/pdf_font.h"

#include "report/pdf_syntax.h"
#include "report/pdf_writer.h"
#include "report/text_metrics.h"

#include <QFont>
#include <cmath>

namespace report {

std::unique_ptr<PdfFontFace> PdfFontFace::open(const Font& font)
{
    std::unique_ptr<PdfFontFace> made(new PdfFontFace);
    made->m_raw = QRawFont::fromFont(toQFont(font, 12));
    if (!made->m_raw.isValid() || made->m_raw.fontTable("glyf").isEmpty())
        throw PdfFallback("font " + font.family.toStdString() + " has no TrueType outlines");
    made->m_unitsPerEm = made->m_raw.unitsPerEm();
    // One pixel per font unit, so the metrics read below are in font units. They must be read
    // after this call; the size 12 above is only a placeholder.
    made->m_raw.setPixelSize(made->m_unitsPerEm);
    made->m_ascent = made->m_raw.ascent();
    made->m_descent = made->m_raw.descent();
    made->m_underlinePosition = made->m_raw.underlinePosition();
    made->m_underlineThickness = made->m_raw.lineThickness();
    return made;
}

quint32 PdfFontFace::glyph(uint codePoint)
{
    auto it = m_glyphOf.constFind(codePoint);
    if (it != m_glyphOf.constEnd())
        return it.value();
    QChar chars[2];
    int n = 0;
    if (QChar::requiresSurrogates(codePoint)) {
        chars[0] = QChar(QChar::highSurrogate(codePoint));
        chars[1] = QChar(QChar::lowSurrogate(codePoint));
        n = 2;
    } else {
        chars[0] = QChar(char16_t(codePoint));
        n = 1;
    }
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    if (!m_raw.glyphIndexesForChars(chars, n, glyphs, &count) || count < 1)
        glyphs[0] = 0;
    // Characters up to U+0020 may keep glyph 0; for others the exception leaves before anything is
    // cached.
    if (glyphs[0] == 0 && codePoint > 0x20)
        throw PdfFallback("font " + m_raw.familyName().toStdString() + " has no glyph for U+"
                          + QString::number(codePoint, 16).toStdString());
    QPointF advance;
    m_raw.advancesForGlyphIndexes(&glyphs[0], &advance, 1, QRawFont::UseDesignMetrics);
    m_advanceOf.insert(glyphs[0], advance.x());
    m_glyphOf.insert(codePoint, glyphs[0]);
    return glyphs[0];
}

PdfFontFace::Run PdfFontFace::run(const QString& text)
{
    Run r;
    r.glyphs.reserve(2 + text.size() * 5);
    r.glyphs.append("[<");
    quint32 previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        uint cp = text[i].unicode();
        const qsizetype start = i;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        quint32 g = 0;
        if (cp < 256) {
            quint32& known = m_latinGlyph[cp];
            if (!known)
                known = glyph(cp) + 1;  // + 1: glyph 0 is a real answer for a blank
            g = known - 1;
        } else {
            g = glyph(cp);
        }
        double k = 0;
        if (start > 0) {
            const uint pc = text[start - 1].unicode();
            if (cp < 256 && pc < 256) {
                // NaN marks a pair not looked up yet, since 0 is a real answer.
                double& known = m_latinKern[pc * 256 + cp];
                if (std::isnan(known))
                    known = kern(previous, g);
                k = known;
            } else {
                k = kern(previous, g);
            }
        }
        if (start > 0 && std::abs(k) > 1e-6) {
            r.glyphs.append("> ");
            // TJ subtracts its numbers, hence the minus: a kerning of -80 units at 2048 per em is
            // written as 39.063 and pulls the next glyph closer.
            appendPdfNumber(r.glyphs, -k * 1000.0 / m_unitsPerEm);
            r.glyphs.append(" <");
        }
        appendHex4(r.glyphs, g);
        r.width += m_advanceOf.value(g) + k;
        previous = g;
        if (g >= m_isUsed.size())
            m_isUsed.resize(g + 1024);
        if (!m_isUsed[g]) {
            m_isUsed[g] = true;
            // The first text to use a glyph is the one kept, with both halves of a surrogate pair.
            m_used.emplace(g, text.mid(start, i - start + 1));
        }
    }
    r.glyphs.append(">]");
    return r;
}

double PdfFontFace::kern(quint32 left, quint32 right)
{
    const quint64 key = (quint64(left) << 32) | right;
    auto it = m_kerning.constFind(key);
    if (it != m_kerning.constEnd())
        return it.value();
    const quint32 pair[2] = {left, right};
    QPointF plain[2], kerned[2];
    m_raw.advancesForGlyphIndexes(pair, plain, 2, QRawFont::UseDesignMetrics);
    m_raw.advancesForGlyphIndexes(pair, kerned, 2, QRawFont::UseDesignMetrics | QRawFont::KernedAdvances);
    // The pair's kerning shows in the left glyph's advance, so the right one's is ignored.
    const double adjustment = kerned[0].x() - plain[0].x();
    m_kerning.insert(key, adjustment);
    return adjustment;
}

}  // namespace report
