#pragma once
// TF_PesquisaGlobal: the oldest single-selection search dialog, created and freed with the
// library and opened by no window of it.
//
// The caller writes the whole statement into Query, with a parameter named WordSearch, and
// sets ResultField (1-based result column) and WordSearch (search bar on):
//
//   F_PesquisaGlobal->Query.setSql("SELECT codigo, descricao FROM t WHERE Upper(descricao) LIKE :WordSearch");
//   F_PesquisaGlobal->ResultField = 1;
//   F_PesquisaGlobal->WordSearch = true;
//   const QVariant codigo = F_PesquisaGlobal->Open();   // null: cancelled or no row
//   const QVariant descricao = F_PesquisaGlobal->GetResults(2);
//
// The search binds WordSearch to the trimmed upper-cased word with percent signs as the mode
// option says ("Conteúdo" %word%, "Iniciado por" word%, "Finalizado por" %word). A title click
// rewrites the statement text by its words (quira::orderByWords), ascending, then descending
// on a second click of the same title. The pop-up menu belongs to the grid: F3, Enter and Esc
// work there only; Enter in the search box searches and moves to the grid.
#include <QVariant>

#include "search/search_dialog.h"

class QLabel;
class QLineEdit;
class QRadioButton;

class TF_PesquisaGlobal : public quira::SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    int ResultField = 1;
    bool WordSearch = false;
    // Every column of the row chosen by the last confirmation.
    QVariantList Results;

    // Object names: Panel1, Label1, Word_Search, B_Pesquisa, RadioButton1 to RadioButton3.
    QWidget* searchPanel;
    QLabel* modeLabel;
    QLineEdit* Word_Search;
    QToolButton* B_Pesquisa;
    QRadioButton* containsOption;
    QRadioButton* startsWithOption;
    QRadioButton* endsWithOption;

    QVariant Open();
    // Column `index` (1 = first) of the row chosen last; null when there is none.
    QVariant GetResults(int index) const;

protected:
    void search() override;
    void titleClicked(int column) override;
    void showEvent(QShowEvent* event) override;

private:
    void bindWordSearch();
};
