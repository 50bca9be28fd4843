// TNumEdit driven by typed keys, under a comma-decimal and a point-decimal locale.
#include "core/guard.h"
#include "forms/base/beep.h"
#include "forms/base/numedit.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    const char* name;
    QLocale locale;
};

// Brazil writes 1.234,5 and the United States 1,234.5, so the two separators swap roles. Tests
// that need a single locale take index 0, the Brazilian one.
const LocaleCase kLocales[] = {
    {"pt_BR", QLocale(QLocale::Portuguese, QLocale::Brazil)},
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
};

// In the texts below '#' stands for the locale's decimal separator and '~' for its
// thousands separator.
QString localized(const char* text)
{
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('#'), QLocale().decimalPoint());
    s.replace(QLatin1Char('~'), QLocale().groupSeparator());
    return s;
}

// Puts the field in a real, active window beside a second one, because much of its behaviour hangs
// on gaining and losing the focus.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBeep = quira::setBeepHandler([this] { ++beeps; });
        auto* layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("edtValor"));
        edit->setMinimumWidth(200);
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("edtProximo"));
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Tests start with the focus outside the field, so entering it is a real change of focus.
        next->setFocus();
    }
    void TearDown() override
    {
        quira::setBeepHandler(previousBeep);
        // The default locale belongs to the whole process and would otherwise reach later tests.
        QLocale::setDefault(QLocale::c());
    }

    // Gives the field the focus by tab order, as a person would.
    void enterField()
    {
        // If the field already had the focus, setFocus would change nothing and the steps run on
        // entry would be skipped.
        next->setFocus();
        edit->setFocus(Qt::TabFocusReason);
    }

    // Sends a sequence: ordinary characters, '\b' Backspace, '\x16' Ctrl+V.
    void type(const QString& keys)
    {
        // One press and release per character, so the field's key handling sees each of them
        // separately. The conversion to Latin-1 limits the sequences to that character set.
        for (QChar c : keys) {
            if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else if (c == u'\x16')
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClick(edit, c.toLatin1());
        }
    }

    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* next = nullptr;
    int beeps = 0;
    std::function<void()> previousBeep;
};

constexpr int kSelectAll = -1;

struct KeyCase {
    const char* name;
    int decimals;
    const char* text;  // set after entering the field
    int caret;         // kSelectAll: the whole text selected
    const char* keys;
    const char* clipboard;
    const char* expectedText;
    int expectedCaret;  // -1: not checked
    int expectedBeeps;
    double expectedValue;
};

// Carets count characters, separator included. In "1234#56" caret 6 lies between the 5 and the 6,
// so a typed 9 replaces the 6 and ends at 7. In "12345" a separator typed at caret 2 gives
// "12#34", because digits beyond the two decimals are cut. Pasted text stays as it is and is
// sifted when its value is read, so "1#2#3" counts as 1.23 without a beep.
const KeyCase kKeyCases[] = {
    {"letters, star and space beep", 2, "12", 2, "a* x", nullptr, "12", 2, 4, 12},
    {"digits are typed", 0, "", kSelectAll, "405", nullptr, "405", 3, 0, 405},
    {"comma refused without decimals", 0, "12", 2, ",", nullptr, "12", 2, 1, 12},
    {"point refused without decimals", 0, "12", 2, ".", nullptr, "12", 2, 1, 12},
    {"comma becomes the separator", 2, "12", 2, ",5", nullptr, "12#5", 4, 0, 12.5},
    {"point becomes the separator", 2, "12", 2, ".5", nullptr, "12#5", 4, 0, 12.5},
    {"decimals full at the end beeps", 2, "1234#5", 6, "67", nullptr, "1234#56", 7, 1, 1234.56},
    {"decimals full inside replaces the last", 2, "1234#56", 6, "9", nullptr, "1234#59", 7, 0, 1234.59},
    {"caret before the separator is free", 2, "12#34", 1, "7", nullptr, "172#34", 2, 0, 172.34},
    {"backspace at the end of full decimals", 2, "1#23", 4, "\b", nullptr, "1#2", 3, 0, 1.2},
    {"backspace inside full decimals deletes one digit", 2, "1234#56", 6, "\b", nullptr, "1234#6", 5, 0, 1234.6},
    {"minus keeps the caret beside its digit", 0, "250", 1, "-", nullptr, "-250", 2, 0, -250},
    {"minus twice gives the number back", 0, "250", 1, "--", nullptr, "250", 1, 0, 250},
    {"minus with the caret at the end", 2, "1#5", 3, "-", nullptr, "-1#5", 4, 0, -1.5},
    {"minus on zero changes nothing", 2, "0#00", 1, "-", nullptr, "0#00", 1, 0, 0},
    {"minus on a lone minus changes nothing", 0, "-", 1, "-", nullptr, "-", 1, 0, 0},
    {"minus replaces the whole selection", 0, "5", kSelectAll, "-3", nullptr, "-3", 2, 0, -3},
    {"nothing goes before the minus", 0, "-250", 0, "7,", nullptr, "-250", 0, 2, -250},
    {"a minus may be typed before the minus", 0, "-250", 0, "-", nullptr, "250", 0, 0, 250},
    {"separator typed again jumps behind it", 2, "12#34", 1, ",", nullptr, "12#34", 3, 0, 12.34},
    {"separator cuts the digits after the caret", 2, "12345", 2, ",", nullptr, "12#34", 3, 0, 12.34},
    {"pasted letters around a number", 2, "", kSelectAll, "\x16", "ab12#3cd", "ab12#3cd", -1, 0, 12.3},
    {"pasted thousands separators are skipped", 2, "", kSelectAll, "\x16", "1~234#5x", "1~234#5x", -1, 0, 1234.5},
    {"pasted text with two separators", 2, "", kSelectAll, "\x16", "1#2#3", "1#2#3", -1, 0, 1.23},
};

