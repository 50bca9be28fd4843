// A face's texts as PDF glyph strings: each kerned pair carries the font's own adjustment,
// the width is the kerned width, and the glyphs used remember the text they stand for.
#include "report/pdf_font.h"

#include "report/pdf_syntax.h"
#include "report/pdf_writer.h"
#include "report/text_metrics.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Advances (font units) of `text`'s glyphs, plain and with the font's kerning.
struct Metrics {
    QVector<quint32> glyphs;
    QVector<QPointF> plain;
    QVector<QPointF> kerned;
};

Metrics metricsOf(const Font& font, const QString& text)
{
    QRawFont raw = QRawFont::fromFont(toQFont(font, 12));
    raw.setPixelSize(raw.unitsPerEm());
    Metrics m;
    m.glyphs = raw.glyphIndexesForString(text);
    m.plain = raw.advancesForGlyphIndexes(m.glyphs, QRawFont::UseDesignMetrics);
    m.kerned = raw.advancesForGlyphIndexes(m.glyphs, QRawFont::UseDesignMetrics | QRawFont::KernedAdvances);
    return m;
}

TEST(PdfFontFace, RunCarriesTheFontsKerningBetweenEachPair)
{
    struct Case {
        const char* name;
        Font font;
        QString text;
    } cases[] = {
        {"sans capitals", Font{"Arial", 10}, QStringLiteral("AVATAR LTDA")},
        {"sans bold", Font{"Arial", 10, true}, QStringLiteral("VAT Yo")},
        {"second family", Font{"Verdana", 8}, QStringLiteral("AVAT Tova")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfFontFace> face = PdfFontFace::open(c.font);
        const Metrics m = metricsOf(c.font, c.text);
        QByteArray expected = "[<";
        double width = 0;
        int kernedPairs = 0;
        for (int i = 0; i < m.glyphs.size(); ++i) {
            const double k = i + 1 < m.glyphs.size() ? m.kerned[i].x() - m.plain[i].x() : 0;
            expected += QByteArray::number(m.glyphs[i], 16).rightJustified(4, '0').toUpper();
            width += m.plain[i].x() + k;
            if (std::abs(k) > 1e-6) {
                ++kernedPairs;
                expected += "> ";
                appendPdfNumber(expected, -k * 1000.0 / face->unitsPerEm());
                expected += " <";
            }
        }
        expected += ">]";
        // The font kerns some of these pairs, or the case shows nothing.
        ASSERT_GT(kernedPairs, 0);
        const PdfFontFace::Run run = face->run(c.text);
        EXPECT_EQ(run.glyphs, expected);
        EXPECT_NEAR(run.width, width, 1e-6);
    }
}

TEST(PdfFontFace, UsedGlyphsStandForTheirCharacters)
{
    std::unique_ptr<PdfFontFace> face = PdfFontFace::open(Font{"Arial", 10});
    face->run(QStringLiteral("Ação"));
    face->run(QStringLiteral("ãA"));
    const Metrics m = metricsOf(Font{"Arial", 10}, QStringLiteral("Ação"));
    ASSERT_EQ(face->used().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(face->used().at(m.glyphs[i]), QString(QStringLiteral("Ação")[i]));
}

TEST(PdfFontFace, CharacterWithoutGlyphAsksForTheFallback)
{
    std::unique_ptr<PdfFontFace> face = PdfFontFace::open(Font{"Arial", 10});
    EXPECT_THROW(face->run(QStringLiteral("preço 中")), PdfFallback);
    // A blank without a glyph is no reason to fall back.
    EXPECT_NO_THROW(face->run(QStringLiteral("a\u0001b")));
}

}  // namespace
