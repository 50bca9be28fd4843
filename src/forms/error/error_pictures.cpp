/*
 * Draws the background and the icon of the error window with QPainter, in layers from back to
 * front. The background takes the page first, then the side panel, then the frame, so that each
 * covers the edges of the one before. The panel's shapes scale with its size, while the heading
 * and the rule on the page stand at fixed pixels that match the places of the icon and the memo in
 * TF_Erro. The icon derives all its measures from the diameter of its disc.
 */
#include "forms/error/error_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace quira {
namespace {

const QColor kNavy(0x1c, 0x37, 0x66);
const QColor kNavyDeep(0x12, 0x25, 0x47);
const QColor kNavyLight(0x2f, 0x5b, 0x99);

// Width of the side panel; the memo and the icon start to its right.
constexpr int kPanelWidth = 146;

void paintSidePanel(QPainter& p, const QRect& panel)
{
    QLinearGradient base(panel.topLeft(), panel.bottomRight());
    base.setColorAt(0.0, kNavyLight);
    base.setColorAt(1.0, kNavyDeep);
    p.fillRect(panel, base);

    // Soft discs of light, larger ones fainter.
    struct Disc {
        double x, y, r;
        int alpha;
    };
    // Centre and radius are fractions: x and the radius of the panel's width, y of its height. In
    // a panel of 146 by 208 the first disc has its centre at (21.9, 41.6) and a radius of 80.3.
    const Disc discs[] = {
        {0.15, 0.20, 0.55, 22}, {0.95, 0.90, 0.70, 18}, {0.70, 0.30, 0.22, 26},
        {0.30, 0.78, 0.18, 30}, {0.88, 0.10, 0.10, 40}, {0.12, 0.95, 0.32, 16},
    };
    p.save();
    // Some discs reach past the panel: the second has its centre at x = 138.7 and a radius of
    // 102.2. The page is already painted by then, so without the clip they would spill onto it.
    p.setClipRect(panel);
    p.setPen(Qt::NoPen);
    for (const Disc& d : discs) {
        const QPointF centre(panel.left() + d.x * panel.width(), panel.top() + d.y * panel.height());
        const double radius = d.r * panel.width();
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0.0, QColor(255, 255, 255, d.alpha));
        glow.setColorAt(0.75, QColor(255, 255, 255, d.alpha / 2));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(centre, radius, radius);
    }

    // A large speech bubble drawn as a faint outline: the panel's emblem.
    const QRectF bubble(panel.left() + panel.width() * 0.2, panel.top() + panel.height() * 0.26,
                        panel.width() * 0.6, panel.height() * 0.36);
    QPainterPath path;
    path.addRoundedRect(bubble, 12, 12);
    QPainterPath tail;
    // The tail starts one pixel above the bubble's bottom edge so that the two shapes overlap.
    // United below, they get one common outline with no line between them.
    tail.moveTo(bubble.left() + bubble.width() * 0.26, bubble.bottom() - 1);
    tail.lineTo(bubble.left() + bubble.width() * 0.18, bubble.bottom() + bubble.height() * 0.32);
    tail.lineTo(bubble.left() + bubble.width() * 0.48, bubble.bottom() - 1);
    tail.closeSubpath();
    path = path.united(tail);
    p.setBrush(QColor(255, 255, 255, 28));
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.6));
    p.drawPath(path);
    // Three dots inside the bubble.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    // The centres lie three radii apart, which leaves a gap of one radius between neighbouring
    // dots.
    const double dot = bubble.height() * 0.11;
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(bubble.center().x() + i * dot * 3.0, bubble.center().y()), dot, dot);
    p.restore();

    // A light seam where the panel meets the page.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // QRect::right() is the last column inside the panel, 145 for a width of 146. The added 0.5
    // puts the line on the middle of that column.
    p.drawLine(QPointF(panel.right() + 0.5, panel.top()), QPointF(panel.right() + 0.5, panel.bottom()));
}

