/*
 * A line edit for decimal numbers that shows plain text while being edited and paints a formatted
 * version otherwise; m_editing selects between the two. The text is the sole store of the value:
 * Value() parses it at each call and setValue writes it rounded to the set decimals. Typed keys
 * and committed input-method text pass through typeKey, whose steps may change the key or clear it
 * to stop the rest. Gaining the focus normalizes the text, and losing it checks the range and runs
 * OnExit, either of which can hold the focus in the field.
 */
#include "forms/base/numedit.h"

#include "core/guard.h"
#include "forms/base/beep.h"
#include "forms/base/keyboard.h"
#include "report/format.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace {

// Control characters a typed key may stand for.
constexpr char16_t kCopy = 3;
// Ctrl+H yields this code too, so it deletes like Backspace.
constexpr char16_t kBackspace = 8;
constexpr char16_t kPaste = 22;
constexpr char16_t kCut = 24;

// QLineEdit's own margins around its text line, so the formatted display stands where the
// typed text stands.
constexpr int kHorizontalMargin = 2;

QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Adds one unit in the last place of a string of digits.
}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

// --- value and text ---

double TNumEdit::parseNumber(const QString& text)
{
    const QChar separator = decimalSeparator();
    QString intermediate = QStringLiteral("0");
    bool hasSeparator = false;
    // Characters other than digits and the first separator are skipped, so group separators do no
    // harm: with a comma as separator, "-1.234,5" collects "01234.5" and gives -1234.5. The
    // leading "0" makes empty text or a lone minus read as 0.
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            intermediate += c;
        } else if (c == separator && !hasSeparator) {
            intermediate += QLatin1Char('.');
            hasSeparator = true;
        }
    }
    double value = intermediate.toDouble();
    if (intermediate != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value + 0.0;  // no negative zero
}

QString TNumEdit::formatNumber(double value, int decimals, bool thousands)
{
    // The empty text is read back as 0 by parseNumber, so setting a NaN or an infinity leaves the
    // field with the value 0.
    if (!std::isfinite(value))
        return {};
    QString digits = report::fixedDecimalText(value, decimals);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString integral = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);

    const QLocale locale;
    if (thousands) {
        const QString group = locale.groupSeparator();
        // Inserting from the right keeps the remaining positions valid: in 1234567 separators go
        // in at 4 and then at 1, giving 1.234.567 where the group separator is a dot. Three digits
        // or fewer get none. The sign is already removed, so it does not count as a digit.
        for (qsizetype i = integral.size() - 3; i > 0; i -= 3)
            integral.insert(i, group);
    }
    QString text = integral;
    if (decimals > 0)
        text += locale.decimalPoint() + fraction;
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

double TNumEdit::Value() const { return parseNumber(text()); }

