#pragma once
// A date typed as dd/mm/yyyy in a masked line edit, with buttons inside its right end: a
// calendar pop-up, and optionally "today" and "clear".
//
//   auto* field = new quira::DateField(parent, quira::DateField::TodayAndClear);
//   field->setObjectName("edtDataCotacao");
//   field->setDate(QDate::currentDate());
//   field->displayText();   // "15/12/2026", or "  /  /    " when empty
//
// The mask requires every digit (99/99/9999); whether the digits form a real date is for the
// reader of the text to decide (date() is invalid otherwise).
#include <QDate>
#include <QLineEdit>
#include <functional>

class QAction;
class QCalendarWidget;

namespace quira {

class DateField : public QLineEdit {
    Q_OBJECT
public:
    enum Buttons { CalendarOnly, TodayAndClear };

    explicit DateField(QWidget* parent = nullptr, Buttons buttons = CalendarOnly);

    // The typed date; invalid when the text is not a complete, real date.
    QDate date() const;
    // No digit typed.
    bool isBlank() const;
    // Writes the date (an invalid date empties the field).
    void setDate(const QDate& date);

    // The date the "today" button writes; the local date when not set.
    std::function<QDate()> today;

    QAction* calendarAction() const { return m_calendar; }
    QAction* todayAction() const { return m_today; }
    QAction* clearAction() const { return m_clear; }

private:
    void popUpCalendar();

    QAction* m_calendar = nullptr;
    QAction* m_today = nullptr;
    QAction* m_clear = nullptr;
};

}  // namespace quira
