/*
 * Lets the user choose which period a statement is compared with and shows the dates that choice
 * gives. The buttons and their translations both come from filters::compareKinds(), tied together
 * by the object names in kRadioNames. A change of choice, typed date, current period, analytic
 * flag or language ends in refresh(), which works out the enabled, visible and text state afresh,
 * so no handler adjusts widgets itself. The period rules stay in filters::comparePeriod(); this
 * code parses the window's texts, passes them on and formats the result. choice() and setChoice()
 * carry the selection out and in as typed text.
 */
#include "statement/window/compare_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <array>

#include "core/language.h"
#include "forms/base/translation.h"
#include "statement/window/date_field.h"

namespace quira {
namespace {

using filters::CompareKind;

// Indexed by the number of the CompareKind, here and in the constructor. A new kind needs a fifth
// name, or the lookup reads past the end.
const char* const kRadioNames[] = {"rgComparar_0", "rgComparar_1", "rgComparar_2", "rgComparar_3"};

// The order counts: the constructor takes row 2 as the first text of the analytic reason.
const TranslationRow kFixedRows[] = {
    {"capComparar", "text", u"Comparar com", u"Comparar con", u"Compare with"},
    {"lblComparacaoAte", "text", u"até", u"hasta", u"to"},
    {"lblComparacaoAnalitico", "text", u"O demonstrativo analítico não compara períodos.",
     u"El estado analítico no compara períodos.", u"The detailed statement does not compare periods."},
};

// %1 is the first day and %2 the last. comparePeriodText() reads this row directly; it is not part
// of translationRows().
const TranslationRow kPeriodText = {"", "", u"%1 a %2", u"%1 a %2", u"%1 to %2"};

int language()
{
    return ActiveLanguage::instance().textLanguage();
}

// Gives an invalid date for text that is incomplete or not a real day, such as "31/02/2026";
// refresh() tests for that.
QDate dateOf(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

QString comparePeriodText(const filters::DateRange& range, int language)
{
    // A language without a text of its own falls back to language 1.
    const QString pattern = kPeriodText.text(language);
    return (pattern.isEmpty() ? kPeriodText.text(1) : pattern)
        .arg(range.from.toString(QStringLiteral("dd/MM/yyyy")), range.to.toString(QStringLiteral("dd/MM/yyyy")));
}

// The rows are built once, on the first call, and stay in a static array, so the returned span
// remains valid for the rest of the run.
std::span<const TranslationRow> CompareGroup::translationRows()
{
    // The rules' own captions (filters::compareKinds) and the panel's texts.
    static const auto rows = [] {
        // Sized from the two tables, 4 + 3 = 7 rows. compareKinds() must not give more rows than
        // kRadioNames has names, because the filling below does not check n.
        std::array<TranslationRow, std::size(kRadioNames) + std::size(kFixedRows)> all{};
        size_t n = 0;
        for (const filters::CompareKindRow& kind : filters::compareKinds())
            all[n++] = {kRadioNames[int(kind.kind)], "text", kind.portuguese, kind.spanish, kind.english};
        for (const TranslationRow& row : kFixedRows)
            all[n++] = row;
        return all;
    }();
    return rows;
}

CompareGroup::CompareGroup(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panelComparar"));
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);

    capComparar = new QLabel(QStringLiteral("Comparar com"), this);
    capComparar->setObjectName(QStringLiteral("capComparar"));
    grid->addWidget(capComparar, 0, 0);
    rgComparar = new QButtonGroup(this);
    rgComparar->setObjectName(QStringLiteral("rgComparar"));
    for (const filters::CompareKindRow& kind : filters::compareKinds()) {
        auto* button = new QRadioButton(kind.caption(1), this);
        button->setObjectName(QString::fromLatin1(kRadioNames[int(kind.kind)]));
        // The button's id is the number of its kind, which checkedKind() casts back. The grid
        // column is one higher because column 0 holds the caption.
        rgComparar->addButton(button, int(kind.kind));
        grid->addWidget(button, 0, 1 + int(kind.kind));
    }
    // Checked before any signal is connected, since refresh() uses fields and labels that are
    // created further down.
    rgComparar->button(int(CompareKind::None))->setChecked(true);

    edtComparacaoInicial = new DateField(this);
    edtComparacaoInicial->setObjectName(QStringLiteral("edtComparacaoInicial"));
    edtComparacaoFinal = new DateField(this);
    edtComparacaoFinal->setObjectName(QStringLiteral("edtComparacaoFinal"));
    // Measured with a sample one digit longer than a date, in the field's own font, so the width
    // follows the font in use at construction.
    for (DateField* date : {edtComparacaoInicial, edtComparacaoFinal})
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 36);
    lblComparacaoAte = new QLabel(QStringLiteral("até"), this);
    lblComparacaoAte->setObjectName(QStringLiteral("lblComparacaoAte"));
    lblComparacaoAte->setBuddy(edtComparacaoFinal);
    lblComparacao = new QLabel(this);
    lblComparacao->setObjectName(QStringLiteral("lblComparacao"));
    lblComparacao->setTextFormat(Qt::PlainText);
    lblComparacaoAnalitico = new QLabel(QString::fromUtf16(kFixedRows[2].portuguese), this);
    lblComparacaoAnalitico->setObjectName(QStringLiteral("lblComparacaoAnalitico"));
    lblComparacaoAnalitico->setTextFormat(Qt::PlainText);
    lblComparacaoAnalitico->hide();
    // The texts take the row's room left; they never widen the panel's columns.
    for (QLabel* label : {lblComparacao, lblComparacaoAnalitico})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(6);
    dates->addWidget(edtComparacaoInicial);
    dates->addWidget(lblComparacaoAte);
    dates->addWidget(edtComparacaoFinal);
    dates->addSpacing(12);
    // Both labels have the same stretch, but refresh() shows only one of them at a time, so the
    // visible one gets all the spare room.
    dates->addWidget(lblComparacao, 1);
    dates->addWidget(lblComparacaoAnalitico, 1);
    grid->addLayout(dates, 1, 1, 1, 4);
    grid->setColumnStretch(4, 1);

