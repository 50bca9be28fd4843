/*
 * Runs a statement supplied by the caller in a modal grid and hands back one column of the row
 * confirmed. Showing the dialog reopens the query, after binding the search word if the bar is on;
 * a search binds the current word and opens it again. A title click edits the statement text held
 * in Query, so later searches keep the new order. The row is copied to Results before the query
 * closes, which keeps it readable after Open has returned.
 */
#include "search/pesquisa_global.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "search/query_table_model.h"
#include "data/search_statement.h"

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : SearchDialog(QStringLiteral("DBGrid1"), false, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    resize(426, 336 + 37);
    B_Localiza->hide();
    searchAction->setText(QStringLiteral("&Pesquisar"));
    findAction->setObjectName(QStringLiteral("Pesquisar2"));
    findAction->setText(QStringLiteral("&Localizar"));

    searchPanel = new QWidget(this);
    searchPanel->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QVBoxLayout(searchPanel);
    bar->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    Word_Search = new QLineEdit(QStringLiteral("%"), searchPanel);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QToolButton(searchPanel);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    top->addWidget(Word_Search, 1);
    top->addWidget(B_Pesquisa);
    auto* modes = new QHBoxLayout;
    modeLabel = new QLabel(QStringLiteral("Modo de Pesquisa:"), searchPanel);
    modeLabel->setObjectName(QStringLiteral("Label1"));
    struct Mode {
        QRadioButton** button;
        const char* name;
        const char* caption;
        const char* hint;
    } const table[] = {
        {&containsOption, "RadioButton1", "Conteúdo", "Considera o conteúdo do campo para executar a pesquisa"},
        {&startsWithOption, "RadioButton2", "Iniciado por", "Considera o início do campo para executar a pesquisa"},
        {&endsWithOption, "RadioButton3", "Finalizado por", "Considera o final do campo para executar a pesquisa"},
    };
    auto* group = new QButtonGroup(this);
    modes->addWidget(modeLabel);
    // The table holds the addresses of the member pointers, so the assignment through m.button
    // fills containsOption and its two companions; they must not be used before this loop has run.
    for (const Mode& m : table) {
        *m.button = new QRadioButton(QString::fromUtf8(m.caption), searchPanel);
        (*m.button)->setObjectName(QString::fromLatin1(m.name));
        (*m.button)->setToolTip(QString::fromUtf8(m.hint));
        group->addButton(*m.button);
        modes->addWidget(*m.button);
    }
    modes->addStretch(1);
    containsOption->setChecked(true);
    bar->addLayout(top);
    bar->addLayout(modes);
    body()->addWidget(searchPanel);
    body()->addWidget(grid(), 1);

    connect(B_Pesquisa, &QToolButton::clicked, this, [this] {
        guardedHandler([&] { search(); });
        grid()->setFocus(Qt::OtherFocusReason);
    });
    finishControls(KeyScope::GridOnly, Word_Search);
}

// Builds the pattern from the word and the mode: "abc " becomes %ABC%, ABC% or %ABC. An empty word
// leaves percent signs alone. As the word is upper-cased here, the statement has to upper-case its
// column too if lower-case data is to match.
void TF_PesquisaGlobal::bindWordSearch()
{
    const QString word = Word_Search->text().trimmed().toUpper();
    QString pattern = QLatin1Char('%') + word + QLatin1Char('%');
    if (startsWithOption->isChecked())
        pattern = word + QLatin1Char('%');
    else if (endsWithOption->isChecked())
        pattern = QLatin1Char('%') + word;
    Query.paramByName(QStringLiteral("WordSearch")).asString(pattern);
}

void TF_PesquisaGlobal::search()
{
    quira::WaitCursor wait;
    bindWordSearch();
    openQuery();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    SearchDialog::showEvent(event);
    searchAction->setEnabled(WordSearch);
    // Cleared before bindWordSearch, so the first list of a showing starts from an empty word; the
    // mode option keeps its last state.
    Word_Search->clear();
    searchPanel->setVisible(WordSearch);
    guardedHandler([&] {
        if (WordSearch) {
            Word_Search->setFocus(Qt::OtherFocusReason);
            // Bound only with the bar on, so a statement opened without it needs no WordSearch
            // parameter.
            bindWordSearch();
        } else {
            grid()->setFocus(Qt::OtherFocusReason);
        }
        quira::WaitCursor wait;
        closeQuery();
        openQuery();
    });
}

QVariant TF_PesquisaGlobal::Open()
{
    // Emptied first, so that after a cancel GetResults finds nothing left from an earlier choice.
    Results.clear();
    QVariant chosen;
    if (quira::execModal(this) == QDialog::Accepted && Query.active()) {
        const int row = currentRow();
        if (row >= 0) {
            // Grid rows count from 0 and records from 1, so row 0 is record 1; ResultField also
            // counts from 1, so 2 reads field(1).
            Query.setRecNo(row + 1);
            for (int i = 0; i < Query.fieldCount(); ++i)
                Results << Query.field(i).value();
            chosen = Query.field(ResultField - 1).value();
        }
    }
    closeQuery();
    return chosen;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::titleClicked(int column)
{
    const QString field = model()->fieldName(column);
    if (field.isEmpty())
        return;
    // Kept so that a failed reopening can put back the statement from before the click.
    const QString oldText = Query.sqlText();
    quira::WaitCursor wait;
    try {
        Query.setSql(quira::orderByWords(oldText, field));
        openQuery();
    } catch (const quira::EAbort&) {
        throw;
    } catch (...) {
        quira::messageDlg(QStringLiteral("Erro no filtro!"), quira::MessageIcon::Error);
        Query.setSql(oldText);
        openQuery();
        quira::Abort();
    }
}
