#pragma once
// Text measurement in millimetres, independent of any screen: fonts are measured on an
// image at 1200 dpi, where hinting no longer changes widths noticeably.
//
// A report prints the same texts over and over (zeros, dates, captions, codes): each face
// keeps the widths it measured, so a text is shaped once per font.
#include "report/document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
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
    ~TextMetrics();
    double width(const Font& font, const QString& text);
    // True when `text` is surely no wider than `width` (mm), told from its characters' own
    // advances with room for kerning, without shaping it; false means "measure it".
    bool surelyFits(const Font& font, const QString& text, double width);
    double lineHeight(const Font& font);
    // Lines of `text` broken at blanks (words wider than the width at characters), keeping
    // explicit line breaks.
    QStringList wrap(const Font& font, const QString& text, double width);

private:
    struct Face;
    Face& face(const Font& font);
    // Width in device pixels, from the face's cache.
    static double advance(Face& face, const QString& text);

    QImage m_device;
    QHash<Font, std::shared_ptr<Face>> m_faces;
    Font m_lastFont;
    Face* m_last = nullptr;
};

}  // namespace report
