#pragma once
// TF_PesquisaGlobal5Report: the search dialog of report filters, in single or multiple
// selection, with an optional active/inactive filter. It returns the chosen values as text.
//
//   F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
//       "SELECT codigo_almoxarifado AS \"Código\", nome AS \"Descrição\", ativo "
//       "FROM quira_mat.almoxarifado ORDER BY 1";
//   const std::optional<QStringList> chosen = F_PesquisaGlobal5Report->Open();
//   if (chosen && !chosen->isEmpty())
//       edtAlmoxarifado->setValue(chosen->first().toDouble());
//
// The caller sets parametrosPesquisa before every Open: the dialog resets it after each use
// (and when created, and when Open fails).
//
// Multiple selection (utilizaMultiplasSelecao): the caller's statement delivers as its first
// column a numeric column named SEL (usually `0 AS SEL`); the grid shows it as a check box
// column, the only one the user edits, and the ticks stay in memory (never sent). The result is
// the value of every ticked row, in the statement's order; when the list holds exactly one row,
// that row alone whether ticked or not. Confirming a longer list with nothing ticked returns an
// empty list, which differs from cancelling (no list at all).
//
// Single selection: the result is a list of one element, the current row's value; confirming
// an empty grid returns an empty list.
//
// Active/inactive filter: when nomeCampoAtivo names a column (or the upper-cased statement
// contains ATIVO anywhere, which sets nomeCampoAtivo to ATIVO), the check boxes "Ativos" and
// "Inativos" restrict the rows to those whose column is 1 or 0; rows not active are painted
// red. The first search runs before the dialog shows (on the word left by the previous use);
// when it leaves a single row the dialog confirms it without showing.
#include <QColor>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "search/pesquisa_global5.h"
#include "search/search_dialog.h"

class QCheckBox;

// How a caller configures one use of TF_PesquisaGlobal5Report. The member initialisers are
// the values after a reset.
struct TParametrosPesquisa {
    QString Sql;
    // Single selection: 1 = the statement's first column; multiple: 1 = the first after SEL.
    QVariant ResultField = 1;
    // 1-based items preselected in the column list and the operator list (3 = "Contendo").
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    // The column telling whether a row is active (1) or not (0); empty for none.
    QString nomeCampoAtivo;
    // Not read: the dialog always shows its search bar.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;

    void reset() { *this = TParametrosPesquisa(); }
};

class TF_PesquisaGlobal5Report : public quira::SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    quira::SearchBar* searchBar;
    QWidget* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QWidget* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;

    // Shows the dialog modally; the chosen values as text, or no list when cancelled or when
    // the dialog could not be prepared.
    std::optional<QStringList> Open();

    // The colours a grid row is painted with (background invalid: the grid's own).
    struct RowColors {
        QColor background;
        QColor text;
    };
    RowColors rowColors(int row, bool selected) const;

protected:
    void search() override;
    void gridDoubleClicked(int row) override;
    void showEvent(QShowEvent* event) override;

private:
    bool activeFilterOn() const;
    void prepare();
    QStringList chosenValues() const;
    void tickRows(int mode);  // 1 all, 0 none, -1 invert

    QString m_activeColumn;  // the active-flag column as the server names it
    int m_activeField = -1;
};
