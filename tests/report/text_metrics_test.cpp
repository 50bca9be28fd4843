// Text measurement shortcuts: each must give exactly what measuring the text itself gives.
#include "report/text_metrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

using report::Font;
using report::TextMetrics;

namespace {

// Arial comes three times, differing in size and style, so widths cached by family alone would
// show up as wrong.
const Font kFonts[] = {{"Arial", 8}, {"Arial", 6, true}, {"Verdana", 8}, {"Arial", 7, false, true}};

// Figures, words and the pairs that kern most in text faces.
QStringList sampleTexts()
{
    QStringList texts = {"0,00", "-1.234.567,89", "206.722.844,00", "12,3 %", "AV", "To", "Wa", "LT", "Y.", "ff",
                         "fi", "P,", "r.", "1111", "W W W", "Demonstrativo de Resultado", "ÇÃO São João",
                         "MARVESSA Software", "", " ", "((1))", "\"Total\":"};
    // The multiplication spreads the figures without chance, the same on every run: i = 1 gives
    // 7919 * 1.37, written 10849,03.
    for (int i = 0; i < 200; ++i)
        texts << QString::number((i * 7919) % 1000003 * 1.37, 'f', 2).replace(u'.', u',');
    for (char16_t a = 'A'; a <= 'z'; ++a)
        texts << QString(QChar(a)) + QStringLiteral("VAWTY.,");
    return texts;
}

// Width measured directly, as the metrics do without any cache.
double measured(const Font& font, const QString& text)
{
    // The one-pixel image is there for its resolution: 1200 dpi is 47244 dots per metre, and
    // dividing the advance by 1200 / 25.4 turns it into millimetres. The tests compare the doubles
    // exactly, so a different resolution or rounding here can break them.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dpm = int(1200 / 0.0254 + 0.5);
    device.setDotsPerMeterX(dpm);
    device.setDotsPerMeterY(dpm);
    return QFontMetricsF(report::toQFont(font, font.size), &device).horizontalAdvance(text) / (1200 / 25.4);
}

}  // namespace

TEST(TextMetrics, SurelyFitsNeverClaimsATextThatIsWider)
{
    TextMetrics metrics;
    for (const Font& font : kFonts)
        for (const QString& text : sampleTexts()) {
            SCOPED_TRACE((font.family + QString::number(font.size) + " \"" + text + "\"").toStdString());
            const double w = measured(font, text);
            EXPECT_FALSE(metrics.surelyFits(font, text, w - 0.001));
            // A box as wide as the characters side by side, with room for kerning, is told
            // without measuring.
            double sideBySide = 0;
            for (const QChar c : text)
                sideBySide += measured(font, QString(c));
            // The room for kerning is a tenth of the font size per character: at 8 points 0.28 mm.
            // The empty text has to fit 0.001 mm here and be refused at -0.001 above.
            EXPECT_TRUE(metrics.surelyFits(font, text, sideBySide + text.size() * font.size * 25.4 / 72 * 0.1 + 0.001));
        }
    // Characters beyond Latin-1 are always measured.
    EXPECT_FALSE(metrics.surelyFits(kFonts[0], QStringLiteral("€ 5"), 1000));
}

TEST(TextMetrics, CachedWidthsAndWrappingEqualMeasuringEachTime)
{
    TextMetrics metrics;
    for (int round = 0; round < 2; ++round)  // the second round reads the caches
        for (const Font& font : kFonts)
            for (const QString& text : sampleTexts()) {
                EXPECT_EQ(metrics.width(font, text), measured(font, text)) << text.toStdString();
                // Colour does not change a width, so the coloured font must give the plain font's
                // result.
                Font coloured = font;
                coloured.color = qRgb(200, 0, 0);
                EXPECT_EQ(metrics.width(coloured, text), measured(font, text)) << text.toStdString();
            }

}

// The breaking rule measured the plain way, every candidate line anew.
QStringList referenceWrap(const Font& font, const QString& text, double width)
{
    QStringList lines;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& paragraph : normalized.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ')) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            // The first word of a line is taken even when too wide; the loop below then cuts it.
            // Blanks in a row give empty words, so they survive inside a line but vanish at the
            // start of one.
            if (measured(font, candidate) <= width || line.isEmpty()) {
                line = candidate;
            } else {
                lines << line;
                line = word;
            }
            // Cuts off the longest prefix that fits, but at least one character, so the loop ends
            // even when the width is less than a single letter.
            while (measured(font, line) > width && line.size() > 1) {
                int n = line.size() - 1;
                while (n > 1 && measured(font, line.left(n)) > width)
                    --n;
                lines << line.left(n);
                line = line.mid(n);
            }
        }
        // Added even when empty, so an empty paragraph or text gives one empty line.
        lines << line;
    }
    return lines;
}

TEST(TextMetrics, WrappingBreaksWhereMeasuringEveryLineBreaks)
{
    const QStringList texts = {"Produto de teste número 12", "PARAFUSO SEXTAVADO ZINCADO 3/8 X 2 1/2 POL",
                               "uma\nduas linhas\r\ne três", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                               "a  b   c", "Cliente 00042 Ltda. - Filial São José dos Pinhais"};
    // One object serves all the fonts, texts and widths, so whatever it keeps from one width must
    // not change the breaks at the next.
    TextMetrics metrics;
    for (int round = 0; round < 2; ++round)
        for (const Font& font : kFonts)
            for (const QString& text : texts)
                for (const double width : {2.0, 8.0, 15.0, 25.0, 40.0, 200.0}) {
                    SCOPED_TRACE((text + " at " + QString::number(width)).toStdString());
                    EXPECT_EQ(metrics.wrap(font, text, width), referenceWrap(font, text, width));
                }
}
