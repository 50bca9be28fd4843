#include "search/search_bar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace quira {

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

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operators);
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

    m_row->addWidget(ComboBox1);
    m_row->addWidget(ComboBox2);
    m_row->addWidget(Word_Search, 1);
    m_options->addWidget(RadioMaiuscula);
    m_options->addWidget(RadioMinuscula);
    m_options->addWidget(RadioIdentico);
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

QString SearchBar::whereLine() const
{
    return quira::whereLine(ComboBox1->currentText(), caseOption(), ComboBox2->currentText(),
                            Word_Search->text());
}

void SearchBar::setColumns(const QStringList& names, int defaultField)
{
    ComboBox1->clear();
    ComboBox1->addItems(names);
    ComboBox1->setCurrentIndex(defaultField >= 1 && defaultField <= names.size() ? defaultField - 1 : -1);
}

void SearchBar::removeColumn(const QString& name)
{
    for (int i = 0; i < ComboBox1->count(); ++i) {
        if (ComboBox1->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            ComboBox1->removeItem(i);
            return;
        }
    }
}

void SearchBar::selectOperator(int defaultOperator)
{
    ComboBox2->setCurrentIndex(defaultOperator >= 1 && defaultOperator <= ComboBox2->count()
                                   ? defaultOperator - 1
                                   : -1);
}

void SearchBar::focusWord()
{
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
}

}  // namespace quira