    // Tab order: the choices, then the typed period.
    setTabOrder(rgComparar->button(int(CompareKind::Other)), edtComparacaoInicial);
    setTabOrder(edtComparacaoInicial, edtComparacaoFinal);

    // Switching buttons in the group toggles two of them, the old one off and the new one on.
    // Reacting to the checked one alone gives one refresh per switch.
    connect(rgComparar, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            refresh();
    });
    // textChanged is also raised by setText(), so dates written by setChoice() or picked in the
    // calendar update the label as typing does.
    for (DateField* date : {edtComparacaoInicial, edtComparacaoFinal})
        connect(date, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The tooltips, the resolved period and the accessible names are copies made from translated
    // texts, so they have to be made again for the new language.
    connect(&ActiveLanguage::instance(), &ActiveLanguage::changed, this, [this] {
        refresh();
        updateAccessibleNames();
    });
    refresh();
    updateAccessibleNames();
}

CompareKind CompareGroup::checkedKind() const
{
    // checkedId() is -1 when no button is checked; that becomes kind 0 instead of an invalid enum
    // value.
    return static_cast<CompareKind>(std::max(0, rgComparar->checkedId()));
}

filters::CompareChoice CompareGroup::choice() const
{
    // The checked button is left alone, so the user's choice takes effect again once m_analytic is
    // false.
    if (m_analytic)
        return {};
    filters::CompareChoice c;
    c.kind = checkedKind();
    if (c.kind == CompareKind::Other) {
        // displayText() keeps the mask's blanks in place, where text() drops them. The dates go
        // out unchecked, so a half-typed one reaches the caller as it stands.
        c.otherFrom = edtComparacaoInicial->displayText();
        c.otherTo = edtComparacaoFinal->displayText();
    }
    return c;
}

void CompareGroup::setChoice(const filters::CompareChoice& choice)
{
    // A kind without a button leaves the present selection as it is.
    if (QAbstractButton* button = rgComparar->button(int(choice.kind)))
        button->setChecked(true);
    // For the other kinds the two fields keep their earlier texts, which show up again when Other
    // is chosen.
    if (choice.kind == CompareKind::Other) {
        edtComparacaoInicial->setText(choice.otherFrom);
        edtComparacaoFinal->setText(choice.otherTo);
    }
    // Checking a checked button or writing an equal text raises no signal, so the state is settled
    // here in any case. Repeating refresh() does no harm: it computes everything from the current
    // values.
    refresh();
}

void CompareGroup::setCurrentPeriod(const QString& fromText, const QString& toText)
{
    m_from = fromText;
    m_to = toText;
    refresh();
}

void CompareGroup::setAnalytic(bool analytic)
{
    m_analytic = analytic;
    refresh();
}

// The controls' state and the resolved period, after any change of choice, dates, variant
// or language.
void CompareGroup::refresh()
{
    // This is the checked kind even while analytic, unlike choice(), which is why the conditions
    // below test m_analytic as well.
    const CompareKind kind = checkedKind();
    for (QAbstractButton* button : rgComparar->buttons()) {
        button->setEnabled(!m_analytic);
        button->setToolTip(m_analytic ? lblComparacaoAnalitico->text() : QString());
    }
    capComparar->setToolTip(m_analytic ? lblComparacaoAnalitico->text() : QString());
    const bool typed = !m_analytic && kind == CompareKind::Other;
    for (QWidget* field : {static_cast<QWidget*>(edtComparacaoInicial), static_cast<QWidget*>(lblComparacaoAte),
                           static_cast<QWidget*>(edtComparacaoFinal)})
        field->setEnabled(typed);
    // The reason takes the place of the typed period and the resolved one.
    lblComparacaoAnalitico->setVisible(m_analytic);
    for (QWidget* shown : {static_cast<QWidget*>(edtComparacaoInicial), static_cast<QWidget*>(lblComparacaoAte),
                           static_cast<QWidget*>(edtComparacaoFinal), static_cast<QWidget*>(lblComparacao)})
        shown->setVisible(!m_analytic);

    // Stays empty, and so clears the label, unless there is a period to show. A current period of
    // 31/03/2026 to 01/03/2026 is reversed and shows nothing rather than the previous result.
    QString text;
    const filters::DateRange current{dateOf(m_from), dateOf(m_to)};
    if (!m_analytic && kind != CompareKind::None && current.from.isValid() && current.to.isValid()
        && current.from <= current.to) {
        // The typed dates are passed whatever the kind, and may be invalid. A result without a
        // range leaves the text empty.
        const filters::ComparePeriodResult r = filters::comparePeriod(
            kind, current, {edtComparacaoInicial->date(), edtComparacaoFinal->date()});
        if (r.range)
            text = comparePeriodText(*r.range, language());
    }
    lblComparacao->setText(text);
}

// The fields read by their choice's caption; the resolved period by the panel's caption.
void CompareGroup::updateAccessibleNames()
{
    // The "&" that marks a shortcut key is removed so it does not become part of the spoken name.
    // The second date field is named by Other's caption plus the joining word, as in "Outro
    // período até".
    const QString caption = capComparar->text().remove(QLatin1Char('&'));
    const QString other = rgComparar->button(int(CompareKind::Other))->text().remove(QLatin1Char('&'));
    setAccessibleName(caption);
    edtComparacaoInicial->setAccessibleName(other);
    edtComparacaoFinal->setAccessibleName(other + QLatin1Char(' ') + lblComparacaoAte->text());
    lblComparacao->setAccessibleName(caption);
    lblComparacaoAnalitico->setAccessibleName(caption);
}

}  // namespace quira
