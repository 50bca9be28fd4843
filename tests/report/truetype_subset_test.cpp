// TrueType subsets read back by Qt's own font loader: the glyphs kept draw as the full font
// draws them (outlines, advances, hinted pixels), the others are empty, and the file's
// checksum adjustment holds.
#include "report/truetype_subset.h"

#include "report/text_metrics.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <gtest/gtest.h>

using namespace report;

namespace {

QRawFont fullFont(const Font& font, double pixelSize)
{
    QRawFont raw = QRawFont::fromFont(toQFont(font, 12));
    raw.setPixelSize(pixelSize);
    return raw;
}

QVector<quint32> glyphsOf(const QRawFont& raw, const QString& text)
{
    return raw.glyphIndexesForString(text);
}

// `glyphs` drawn in a row at `raw`'s pixel size, hinted as the font's programs say.
QImage drawn(const QRawFont& raw, const QVector<quint32>& glyphs)
{
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    QVector<QPointF> positions;
    double x = 2;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) {
        positions.append(QPointF(x, raw.ascent() + 2));
        x += advance.x();
    }
    run.setPositions(positions);
    QImage image(int(x) + 4, int(raw.ascent() + raw.descent()) + 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawGlyphRun(QPointF(), run);
    painter.end();
    return image;
}

quint32 wholeFileChecksum(const QByteArray& file)
{
    QByteArray padded = file;
    while (padded.size() % 4)
        padded.append('\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += (quint32(quint8(padded[i])) << 24) | (quint32(quint8(padded[i + 1])) << 16)
               | (quint32(quint8(padded[i + 2])) << 8) | quint32(quint8(padded[i + 3]));
    return sum;
}

struct Case {
    const char* name;
    Font font;
    QString kept;      // the characters whose glyphs the subset keeps
    QString notKept;   // characters of the font left out
};

const Case cases[] = {
    {"sans, accented and digits", Font{"Arial", 9}, QStringLiteral("Página Ação Crédito 1.234,56 % ÀÉÎõü"),
     QStringLiteral("ZXKwq")},
    {"sans bold", Font{"Arial", 9, true}, QStringLiteral("RESULTADO DE VENDAS Total:"), QStringLiteral("bjkz")},
    {"sans italic", Font{"Arial", 9, false, true}, QStringLiteral("Devolução"), QStringLiteral("AZkx")},
    {"second family", Font{"Verdana", 8}, QStringLiteral("Demonstrativo ção ü"), QStringLiteral("QZjw")},
    {"an accented letter alone, its components not asked for", Font{"Arial", 9}, QStringLiteral("ã"),
     QStringLiteral("Z")},
};

TEST(TrueTypeSubset, KeptGlyphsDrawAsTheFullFontAndTheRestAreEmpty)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRawFont full = fullFont(c.font, 64);
        ASSERT_TRUE(full.isValid());
        const QVector<quint32> kept = glyphsOf(full, c.kept);
        const QByteArray program = subsetTrueType(full, std::set<quint32>(kept.begin(), kept.end()));
        ASSERT_FALSE(program.isEmpty());
        EXPECT_LT(program.size(), full.fontTable("glyf").size());
        EXPECT_EQ(wholeFileChecksum(program), 0xB1B0AFBAu);

        const QRawFont subset(program, 64);
        ASSERT_TRUE(subset.isValid());
        // Same glyph ids: a document's codes need no renumbering.
        EXPECT_EQ(subset.glyphIndexesForString(c.kept), kept);
        EXPECT_EQ(subset.advancesForGlyphIndexes(kept), full.advancesForGlyphIndexes(kept));
        for (int i = 0; i < kept.size(); ++i) {
            SCOPED_TRACE(QString(c.kept[i]).toStdString());
            EXPECT_FALSE(subset.pathForGlyph(kept[i]).isEmpty() && !full.pathForGlyph(kept[i]).isEmpty());
            EXPECT_EQ(subset.pathForGlyph(kept[i]), full.pathForGlyph(kept[i]));
        }
        for (quint32 g : glyphsOf(full, c.notKept)) {
            if (std::find(kept.begin(), kept.end(), g) != kept.end())
                continue;
            EXPECT_FALSE(full.pathForGlyph(g).isEmpty());
            EXPECT_TRUE(subset.pathForGlyph(g).isEmpty()) << "glyph " << g << " is in the subset";
        }
    }
}

// Against the whole font through the same loader (fontconfig's rendering settings apply to
// the installed font only), hinted by the font's own programs (light hinting is the
// autohinter, which measures reference glyphs a subset leaves out): leaving the other glyphs
// out changes no pixel of those kept.
TEST(TrueTypeSubset, SmallSizesRenderTheSamePixelsWithTheFontsOwnHinting)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (double pixels : {9.0, 11.0, 15.0}) {
            SCOPED_TRACE(pixels);
            const QRawFont full = fullFont(c.font, pixels);
            const QVector<quint32> kept = glyphsOf(full, c.kept);
            const QByteArray maxp = full.fontTable("maxp");
            const quint32 glyphCount = (quint32(quint8(maxp[4])) << 8) | quint8(maxp[5]);
            std::set<quint32> every;
            for (quint32 g = 0; g < glyphCount; ++g)
                every.insert(g);
            const QRawFont whole(subsetTrueType(full, every), pixels, QFont::PreferFullHinting);
            const QRawFont subset(subsetTrueType(full, std::set<quint32>(kept.begin(), kept.end())), pixels,
                                  QFont::PreferFullHinting);
            ASSERT_TRUE(whole.isValid());
            ASSERT_TRUE(subset.isValid());
            EXPECT_EQ(drawn(subset, kept), drawn(whole, kept));
        }
    }
}

TEST(TrueTypeSubset, FontWithoutOutlinesGivesNoProgram)
{
    EXPECT_TRUE(subsetTrueType(QRawFont(), {1, 2, 3}).isEmpty());
}

TEST(TrueTypeSubset, NamesAndBoxComeFromTheFontsTables)
{
    const QRawFont sans = fullFont(Font{"Arial", 9}, 64);
    EXPECT_EQ(postScriptName(sans), QStringLiteral("LiberationSans"));
    EXPECT_EQ(postScriptName(fullFont(Font{"Arial", 9, true}, 64)), QStringLiteral("LiberationSans-Bold"));
    EXPECT_EQ(postScriptName(QRawFont()), QStringLiteral("Font"));
    const auto box = fontBoundingBox(sans);
    ASSERT_TRUE(box.has_value());
    // Font units, not pixels: some glyph reaches left of the origin and below the baseline.
    EXPECT_LT((*box)[0], 0);
    EXPECT_LT((*box)[1], -sans.unitsPerEm() / 10);
    EXPECT_GT((*box)[2], sans.unitsPerEm() / 2);
    EXPECT_GT((*box)[3], sans.unitsPerEm() / 2);
    EXPECT_FALSE(fontBoundingBox(QRawFont()).has_value());
}

}  // namespace
