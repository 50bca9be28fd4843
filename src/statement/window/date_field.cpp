/*
 * A line edit that holds a date in a fixed mask, with small drawn buttons for picking, and
 * optionally for today and clearing. Buttons and calendar all write through setDate(), which
 * changes the text, so listeners to textChanged hear of them just as they do of typing. The text
 * is the only stored state: date() parses it on each call, and an incomplete or unreal date comes
 * back invalid.
 */
#include "date_field.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace quira {

namespace {

// Must keep the shape of the input mask, since setDate() writes and date() reads with it.
const QString kFormat = QStringLiteral("dd/MM/yyyy");

// Small glyphs drawn at run time: a calendar page, a dot for today, a cross for clear.
QIcon glyph(char kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 128);
    switch (kind) {
    case 'c':
        // The outline sits on half-pixel coordinates so that its one-pixel line fills whole pixels
        // and stays sharp with antialiasing.
        p.setPen(QPen(navy, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 11, 10));
        p.fillRect(QRectF(3, 4, 10, 3), QColor(170, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(navy);
        // Two rows of three marks: left edges at 4.5, 7.5 and 10.5, tops at 8.5 and 11, all inside
        // the page drawn above.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(4.5 + col * 3, 8.5 + row * 2.5, 1.6, 1.4));
        break;
    case 't':
        p.setPen(QPen(navy, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 11, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
        break;
    default:
        p.setPen(QPen(QColor(150, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

DateField::DateField(QWidget* parent, Buttons buttons) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999"));
    // With CalendarOnly these two actions are not created, and todayAction() and clearAction()
    // return nullptr.
    if (buttons == TodayAndClear) {
        m_clear = addAction(glyph('x'), QLineEdit::TrailingPosition);
        m_clear->setObjectName(QStringLiteral("clear"));
        m_clear->setToolTip(QStringLiteral("Limpar"));
        connect(m_clear, &QAction::triggered, this, [this] { setDate({}); });
        m_today = addAction(glyph('t'), QLineEdit::TrailingPosition);
        m_today->setObjectName(QStringLiteral("today"));
        m_today->setToolTip(QStringLiteral("Hoje"));
        // The today function is looked up at the click, so it may be set after construction.
        connect(m_today, &QAction::triggered, this, [this] { setDate(today ? today() : QDate::currentDate()); });
    }
    m_calendar = addAction(glyph('c'), QLineEdit::TrailingPosition);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setToolTip(QStringLiteral("Calendário"));
    connect(m_calendar, &QAction::triggered, this, &DateField::popUpCalendar);
}

QDate DateField::date() const
{
    return QDate::fromString(text(), kFormat);
}

bool DateField::isBlank() const
{
    // An empty field's text() still holds the mask's slashes, so testing for an empty string would
    // not do.
    for (QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

void DateField::setDate(const QDate& date)
{
    if (date.isValid())
        setText(date.toString(kFormat));
    else
        clear();
}

void DateField::popUpCalendar()
{
    // A new pop-up is built at each opening and deletes itself when closed, so nothing has to be
    // kept or reset between uses.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendarPopup"));
    calendar->setGridVisible(true);
    const QDate current = date();
    // Opens on the typed date; a blank or unreal one falls back to the day the "today" button
    // would write.
    calendar->setSelectedDate(current.isValid() ? current : (today ? today() : QDate::currentDate()));
    layout->addWidget(calendar);
    // activated covers the Enter key, clicked a single mouse click. Closing only schedules the
    // deletion, so the pop-up still exists while its handler finishes.
    connect(calendar, &QCalendarWidget::activated, this, [this, popup](const QDate& chosen) {
        setDate(chosen);
        popup->close();
        setFocus(Qt::PopupFocusReason);
    });
    connect(calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& chosen) {
        setDate(chosen);
        popup->close();
    });
    popup->adjustSize();
    // (0, height()) is the point just below the field's lower left corner, turned into screen
    // coordinates because a pop-up is a window of its own.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

}  // namespace quira
