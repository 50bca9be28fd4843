#include "report/text_metrics.h"

#include <array>

namespace report {

namespace {
constexpr double referenceDpi = 1200;
constexpr double pixelsPerMm = referenceDpi / 25.4;
// Widths kept per face; past it the cache starts again (a long report's distinct figures
// would otherwise grow it without end).
constexpr qsizetype maxCachedWidths = 20000;
// Room left for kerning per character when a width is told from the characters alone: far
// above any pair adjustment of a text face, far below the width of a character.
constexpr double kerningRoomEm = 0.1;
}  // namespace

struct TextMetrics::Face {
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, double> widths;
    std::array<double, 256> advances;  // of Latin-1 characters alone; < 0 until measured
    double em = 0;                     // pixels
};

QFont toQFont(const Font& font, double pointSize)
{
    QFont f(font.family);
    f.setPointSizeF(pointSize > 0 ? pointSize : 0.01);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMetrics::TextMetrics() : m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    const int dpm = int(referenceDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

TextMetrics::~TextMetrics() = default;

TextMetrics::Face& TextMetrics::face(const Font& font)
{
    if (m_last && m_lastFont == font)
        return *m_last;
    // The colour does not change a width: one face serves every colour.
    Font key = font;
    key.color = 0;
    std::shared_ptr<Face>& slot = m_faces[key];
    if (!slot) {
        slot = std::make_shared<Face>();
        slot->metrics = std::make_unique<QFontMetricsF>(toQFont(font, font.size), &m_device);
        slot->advances.fill(-1);
        slot->em = (font.size > 0 ? font.size : 0.01) / 72.0 * referenceDpi;
    }
    m_lastFont = font;
    m_last = slot.get();
    return *slot;
}

double TextMetrics::advance(Face& face, const QString& text)
{
    auto it = face.widths.constFind(text);
    if (it != face.widths.constEnd())
        return *it;
    if (face.widths.size() >= maxCachedWidths)
        face.widths.clear();
    const double w = face.metrics->horizontalAdvance(text);
    face.widths.insert(text, w);
    return w;
}

double TextMetrics::width(const Font& font, const QString& text)
{
    return advance(face(font), text) / pixelsPerMm;
}

bool TextMetrics::surelyFits(const Font& font, const QString& text, double width)
{
    Face& f = face(font);
    const double limit = width * pixelsPerMm - text.size() * kerningRoomEm * f.em;
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 256)
            return false;
        double& advance = f.advances[u];
        if (advance < 0)
            advance = f.metrics->horizontalAdvance(c);
        sum += advance;
        if (sum > limit)
            return false;
    }
    return sum <= limit;
}

double TextMetrics::lineHeight(const Font& font)
{
    return face(font).metrics->lineSpacing() / pixelsPerMm;
}

QStringList TextMetrics::wrap(const Font& font, const QString& text, double width)
{
    Face& f = face(font);
    QFontMetricsF& fm = *f.metrics;
    const double limit = width * pixelsPerMm;
    QStringList lines;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& paragraph : normalized.split(u'\n')) {
        // Most texts fit their box: every candidate line is a start of the paragraph, no
        // wider than the whole, so the whole fitting means one line.
        if (advance(f, paragraph) <= limit) {
            lines << paragraph;
            continue;
        }
        QString line;
        double lineWidth = 0;
        const QStringList words = paragraph.split(u' ');
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            const double candidateWidth = fm.horizontalAdvance(candidate);
            if (candidateWidth <= limit || line.isEmpty()) {
                line = candidate;
                lineWidth = candidateWidth;
            } else {
                lines << line;
                line = word;
                lineWidth = fm.horizontalAdvance(line);
            }
            // A word alone wider than the line is cut at characters.
            while (lineWidth > limit && line.size() > 1) {
                int n = line.size() - 1;
                while (n > 1 && fm.horizontalAdvance(line.left(n)) > limit)
                    --n;
                lines << line.left(n);
                line = line.mid(n);
                lineWidth = fm.horizontalAdvance(line);
            }
        }
        lines << line;
    }
    return lines;
}

}  // namespace report
