#pragma once
// The single-selection search dialogs TF_PesquisaGlobal5 and TF_PesquisaGlobal2.
//
// A dialog shows the rows of a caller's SELECT, lets the user narrow them with the search bar
// and re-sort them by a column title, and hands back one column of the row the user picks:
//
//   const QVariant codigo = F_PesquisaGlobal5->Open(
//       "SELECT codigo_indice AS \"Código\", cifra AS \"Cifra\", descricao AS \"Descrição\" "
//       "FROM quira_fin.indice WHERE cifra <> :cifra",
//       1, 1, 1, pgWordSearch, "",                   // result column, column, operator, style, order
//       {{"cifra", sign}});                           // values of the statement's parameters
//   if (!codigo.isNull()) { ... }                     // null: cancelled, or confirmed on no row
//
// Values reach the caller's statement only as its named parameters (db::Query::setParam;
// a QStringList binds a text[]), never as text written into it.
//
// The caller's statement becomes a sub-query (see search_statement.h), so searching and ordering
// use the names the caller gives its output columns: name them for the user. Each dialog is
// one global instance reused by every lookup; the search word, the case option, the operator
// and the column chosen stay for the next use, except that Open replaces the column list and
// the two preselections. A statement the server rejects while the dialog is open goes to the
// error handler and the dialog stays open with an empty grid; a failure of the first opening
// leaves Open as an exception.
//
// The two generations differ as a table (SingleSearchGeneration): the order of the operators,
// the search button, the automatic choice of a single row, the ROWID column and the size.
#include <QVariant>

#include "search/search_dialog.h"
#include "data/search_statement.h"

namespace quira {
class SearchBar;
}

// Whether the dialog shows its search bar.
enum pgStyle { pgSingle, pgWordSearch };

namespace quira {

struct SingleSearchGeneration {
    QStringList operators;
    bool autoConfirmsOneRow;   // a search leaving one row confirms at once
    bool hidesRowid;           // a column named ROWID is hidden and not offered
    bool searchButtonInBar;    // B_Pesquisa in the bar instead of B_Localiza in the tool bar
    QString pesquisarCaption;  // caption of the menu item Pesquisar1
    QSize clientSize;
};

class SingleSearchDialog : public SearchDialog {
    Q_OBJECT
public:
    SearchBar* searchBar;
    QToolButton* B_Pesquisa = nullptr;  // only with the search button in the bar

    // The predicate after the column expression and the word it binds (see quira::Predicado).
    static BoundCondition Predicado(const QString& operador, const QString& valor);

protected:
    SingleSearchDialog(const SingleSearchGeneration& generation, QWidget* parent);

    QVariant openDialog(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                        pgStyle Style, const QString& OrderField, const QVariantMap& Parameters);

    void search() override;
    void titleClicked(int column) override;
    void afterOpen() override;
    void showEvent(QShowEvent* event) override;

private:
    SingleSearchGeneration m_generation;
};

}  // namespace quira

class TF_PesquisaGlobal5 : public quira::SingleSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Shows the dialog modally. ResultField: 1-based column of the caller's statement to
    // return; DefaultField: 1-based item preselected in the column list; DefaultOperator:
    // 1-based operator (1 "Iniciado", 3 "Contendo"); OrderField: a column name for the first
    // order, empty for none; Parameters: the values of SQL's named parameters. Returns the
    // value, or null on cancel and on an empty list.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField = {}, const QVariantMap& Parameters = {});
};

class TF_PesquisaGlobal2 : public quira::SingleSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // As TF_PesquisaGlobal5::Open, without an initial order.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QVariantMap& Parameters = {});
};
