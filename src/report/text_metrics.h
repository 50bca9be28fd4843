#pragma once
// Text measurement in millimetres, independent of any screen: fonts are measured on an
// image at 1200 dpi, where hinting no longer changes widths noticeably.
#include "report/document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

// The QFont for `font` at `pointSize` (the layout's size times the device's scale).
QFont toQFont(const Font& font, double pointSize);

class TextMetrics {
public:
    TextMetrics();
    double width(const Font& font, const QString& text);
    double lineHeight(const Font& font);
    // Lines of `text` broken at blanks (words wider than the width at characters), keeping
    // explicit line breaks.
    QStringList wrap(const Font& font, const QString& text, double width);

private:
    QFontMetricsF& metrics(const Font& font);

    QImage m_device;
    std::vector<std::pair<Font, std::unique_ptr<QFontMetricsF>>> m_cache;
};

}  // namespace report