void paintPage(QPainter& p, const QRect& page)
{
    QLinearGradient paper(page.topLeft(), page.bottomLeft());
    paper.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(0.70, QColor(0xfa, 0xfb, 0xfd));
    paper.setColorAt(1.0, QColor(0xea, 0xef, 0xf7));
    p.fillRect(page, paper);

    // Heading beside the icon, and a rule that fades out towards the right.
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(17);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(kNavy);
    // The point is the left end of the text's baseline, not its top corner. At x = 228 the heading
    // starts 11 pixels after the icon, which TF_Erro places from 164 to 217.
    p.drawText(QPointF(228, 48), QStringLiteral("Mensagem"));

    // The gradient runs over the same span as the filled strip, 159 to 159 + 305 = 464, so the
    // rule reaches full transparency just at its end. These are also the left edge and the width
    // of the memo below it.
    QLinearGradient rule(QPointF(159, 0), QPointF(464, 0));
    rule.setColorAt(0.0, QColor(kNavy.red(), kNavy.green(), kNavy.blue(), 150));
    rule.setColorAt(1.0, QColor(kNavy.red(), kNavy.green(), kNavy.blue(), 0));
    p.fillRect(QRectF(159, 64, 305, 1.2), rule);
}

}  // namespace

QPixmap errorBackgroundPicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // In a picture narrower than the panel, the panel takes the full width and the page gets a
    // width of 0.
    const int panelWidth = std::min(kPanelWidth, size.width());
    paintPage(p, QRect(panelWidth, 0, size.width() - panelWidth, size.height()));
    paintSidePanel(p, QRect(0, 0, panelWidth, size.height()));
    p.setPen(QPen(QColor(0x6f, 0x82, 0xa3), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the one-pixel pen on the outermost pixels; with antialiasing
    // on, whole coordinates would smear the line over two.
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return picture;
}

QPixmap errorIconPicture(QSize size)
{
    QPixmap picture(size);
    // A new pixmap has undefined content, so it must be cleared before painting.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The 4 pixels taken from the height make room for the shadow. For 53 by 57 the diameter is
    // min(53, 53) - 3 = 50 and the disc spans 1.5 to 51.5 both ways. The shadow, centred at y = 52
    // with a half-height of 5, then ends at 57, the bottom of the picture.
    const double diameter = std::min(size.width(), size.height() - 4) - 3;
    const QRectF disc((size.width() - diameter) / 2.0, 1.5, diameter, diameter);

    // Shadow under the disc.
    QRadialGradient shadow(QPointF(disc.center().x(), disc.bottom() + 0.5), diameter * 0.42);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(disc.center().x(), disc.bottom() + 0.5), diameter * 0.42, diameter * 0.1);

    // Amber disc, lit from the top left.
    QRadialGradient fill(QPointF(disc.left() + disc.width() * 0.35, disc.top() + disc.height() * 0.3), diameter * 0.8);
    fill.setColorAt(0.0, QColor(0xff, 0xd2, 0x6a));
    fill.setColorAt(0.6, QColor(0xf5, 0xa6, 0x23));
    fill.setColorAt(1.0, QColor(0xd9, 0x7a, 0x06));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0xb8, 0x63, 0x00), 1.0));
    p.drawEllipse(disc);

    // Gloss on the upper half.
    QPainterPath gloss;
    gloss.addEllipse(disc.adjusted(diameter * 0.14, diameter * 0.05, -diameter * 0.14, -diameter * 0.48));
    // Both points share the same x, so the sheen fades straight down and is gone at the middle of
    // the disc. The gloss ellipse ends just below that, and its lower edge therefore does not
    // show.
    QLinearGradient sheen(disc.topLeft(), QPointF(disc.left(), disc.center().y()));
    sheen.setColorAt(0.0, QColor(255, 255, 255, 120));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawPath(gloss);

    // The exclamation mark.
    const double cx = disc.center().x();
    const double barWidth = diameter * 0.15;
    // With a diameter of 50 the bar runs from y = 11.5 to 31.5, and the dot, centred at 39.5 with
    // a radius of 4.65, starts at 34.85. That leaves a gap of about 3 pixels.
    const QRectF bar(cx - barWidth / 2, disc.top() + diameter * 0.2, barWidth, diameter * 0.4);
    p.setBrush(Qt::white);
    p.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
    p.drawEllipse(QPointF(cx, disc.top() + diameter * 0.76), barWidth * 0.62, barWidth * 0.62);
    return picture;
}

}  // namespace quira
