#pragma once
// The search bar (object name Panel1) of the dialogs that rewrite their statement: the column list, the
// operator list, the search box and the three case options.
//
//   columnList       ComboBox1: the column to search, filled with the query's column names
//   operatorList     ComboBox2: the operator ("Iniciado", "Finalizado", "Contendo", "=", ... "<>")
//   Word_Search      the search word
//   RadioMaiuscula   "&Maiúsculas" (selected at first), RadioMinuscula, RadioIdentico
//
// The bar keeps its state between uses of the dialog; Open replaces the column list and the
// two preselections only.
#include <QWidget>

#include "data/search_statement.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QHBoxLayout;
class QVBoxLayout;

namespace quira {

// The operator items of the fifth generation and the multiple-selection dialog.
QStringList operatorItems();
// The operator items of the second generation ("Contendo" first).
QStringList operatorItemsContendoFirst();

class SearchBar : public QWidget {
    Q_OBJECT
public:
    SearchBar(const QStringList& operators, QWidget* parent = nullptr);

    QComboBox* columnList;
    QComboBox* operatorList;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;

    // The rows the caller may extend: the word row (a search button) and the options row (the
    // active/inactive panel).
    QHBoxLayout* row() const { return m_row; }
    QHBoxLayout* optionsRow() const { return m_options; }

    CaseOption caseOption() const;
    // The WHERE line for the selected column, operator, case option and word, and the word
    // to bind to it.
    BoundCondition whereLine() const;

    // Replaces the column list and selects item defaultField - 1 (none when out of range).
    void setColumns(const QStringList& names, int defaultField);
    // Removes the column item whose name equals `name` without regard to case.
    void removeColumn(const QString& name);
    // Selects operator item defaultOperator - 1 (none when out of range).
    void selectOperator(int defaultOperator);

    // Focuses the search box with its whole text selected.
    void focusWord();

private:
    QHBoxLayout* m_row;
    QHBoxLayout* m_options;
};

}  // namespace quira
