/*
 * Paints the toolbar and navigation icons with QPainter. Each icon function passes a drawing
 * routine to painted(), directly or through arrow(), and painted() runs it once per pixel density
 * and gathers the results in one QIcon. Drawings use a 24-unit grid whatever the final icon size.
 * The helpers page() and rightArrow() leave their own pen behind, so a drawing that continues
 * after them sets its pen again.
 */
#include "forms/report/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace quira::glyphs {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kInk(60, 60, 60);

// Draws at 24 x 24 logical pixels, twice for crisp high-density screens.
QIcon painted(const std::function<void(QPainter&)>& draw, int size = 24)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid onto the pixmap: size 16 at scale 2 gives 32 / 24 = 1.33, so
        // coordinate 24 lands on pixel 32.
        p.scale(scale * size / 24.0, scale * size / 24.0);
        draw(p);
        p.end();
        // Set after painting; set earlier, the ratio would add its own scaling to the one above.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

void page(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Ruled lines start 4 units below the top and stop short of the bottom. The sheet in view()
    // runs from 2.5 to 19.5 and gets lines at 6.5, 9.5, 12.5 and 15.5.
    for (double y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// A bold arrow pointing right, ending at `tip`.
void rightArrow(QPainter& p, const QColor& color, QPointF tip, double length)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With the tip at (21, 12) and length 8, the shaft runs from x = 13 to 21; the two barbs reach
    // back 3 units above and below it.
    p.drawLine(tip - QPointF(length, 0), tip);
    p.drawLine(tip - QPointF(3, 3), tip);
    p.drawLine(tip - QPointF(3, -3), tip);
}

// Shared by the four navigation icons. The bar stands just beyond the tip: left of x = 7 for a
// left arrow, right of x = 17 for a right one.
QIcon arrow(bool left, bool bar)
{
    return painted([=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kNavy);
        QPainterPath path;
        if (left) {
            path.moveTo(17, 5);
            path.lineTo(7, 12);
            path.lineTo(17, 19);
        } else {
            path.moveTo(7, 5);
            path.lineTo(17, 12);
            path.lineTo(7, 19);
        }
        path.closeSubpath();
        p.drawPath(path);
        if (bar)
            p.drawRect(left ? QRectF(4, 5, 2.5, 14) : QRectF(17.5, 5, 2.5, 14));
    }, 16);
}

}  // namespace

QIcon view()
{
    return painted([](QPainter& p) {
        page(p, QRectF(3.5, 2.5, 13, 17));
        p.setPen(QPen(kNavy, 2));
        // The lens fill is partly transparent, so the ruled page drawn first shows through it.
        p.setBrush(QColor(220, 235, 255, 200));
        p.drawEllipse(QPointF(14, 13), 5, 5);
        p.setPen(QPen(kNavy, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17.5, 16.5), QPointF(21.5, 20.5));
    });
}

QIcon print()
{
    return painted([](QPainter& p) {
        // Drawn back to front: the body covers the lower edge of the feed sheet, and the output
        // sheet then covers the lower part of the body.
        page(p, QRectF(6.5, 2.5, 11, 8));
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(170, 170, 180));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 14.5, 11, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 0));
        p.drawEllipse(QPointF(18.5, 12.5), 1, 1);
    });
}

QIcon exit()
{
    return painted([](QPainter& p) {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(200, 170, 120));
        p.drawRect(QRectF(3.5, 2.5, 10, 19));
        p.setBrush(QColor(150, 110, 60));
        // The leaf is narrower than the frame and its free edge sits lower, 4.5 against 2.5 at the
        // top, which makes the door look ajar.
        QPainterPath door;
        door.moveTo(3.5, 2.5);
        door.lineTo(9.5, 4.5);
        door.lineTo(9.5, 22.5);
        door.lineTo(3.5, 21.5);
        door.closeSubpath();
        p.drawPath(door);
        rightArrow(p, QColor(180, 0, 0), QPointF(21, 12), 8);
    });
}

QIcon exportTo()
{
    return painted([](QPainter& p) {
        page(p, QRectF(3.5, 2.5, 13, 18));
        // The arrow starts at x = 11, inside the sheet, and ends at 21, past its right edge at
        // 16.5.
        rightArrow(p, QColor(0, 130, 0), QPointF(21, 14), 10);
    });
}

QIcon mail()
{
    return painted([](QPainter& p) {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(255, 250, 225));
        p.drawRect(QRectF(2.5, 5.5, 19, 13));
        // Both lines meet at (12, 13) and form the flap.
        p.drawLine(QPointF(2.5, 5.5), QPointF(12, 13));
        p.drawLine(QPointF(21.5, 5.5), QPointF(12, 13));
    });
}

QIcon first() { return arrow(true, true); }
QIcon prior() { return arrow(true, false); }
QIcon next() { return arrow(false, false); }
QIcon last() { return arrow(false, true); }

QIcon folder()
{
    return painted([](QPainter& p) {
        p.setPen(QPen(QColor(150, 110, 20), 1.2));
        p.setBrush(QColor(240, 200, 90));
        QPainterPath path;
        path.moveTo(2.5, 6.5);
        path.lineTo(9, 6.5);
        // The slope from (9, 6.5) to (11, 8.5) forms the folder's tab.
        path.lineTo(11, 8.5);
        path.lineTo(21.5, 8.5);
        path.lineTo(21.5, 19.5);
        path.lineTo(2.5, 19.5);
        path.closeSubpath();
        p.drawPath(path);
    }, 16);
}

QIcon search()
{
    return painted([](QPainter& p) {
        p.setPen(QPen(kNavy, 2.2));
        p.setBrush(QColor(220, 235, 255, 220));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(QPen(QColor(110, 75, 30), 3.6, Qt::SolidLine, Qt::RoundCap));
        // The handle starts just outside the lens, whose rim crosses the diagonal at about 14.6.
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
    });
}

void setStripGlyph(QToolButton* button, const QIcon& icon)
{
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Takes the button's current width, so it must be sized beforehand: 70 grows to 86, while 100
    // stays 100.
    button->setFixedWidth(std::max(button->width(), 86));
}

}  // namespace quira::glyphs
