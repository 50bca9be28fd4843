#include "report/text_metrics.h"

namespace report {

namespace {
constexpr double referenceDpi = 1200;
constexpr double pixelsPerMm = referenceDpi / 25.4;
}  // namespace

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

QFontMetricsF& TextMetrics::metrics(const Font& font)
{
    for (auto& entry : m_cache)
        if (entry.first == font)
            return *entry.second;
    m_cache.emplace_back(font, std::make_unique<QFontMetricsF>(toQFont(font, font.size), &m_device));
    return *m_cache.back().second;
}

double TextMetrics::width(const Font& font, const QString& text)
{
    return metrics(font).horizontalAdvance(text) / pixelsPerMm;
}

double TextMetrics::lineHeight(const Font& font)
{
    return metrics(font).lineSpacing() / pixelsPerMm;
}

QStringList TextMetrics::wrap(const Font& font, const QString& text, double width)
{
    QFontMetricsF& fm = metrics(font);
    const double limit = width * pixelsPerMm;
    QStringList lines;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& paragraph : normalized.split(u'\n')) {
        QString line;
        const QStringList words = paragraph.split(u' ');
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (fm.horizontalAdvance(candidate) <= limit || line.isEmpty()) {
                line = candidate;
            } else {
                lines << line;
                line = word;
            }
            // A word alone wider than the line is cut at characters.
            while (fm.horizontalAdvance(line) > limit && line.size() > 1) {
                int n = line.size() - 1;
                while (n > 1 && fm.horizontalAdvance(line.left(n)) > limit)
                    --n;
                lines << line.left(n);
                line = line.mid(n);
            }
        }
        lines << line;
    }
    return lines;
}

}  // namespace report
