/*
 * Asks for the name and period rule under which a statement will be saved; the saving itself is
 * left to the caller, who reads name() and rule() after the dialog is accepted. The rule list is
 * filled from periodRules(), and updateTexts() rewrites its captions and the preview of dates
 * whenever the rule, the number of days or the language changes. accept() stands between the OK
 * button and closing: it returns early, leaving the dialog open, until the name is valid and any
 * replacement is confirmed. The existing names, typed dates and server date are those given at
 * construction.
 */
#include "statement/window/save_statement_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/language.h"
#include "forms/base/dialogs.h"
#include "forms/base/translation.h"
#include "statement/saved/saved_statement.h"

namespace quira {
namespace {

// The object names must match those set in the constructor. In the captions, "&" marks the key
// that moves the focus to the field set as the label's buddy.
const TranslationRow kRows[] = {
    {"", "windowTitle", u"Salvar demonstrativo", u"Guardar estado", u"Save statement"},
    {"capNome", "text", u"&Nome", u"&Nombre", u"&Name"},
    {"capPeriodo", "text", u"&Período", u"&Período", u"&Period"},
    {"capDias", "text", u"&Dias", u"&Días", u"&Days"},
    {"B_OK", "text", u"&Salvar", u"&Guardar", u"&Save"},
    {"B_Cancelar", "text", u"&Cancelar", u"&Cancelar", u"&Cancel"},
};

// Messages of the dialog, per language.
const TranslationRow kEmpty = {"", "", u"Informe o nome do demonstrativo.", u"Informe el nombre del estado.",
                               u"Enter the statement's name."};
// The limit is written out in each language, not taken from kMaxSavedNameLength, so a change of
// that constant has to be repeated here.
const TranslationRow kTooLong = {"", "", u"O nome pode ter no máximo 200 caracteres.",
                                 u"El nombre puede tener como máximo 200 caracteres.",
                                 u"The name can have at most 200 characters."};
const TranslationRow kControl = {"", "", u"O nome deve ter uma só linha.", u"El nombre debe tener una sola línea.",
                                 u"The name must be a single line."};
const TranslationRow kReplace = {"", "", u"Já existe um demonstrativo salvo com o nome \"%1\".\nDeseja substituí-lo?",
                                 u"Ya existe un estado guardado con el nombre \"%1\".\n¿Desea reemplazarlo?",
                                 u"A saved statement named \"%1\" exists.\nDo you want to replace it?"};
// %1 is the rule's own caption; %2 and %3 are the dates as typed in the window.
const TranslationRow kFixedDates = {"", "", u"%1 (%2 a %3)", u"%1 (%2 a %3)", u"%1 (%2 to %3)"};
const TranslationRow kResolved = {"", "", u"Hoje: %1 a %2", u"Hoy: %1 a %2", u"Today: %1 to %2"};

// Looks up the language at each call, so a message follows a language change made while the dialog
// is open.
QString text(const TranslationRow& row)
{
    return row.text(ActiveLanguage::instance().textLanguage());
}

// The label starts without text. Its object name links it to its row in kRows and lets
// updateTexts() find it again.
QLabel* caption(QWidget* parent, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

}  // namespace

SaveStatementDialog::SaveStatementDialog(QWidget* parent, QStringList existingNames, QString typedFrom,
                                         QString typedTo, QDate serverToday)
    : QDialog(parent),
      m_existing(std::move(existingNames)),
      m_typedFrom(std::move(typedFrom)),
      m_typedTo(std::move(typedTo)),
      m_today(serverToday)
{
    setObjectName(QStringLiteral("F_SalvarDemonstrativo"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtNome = new QComboBox(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list of existing names.
    edtNome->setInsertPolicy(QComboBox::NoInsert);
    edtNome->addItems(m_existing);
    // Adding items selects the first one; clearing the selection makes the name start empty
    // instead of proposing to replace a saved statement.
    edtNome->setCurrentIndex(-1);
    // UTF-16 units, not characters: the length check on OK counts characters and says so.
    edtNome->lineEdit()->setMaxLength(2 * kMaxSavedNameLength);
    edtNome->setMinimumWidth(320);

    cbPeriodo = new QComboBox(this);
    cbPeriodo->setObjectName(QStringLiteral("cbPeriodo"));
    // Items get only their key here, and updateTexts() fills in the captions. It pairs item i with
    // row i of periodRules(), so the list must not be sorted or added to.
    for (const PeriodRuleRow& row : periodRules())
        cbPeriodo->addItem(QString(), QString::fromLatin1(row.key));

    edtDias = new QSpinBox(this);
    edtDias->setObjectName(QStringLiteral("edtDias"));
    edtDias->setRange(1, kMaxPeriodDays);
    edtDias->setValue(30);

    lblDatas = new QLabel(this);
    lblDatas->setObjectName(QStringLiteral("lblDatas"));

    auto* buttons = new QDialogButtonBox(this);
    B_OK = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setDefault(true);
    B_Cancelar = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    // accept() is virtual, so this connection runs the override below with its checks, not the
    // plain QDialog version.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(caption(this, "capNome", edtNome), edtNome);
    form->addRow(caption(this, "capPeriodo", cbPeriodo), cbPeriodo);
    auto* days = new QHBoxLayout;
    days->addWidget(edtDias);
    days->addStretch(1);
    form->addRow(caption(this, "capDias", edtDias), days);
    form->addRow(QString(), lblDatas);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);

    // Created ahead of the first updateTexts(), which copies the captions' texts into the
    // accessible names.
    new WindowTranslator(this, kRows);
    connect(cbPeriodo, &QComboBox::currentIndexChanged, this, [this] { updateTexts(); });
    connect(edtDias, &QSpinBox::valueChanged, this, [this] { updateTexts(); });
    connect(&ActiveLanguage::instance(), &ActiveLanguage::changed, this, [this] { updateTexts(); });
    updateTexts();
}

void SaveStatementDialog::setInitial(const QString& name, const PeriodRule& rule)
{
    edtNome->setEditText(name);
    // findData() gives -1 for a key that is not in the list; the first rule is then selected.
    cbPeriodo->setCurrentIndex(std::max(0, cbPeriodo->findData(QString::fromLatin1(periodRuleRow(rule.kind).key))));
    // Other kinds leave the spin box as it is, at 30 in a new dialog, so their days value is not
    // shown as if it mattered.
    if (rule.kind == PeriodKind::LastDays)
        edtDias->setValue(rule.days);
}

QString SaveStatementDialog::name() const
{
    // accept() checks this same trimmed text, so the name that was checked is the one the caller
    // gets: "  Vendas " becomes "Vendas".
    return edtNome->currentText().trimmed();
}

PeriodRule SaveStatementDialog::rule() const
{
    PeriodRule rule;
    // An item whose key is not recognised, or no item at all, counts as the fixed dates.
    rule.kind = periodKindForKey(cbPeriodo->currentData().toString()).value_or(PeriodKind::Fixed);
    // The dates and the days are filled in whatever the kind, so a reader has to go by kind to
    // know which of them apply.
    rule.fixedFrom = m_typedFrom;
    rule.fixedTo = m_typedTo;
    rule.days = edtDias->value();
    return rule;
}

void SaveStatementDialog::updateTexts()
{
    const int language = ActiveLanguage::instance().textLanguage();
    for (int i = 0; i < cbPeriodo->count(); ++i) {
        const PeriodRuleRow& row = periodRules()[size_t(i)];
        QString item = row.caption(language);
        // With 01/03/2026 and 31/03/2026 typed, the Portuguese item reads as its caption followed
        // by "(01/03/2026 a 31/03/2026)".
        if (row.kind == PeriodKind::Fixed)
            item = text(kFixedDates).arg(item, m_typedFrom, m_typedTo);
        // Changing an item's text does not raise currentIndexChanged, so this method does not set
        // itself off again.
        cbPeriodo->setItemText(i, item);
    }
    const PeriodRule chosen = rule();
    edtDias->setEnabled(chosen.kind == PeriodKind::LastDays);
    // Worked out from the date given at construction, not this computer's clock, so the preview
    // does not move if the dialog stays open past midnight.
    const PeriodTexts dates = periodFieldTexts(chosen, m_today);
    lblDatas->setText(text(kResolved).arg(dates.from, dates.to));
    // Assistive technology reads the fields by their captions.
    for (const auto& [field, name] : {std::pair<QWidget*, const char*>{edtNome, "capNome"},
                                      {cbPeriodo, "capPeriodo"}, {edtDias, "capDias"}})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            field->setAccessibleName(label->text().remove(QLatin1Char('&')));
}

void SaveStatementDialog::accept()
{
    const QString chosen = name();
    switch (savedNameProblem(chosen)) {
    case SavedNameProblem::Empty:
        showWarning(text(kEmpty), QString(), this);
        return;
    // The edit field allows twice the limit in UTF-16 units, so a name with too many characters
    // can get this far and is explained here rather than cut off.
    case SavedNameProblem::TooLong:
        showWarning(text(kTooLong), QString(), this);
        return;
    case SavedNameProblem::ControlCharacter:
        showWarning(text(kControl), QString(), this);
        return;
    case SavedNameProblem::None:
        break;
    }
    // The question quotes the name as already saved, while name() keeps the new spelling: typing
    // "vendas" over "Vendas" asks about "Vendas" and hands "vendas" to the caller. Any answer but
    // Yes returns to the dialog with the input intact.
    for (const QString& existing : m_existing)
        if (sameSavedName(existing, chosen)
            && messageDlg(text(kReplace).arg(existing), MessageIcon::Question, MessageButton::Yes | MessageButton::No,
                          this)
                   != MessageButton::Yes)
            return;
    // The base version is named explicitly; a plain accept() would call this method again without
    // end.
    QDialog::accept();
}

}  // namespace quira
