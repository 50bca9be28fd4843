/*
 * Builds the controls that describe a search and turns their current state into one bound WHERE
 * condition. The operator list is fixed at construction; columns and preselections arrive later as
 * numbers counted from 1, which become combo box indexes counted from 0. whereLine() reads the
 * controls at the moment of the call, so no copy of their state has to be kept in step.
 */
#include "search/search_bar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace quira {

// The position in this list matters to callers: selectOperator() takes it counted from 1, so 3
// means "Contendo" here but "Finalizado" in operatorItemsContendoFirst(). Reordering the items
// changes what existing numbers select.
QStringList operatorItems()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList operatorItemsContendoFirst()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

SearchBar::SearchBar(const QStringList& operators, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 4);
    m_row = new QHBoxLayout;
    m_options = new QHBoxLayout;
    rows->addLayout(m_row);
    rows->addLayout(m_options);

    columnList = new QComboBox(this);
    columnList->setObjectName(QStringLiteral("ComboBox1"));
    columnList->setMinimumWidth(120);
    operatorList = new QComboBox(this);
    operatorList->setObjectName(QStringLiteral("ComboBox2"));
    operatorList->addItems(operators);
    Word_Search = new QLineEdit(this);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(160);

    RadioMaiuscula = new QRadioButton(QString::fromUtf8("&Maiúsculas"), this);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QString::fromUtf8("Mi&núsculas"), this);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QString::fromUtf8("&Idêntico"), this);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto* group = new QButtonGroup(this);
    group->addButton(RadioMaiuscula);
    group->addButton(RadioMinuscula);
    group->addButton(RadioIdentico);
    RadioMaiuscula->setChecked(true);

    m_row->addWidget(columnList);
    m_row->addWidget(operatorList);
    m_row->addWidget(Word_Search, 1);
    m_options->addWidget(RadioMaiuscula);
    m_options->addWidget(RadioMinuscula);
    m_options->addWidget(RadioIdentico);
    // The stretch holds the case options at the left; a widget appended later through optionsRow()
    // lands beyond it, at the right.
    m_options->addStretch(1);
}

CaseOption SearchBar::caseOption() const
{
    if (RadioMinuscula->isChecked())
        return CaseOption::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseOption::Identico;
    return CaseOption::Maiusculas;
}

BoundCondition SearchBar::whereLine() const
{
    // The quira:: prefix is needed: inside the class the plain name finds this method, which takes
    // no arguments and hides the free function.
    return quira::whereLine(columnList->currentText(), caseOption(), operatorList->currentText(),
                            Word_Search->text());
}

void SearchBar::setColumns(const QStringList& names, int defaultField)
{
    columnList->clear();
    columnList->addItems(names);
    // Filling an empty combo box selects its first item, so the index is set even when out of
    // range. With 4 names, defaultField 2 gives index 1, while 0 or 5 gives -1, no selection.
    columnList->setCurrentIndex(defaultField >= 1 && defaultField <= names.size() ? defaultField - 1 : -1);
}

void SearchBar::removeColumn(const QString& name)
{
    for (int i = 0; i < columnList->count(); ++i) {
        if (columnList->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            columnList->removeItem(i);
            // Stops at the first match, because the removal has shifted the indexes after it; a
            // second item of the same name would stay.
            return;
        }
    }
}

void SearchBar::selectOperator(int defaultOperator)
{
    operatorList->setCurrentIndex(defaultOperator >= 1 && defaultOperator <= operatorList->count()
                                   ? defaultOperator - 1
                                   : -1);
}

void SearchBar::focusWord()
{
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
}

}  // namespace quira
