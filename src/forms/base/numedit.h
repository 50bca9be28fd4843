#pragma once
// TNumEdit: the single-line numeric field for every code and amount the user types.
//
// It holds its number as text while the user types and filters each typed character, in
// this order: the control's own OnKeyPress, the character filter (only digits, ",", ".",
// "-", Backspace and Ctrl+C/V/X; "," and "." become the decimal separator), the sign toggle
// ("-" flips the sign, the caret stays beside its digit), the separator jump (the separator
// typed again moves the caret behind the existing one), and the decimals limit (a full
// decimal part takes a new digit by dropping the last one, or beeps at the end). A refused
// character beeps (quira::beep).
//
// Entering the field rewrites the text in fixed notation with Decimals decimals and selects
// it. Leaving runs the range check (MinValue <= Value <= MaxValue unless both are 0): on
// failure OnOutOfRange runs (or the beep sounds), the text is selected, the focus stays and
// OnExit does not run. OnExit may end with an exception (Abort() after a message): the
// focus then stays as well and the failure goes to quira::handleException.
//
// Out of the focus the field shows Value formatted with Decimals decimals and, with
// ShowSeparator, thousands separators (formattedText()). The separators are those of the
// process locale (QLocale()).
//
// Reading Value: the digits and the first decimal separator of the text, negated when the
// text starts with "-" ("1.234,56" reads 1234.56 in pt_BR; "-0" reads 0; "12-3" reads 123).
#include <QLineEdit>
#include <functional>

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)
public:
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    double Value() const;
    // Writes the value in fixed notation (no thousands separators); selects all when focused.
    void setValue(double value);

    int Decimals() const { return m_decimals; }
    // 0..255 (an unsigned byte); rewrites the text from the value.
    void setDecimals(int decimals);

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    double MinValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }

    // Qt::AlignLeft, Qt::AlignRight (the default) or Qt::AlignHCenter; selects all when focused.
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // True when MinValue and MaxValue are both 0 or the value lies between them (inclusive).
    bool inRange() const;

    // What the field shows when it does not have the focus.
    QString formattedText() const;

    // The value in fixed notation with `decimals` decimals and the locale's decimal
    // separator, with or without thousands separators; half away from zero on the shortest
    // decimal form of the double (2.675 -> "2,68").
    static QString formatNumber(double value, int decimals, bool thousands);
    // The value of a text by the parsing rule.
    static double parseNumber(const QString& text);

    // Events. Each may throw; OnKeyPress may change or clear (QChar()) the character.
    std::function<void(TNumEdit& sender, QChar& key)> OnKeyPress;
    std::function<void(TNumEdit& sender)> OnEnter;
    std::function<void(TNumEdit& sender)> OnExit;
    // Raised by the range check instead of the beep.
    std::function<void(TNumEdit& sender)> OnOutOfRange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A typed character through OnKeyPress and the steps below.
    void typeKey(QChar key);
    // The steps of a typed character; each may clear `key`.
    void characterFilter(QChar& key);
    void signToggle(QChar& key);
    void separatorJump(QChar& key);
    void decimalsLimit(QChar& key);
    void typeCharacter(QChar key);

    void enter();
    bool leave();
    void keepFocus();
    void refuse(QChar& key);
    int selStart() const;
    int selLength() const;
    bool allSelected() const;
    bool fitsWidth(const QString& text) const;
    QRect textArea() const;

    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_minValue = 0;
    double m_maxValue = 0;
    Qt::Alignment m_alignment = Qt::AlignRight;
    bool m_editing = false;
    bool m_selectOnRelease = false;
};