TEST_F(NumEditTest, TypedKeySequences)
{
    for (const LocaleCase& locale : kLocales) {
        QLocale::setDefault(locale.locale);
        // The same widget runs through the whole table, so each case sets its decimals, text and
        // caret itself.
        for (const KeyCase& c : kKeyCases) {
            SCOPED_TRACE(std::string(locale.name) + ": " + c.name);
            edit->setDecimals(c.decimals);
            // Entering comes before setText, because entry turns an empty field into zero and
            // selects the text, which would spoil the starting state of the case.
            enterField();
            ASSERT_TRUE(edit->hasFocus());
            edit->setText(localized(c.text));
            if (c.caret == kSelectAll)
                edit->selectAll();
            else
                edit->setCursorPosition(c.caret);
            if (c.clipboard)
                QApplication::clipboard()->setText(localized(c.clipboard));
            // Reset after the setup, so that the count covers just the typed keys.
            beeps = 0;
            type(QString::fromLatin1(c.keys));
            EXPECT_EQ(edit->text(), localized(c.expectedText));
            // The paste cases leave the caret open with -1.
            if (c.expectedCaret >= 0) {
                EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
            }
            EXPECT_EQ(beeps, c.expectedBeeps);
            EXPECT_DOUBLE_EQ(edit->Value(), c.expectedValue);
        }
    }
}