void TNumEdit::setValue(double value)
{
    // The stored text carries no group separators; they are added for display in formattedText().
    setText(formatNumber(value, m_decimals, false));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // The value is taken from the old text, so digits dropped by a smaller setting do not come
    // back when the setting is raised again.
    const double value = Value();
    m_decimals = std::clamp(decimals, 0, 255);
    setText(formatNumber(value, m_decimals, false));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    m_showSeparator = show;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

bool TNumEdit::inRange() const
{
    // Both limits at 0 mean that there is no range. Otherwise both apply, bounds included, so
    // setting a minimum of 5 needs a maximum as well.
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const double value = Value();
    return m_minValue <= value && value <= m_maxValue;
}

QString TNumEdit::formattedText() const { return formatNumber(Value(), m_decimals, m_showSeparator); }

// --- typing ---

int TNumEdit::selStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TNumEdit::selLength() const { return hasSelectedText() ? selectionLength() : 0; }

// An empty field counts as fully selected (0 == 0), so a minus typed there is inserted instead of
// toggling a sign.
bool TNumEdit::allSelected() const { return selLength() == text().size(); }

void TNumEdit::refuse(QChar& key)
{
    key = QChar();
    quira::beep();
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    const QChar key = quira::KeyPreview::typedCharacter(*event);
    // Arrows, Home, Delete and other keys without a character keep QLineEdit's behaviour, as does
    // every key in a read-only field.
    if (key.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    typeKey(key);
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text committed by an input method is typed character by character, under the same rules.
    if (isReadOnly() || !event->preeditString().isEmpty() || event->commitString().isEmpty()
        || event->replacementLength() != 0) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    event->accept();
    for (QChar c : event->commitString())
        typeKey(c);
}

// The order matters. OnKeyPress comes first and may replace the key, and a failure in it drops the
// key. characterFilter then turns a dot or comma into the locale's separator, which separatorJump
// compares against. decimalsLimit makes room just before typeCharacter changes the text.
void TNumEdit::typeKey(QChar key)
{
    if (OnKeyPress) {
        try {
            OnKeyPress(*this, key);
        } catch (...) {
            quira::handleException(std::current_exception());
            return;
        }
    }
    if (!key.isNull())
        characterFilter(key);
    if (key == u'-')
        signToggle(key);
    if (!key.isNull() && key == decimalSeparator())
        separatorJump(key);
    if (!key.isNull())
        decimalsLimit(key);
    if (!key.isNull())
        typeCharacter(key);
}

void TNumEdit::characterFilter(QChar& key)
{
    const QChar separator = decimalSeparator();
    if (key == u',' || key == u'.')
        key = separator;
    const char16_t code = key.unicode();
    const bool allowed = code == kCopy || code == kBackspace || code == kPaste || code == kCut || key == u','
        || key == u'-' || key == u'.' || key == separator || isAsciiDigit(key);
    if (!allowed)
        refuse(key);
    else if (Value() < 0 && selStart() == 0 && selLength() == 0 && key != u'-')
        refuse(key);  // nothing goes in front of the minus sign
    else if (key == separator && m_decimals == 0)
        refuse(key);
}

// Typing a minus flips the sign wherever the caret stands: "12,5" with the caret at 2 becomes
// "-12,5" with the caret at 3, and a second minus restores both. A zero value stays as it is.
// Removing the first character is correct because parseNumber returns a negative value just for
// text that starts with a minus.
void TNumEdit::signToggle(QChar& key)
{
    if (allSelected())
        return;  // typed normally, replacing the selection
    const int caret = selStart();
    const double value = Value();
    QString changed = text();
    if (value > 0)
        changed.prepend(QLatin1Char('-'));
    else if (value < 0)
        changed.remove(0, 1);
    if (changed != text()) {
        const int shift = int(changed.size() - text().size());
        setText(changed);
        setCursorPosition(std::max(0, caret + shift));
    }
    key = QChar();
}

// With a separator present, the key moves the caret behind it: in "12,50" the caret goes to 3.
// Without one, the digits after the caret become decimals and the excess is cut: "12345" with the
// caret at 1 and 2 decimals becomes "123", and the separator typed next makes "1,23".
void TNumEdit::separatorJump(QChar& key)
{
    const QString current = text();
    const qsizetype existing = current.indexOf(key);
    if (existing >= 0 && !allSelected()) {
        setCursorPosition(int(existing + 1));
        key = QChar();
        return;
    }
    const int caret = selStart();
    if (!allSelected() && current.size() - caret > m_decimals) {
        setText(current.left(caret) + current.mid(caret, m_decimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::decimalsLimit(QChar& key)
{
    const QString current = text();
    const qsizetype separator = current.indexOf(decimalSeparator());
    if (separator < 0 || selStart() <= separator || current.size() - separator - 1 < m_decimals || selLength() > 0)
        return;
    // The decimal part is full. Backspace, copy and cut put nothing in, so they need no room.
    const char16_t code = key.unicode();
    if (code == kBackspace || code == kCopy || code == kCut)
        return;
    const int caret = selStart();
    // Inside a full decimal part the last digit makes room: "1,23" with the caret at 2 becomes
    // "1,2", and typing 9 gives "1,92". At the end of the text there is nothing to push out, so
    // the key is refused.
    if (caret < current.size()) {
        setText(current.left(current.size() - 1));
        setCursorPosition(caret);
    } else {
        refuse(key);
    }
}

QRect TNumEdit::textArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
}

bool TNumEdit::fitsWidth(const QString& candidate) const
{
    // Without horizontal scrolling the text never grows beyond the visible width.
    if (!isVisible())
        return true;
    // For a text area 60 pixels wide, 56 remain between the margins, so a candidate of 55 pixels
    // fits and one of 56 does not.
    return fontMetrics().horizontalAdvance(candidate) + 1 <= textArea().width() - 2 * kHorizontalMargin;
}

void TNumEdit::typeCharacter(QChar key)
{
    const QString current = text();
    const int start = selStart();
    switch (key.unicode()) {
    case kBackspace:
        backspace();
        return;
    case kCopy:
        copy();
        return;
    case kCut:
        cut();
        return;
    case kPaste: {
        const QString pasted = QApplication::clipboard()->text();
        // The width is tested on the text as it would be after the selection is replaced, so
        // pasting over a long selection can succeed in a full field.
        if (!fitsWidth(current.left(start) + pasted + current.mid(start + selLength())))
            quira::beep();
        else
            paste();
        return;
    }
    default:
        if (!fitsWidth(current.left(start) + key + current.mid(start + selLength())))
            quira::beep();
        else
            insert(QString(key));
    }
}

// --- focus and mouse ---

void TNumEdit::enter()
{
    // Normalizes the text to the set number of decimals before editing. m_editing is set ahead of
    // OnEnter so that a focus event raised by the handler does not enter again, and the selection
    // comes last so that it covers text the handler has set.
    setText(formatNumber(Value(), m_decimals, false));
    m_editing = true;
    if (OnEnter)
        quira::guarded([this] { OnEnter(*this); });
    selectAll();
}

void TNumEdit::keepFocus()
{
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

bool TNumEdit::leave()
{
    // The range is not checked again after OnOutOfRange, so the focus stays here even if the
    // handler corrects the value.
    if (!inRange()) {
        if (OnOutOfRange)
            quira::guarded([this] { OnOutOfRange(*this); });
        else
            quira::beep();
        keepFocus();
        return false;
    }
    return true;
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The click that brings the focus also places the caret, which would undo the selection made
    // by enter(); mouseReleaseEvent selects again once the click is over.
    if (event->reason() == Qt::MouseFocusReason)
        m_selectOnRelease = true;
    if (!m_editing)
        enter();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    // Another window or a pop-up menu taking the focus is no exit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || !m_editing) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    // On a refusal the base handler is skipped, so QLineEdit does not emit editingFinished for a
    // value that was rejected.
    if (!leave())
        return;
    QLineEdit::focusOutEvent(event);
    m_editing = false;
    update();
    if (!OnExit)
        return;
    try {
        OnExit(*this);
    } catch (...) {
        // The exit check refused: the focus stays here.
        m_editing = true;
        // m_editing is already true again here, so the returning focus does not run enter() and
        // OnEnter. The focus is back before the exception handler is called.
        keepFocus();
        quira::handleException(std::current_exception());
    }
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        m_selectOnRelease = false;
    QLineEdit::mousePressEvent(event);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler goes first so that its own treatment of the release cannot drop the
    // selection. The flag allows this once per entry by mouse; later clicks place the caret as
    // usual.
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease && event->button() == Qt::LeftButton) {
        m_selectOnRelease = false;
        selectAll();
    }
}

// With m_editing cleared, a focus-out that follows takes the branch without an exit, so neither
// the range check nor OnExit can hold up a closing window.
void TNumEdit::hideEvent(QHideEvent* event)
{
    // Closing the window is no exit: the next showing enters the field afresh.
    m_editing = false;
    QLineEdit::hideEvent(event);
}

// --- display ---

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (m_editing) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect area = textArea();
    painter.setClipRect(area);
    const QString shown = formattedText();
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(shown);
    const int right = area.left() + area.width();
    int x = area.left() + kHorizontalMargin;
    // In an area 100 pixels wide starting at 0, a text of 40 begins at 57 when right-aligned (100
    // - 40 - 2 - 1), at 30 when centred and at 2 otherwise.
    if (m_alignment & Qt::AlignRight)
        x = right - width - kHorizontalMargin - 1;
    else if (m_alignment & Qt::AlignHCenter)
        x = (area.left() + right - width) / 2;
    const int top = area.top() + (area.height() - metrics.height() + 1) / 2;
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // drawText expects the baseline, hence the ascent added to the top of the line.
    painter.drawText(QPoint(x, top + metrics.ascent()), shown);
}