// Reading an empty field gives zero and its formatted text shows zero, but the stored text becomes
// zero only on entry. With two decimals that is "0,00" in the Brazilian locale.
TEST_F(NumEditTest, EmptyFieldReadsZeroAndBecomesZeroWhenEntered)
{
    for (const LocaleCase& locale : kLocales) {
        QLocale::setDefault(locale.locale);
        for (int decimals : {0, 2}) {
            SCOPED_TRACE(std::string(locale.name) + " decimals " + std::to_string(decimals));
            // The field has to be empty while out of focus; the second round would otherwise start
            // inside it.
            next->setFocus();
            edit->setDecimals(decimals);
            edit->setText(QString());
            EXPECT_EQ(edit->Value(), 0);
            EXPECT_EQ(edit->formattedText(), localized(decimals ? "0#00" : "0"));
            enterField();
            EXPECT_EQ(edit->text(), localized(decimals ? "0#00" : "0"));
            // The zero is selected, so the first typed digit replaces it.
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
}

// text() holds plain digits even out of the focus, and the grouping exists in formattedText()
// alone. So -1234567.891 with two decimals reads "-1234567,89" in one and "-1.234.567,89" in the
// other.
TEST_F(NumEditTest, ShowsThousandsSeparatorsOnlyOutOfTheFocus)
{
    for (const LocaleCase& locale : kLocales) {
        QLocale::setDefault(locale.locale);
        SCOPED_TRACE(locale.name);
        edit->setDecimals(0);
        enterField();
        edit->selectAll();
        QTest::keyClicks(edit, "12345");
        EXPECT_EQ(edit->text(), "12345");
        next->setFocus();
        EXPECT_EQ(edit->formattedText(), localized("12~345"));
        edit->setShowSeparator(false);
        EXPECT_EQ(edit->formattedText(), "12345");
        edit->setShowSeparator(true);
        edit->setDecimals(2);
        edit->setValue(-1234567.891);
        EXPECT_EQ(edit->text(), localized("-1234567#89"));
        EXPECT_EQ(edit->formattedText(), localized("-1~234~567#89"));
        // The nearest double to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 2.68 needs the decimal digits as written.
        edit->setValue(2.675);  // rounded on its shortest decimal form
        EXPECT_EQ(edit->formattedText(), localized("2#68"));
        enterField();
        EXPECT_EQ(edit->text(), localized("2#68"));
    }
}

// Leaving runs the range check first and OnExit only after it passes. A refused exit takes the
// focus back, so an OnExit handler can rely on a value within the bounds.
TEST_F(NumEditTest, RangeCheckKeepsTheFocusWithoutOnExit)
{
    QLocale::setDefault(kLocales[0].locale);
    int exits = 0;
    int outOfRange = 0;
    edit->OnExit = [&](TNumEdit&) { ++exits; };
    edit->setDecimals(0);
    edit->setMinValue(1);
    edit->setMaxValue(999);
    enterField();
    // Setting the value does not check it; the Tab below does.
    edit->setValue(0);
    beeps = 0;
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    // The refused text is selected, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), "0");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(exits, 0);

    // With OnOutOfRange the event replaces the beep; the bounds are inclusive.
    edit->OnOutOfRange = [&](TNumEdit& sender) {
        EXPECT_EQ(&sender, edit);
        ++outOfRange;
    };
    edit->selectAll();
    QTest::keyClicks(edit, "1000");
    // Leaving by another route than Tab is checked as well, and the focus is already back when
    // setFocus returns.
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(outOfRange, 1);
    // Still the one beep from the Tab above: the handler took the place of a second one.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(exits, 0);

    // 999 is the upper bound itself and passes, so this is the exit on which OnExit runs for the
    // first time.
    edit->selectAll();
    QTest::keyClicks(edit, "999");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(edit->formattedText(), "999");
}

// With a lower bound of 5 and the upper one at 0 no value fits: 3 is above 0, and 0 is below 5.
// Moving the lower bound to -5 makes the range -5 to 0, which contains the 0 still in the field.
TEST_F(NumEditTest, RangeWithOneBoundChecksAgainstZero)
{
    edit->setDecimals(0);
    edit->setMinValue(5);
    edit->setValue(3);
    EXPECT_FALSE(edit->inRange());
    edit->setValue(0);
    EXPECT_FALSE(edit->inRange());  // MaxValue 0 is a bound
    edit->setMinValue(-5);
    EXPECT_TRUE(edit->inRange());
}

TEST_F(NumEditTest, FailingOnExitKeepsTheFocus)
{
    // An exception from OnExit counts as a refusal to leave. Once the handler is removed, the same
    // Tab goes through.
    edit->OnExit = [](TNumEdit&) { quira::Abort(); };
    enterField();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    edit->OnExit = nullptr;
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(NumEditTest, OnKeyPressRunsFirstAndMayChangeTheKey)
{
    QLocale::setDefault(kLocales[0].locale);
    edit->setDecimals(0);
    // The key comes by reference and is changed before the field judges it. The letter arrives as
    // 7 and is typed without a beep, and the 9 becomes a null character, which is dropped
    // silently. So "1x9" leaves "17".
    edit->OnKeyPress = [](TNumEdit&, QChar& key) {
        if (key == u'x')
            key = u'7';
        else if (key == u'9')
            key = QChar();
    };
    enterField();
    edit->selectAll();
    beeps = 0;
    QTest::keyClicks(edit, "1x9");
    EXPECT_EQ(edit->text(), "17");
    EXPECT_EQ(beeps, 0);
}

// The first click brings the focus and selects the text, where a plain line edit would place the
// caret. This lets the user overwrite the number at once.
TEST_F(NumEditTest, ClickIntoTheFieldSelectsAll)
{
    edit->setValue(42);
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    // A second click into the focused field places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, TextNeverGrowsBeyondTheVisibleWidth)
{
    edit->setDecimals(0);
    enterField();
    // The zero put in on entry must be replaced by the first digit. Then each accepted key is one
    // character of the text, and the beep count below adds up.
    edit->selectAll();
    beeps = 0;
    for (int i = 0; i < 80; ++i)
        QTest::keyClick(edit, '8');
    const int width = edit->fontMetrics().horizontalAdvance(edit->text());
    EXPECT_LT(edit->text().size(), 80);
    EXPECT_LT(width, edit->width());
    // Each of the 80 keys either adds a digit or beeps: if the field takes 25 of them, 55 beeps
    // are due.
    EXPECT_EQ(beeps, 80 - edit->text().size());
}

// The first decimal separator counts and later ones are skipped, so "1,2,3" is 1.23. A minus
// counts at the start and is ignored inside, so "12-3" is 123. Text without digits gives 0.
TEST(NumEditParsing, ReadsTheDigitsAndTheFirstSeparator)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0}, {"1.234,56", 1234.56}, {"-0", 0}, {"12-3", 123}, {"-", 0}, {"-,5", -0.5}, {"1,2,3", 1.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(TNumEdit::parseNumber(QString::fromUtf8(c.text)), c.value);
    }
    // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(TNumEdit::parseNumber("-0")));
    // This test does not use the fixture, so it has to put the default locale back itself.
    QLocale::setDefault(QLocale::c());
}

}  // namespace

namespace {

// The rightmost and leftmost columns holding text ink inside the field's frame.
std::pair<int, int> inkColumns(const QImage& image)
{
    // The starting values cross over: an image without dark pixels returns its width and -1, so
    // left is greater than right and a caller can tell that nothing was drawn.
    int left = image.width(), right = -1;
    // Four pixels are left out on each side so that the frame does not count as text.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The field draws its formatted text out of the focus and its editable text within it. The digits
// must not jump when the focus changes, so the test compares the pixels of both states.
TEST_F(NumEditTest, FormattedDisplayStandsWhereTheTypedTextStands)
{
    QLocale::setDefault(kLocales[0].locale);
    edit->setDecimals(0);
    // Without thousands separators both states show the same digits, so their edges can be
    // compared.
    edit->setShowSeparator(false);
    for (Qt::Alignment alignment : {Qt::AlignRight, Qt::AlignLeft, Qt::AlignHCenter}) {
        SCOPED_TRACE(int(alignment));
        edit->setAlignment(alignment);
        edit->setValue(12345);
        next->setFocus();
        const auto shown = inkColumns(edit->grab().toImage());
        enterField();
        // Entering selected the text, and the dark highlight behind it would be measured as ink.
        edit->deselect();
        // The caret is a dark line too. With left alignment the left edge is measured, so it goes
        // behind the fifth digit; otherwise the right edge is measured and it goes to 0.
        edit->setCursorPosition(alignment == Qt::AlignLeft ? 5 : 0);  // the caret off the measured side
        const auto typed = inkColumns(edit->grab().toImage());
        if (alignment == Qt::AlignLeft) {
            // One pixel of difference is allowed.
            EXPECT_NEAR(shown.first, typed.first, 1);
        } else {
            EXPECT_NEAR(shown.second, typed.second, 1);
        }
        // Fails when the grab held no ink; two blank images would otherwise agree with each other.
        EXPECT_LT(shown.first, shown.second);
    }
}

}  // namespace

namespace {

// An input method delivers its text in one event instead of as key presses, so this path has to
// apply the key rules character by character.
TEST_F(NumEditTest, InputMethodTextFollowsTheSameRules)
{
    QLocale::setDefault(kLocales[0].locale);
    edit->setDecimals(2);
    enterField();
    edit->selectAll();
    beeps = 0;
    QInputMethodEvent commit;
    // Of "12a,345" the letter is refused, and 3 and 4 fill the two decimals, so the 5 finds no
    // room. That leaves "12,34" and two beeps.
    commit.setCommitString(QStringLiteral("12a,345"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(beeps, 2);  // the letter, and the third decimal at the end
}

}  // namespace
