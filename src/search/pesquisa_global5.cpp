/*
 * Lets the user search, sort and pick from a caller's statement, with two dialogs that differ in
 * the settings they pass to a shared base. openDialog wraps and opens the statement, fills the bar
 * from the fields of the open query, then waits for the user. A search and a title click both edit
 * the text currently in Query, so filter and order hold together. The query is closed when
 * openDialog ends, by return or by exception.
 */
#include "search/pesquisa_global5.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/base/dialogs.h"
#include "forms/base/forms.h"
#include "forms/base/toolbar.h"
#include "search/query_table_model.h"
#include "search/search_bar.h"

namespace quira {

namespace {
constexpr QLatin1StringView kRowid("ROWID");

// Closes the query whichever way Open ends.
struct CloseAtEnd {
    // Called from the destructor, so after the return expression has been evaluated. It must not
    // throw, since destructors are noexcept by default.
    std::function<void()> close;
    ~CloseAtEnd() { close(); }
};
}  // namespace

BoundCondition SingleSearchDialog::Predicado(const QString& operador, const QString& valor)
{
    return quira::Predicado(operador, valor);
}

SingleSearchDialog::SingleSearchDialog(const SingleSearchGeneration& generation, QWidget* parent)
    : SearchDialog(QStringLiteral("DBGrid1"), false, parent), m_generation(generation)
{
    resize(generation.clientSize.width(), generation.clientSize.height() + 37);
    searchBar = new SearchBar(generation.operators, this);
    body()->addWidget(searchBar);
    body()->addWidget(grid(), 1);
    searchAction->setText(generation.pesquisarCaption);
    if (generation.searchButtonInBar) {
        B_Pesquisa = new QToolButton(searchBar);
        B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
        B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
        searchBar->row()->addWidget(B_Pesquisa);
        connect(B_Pesquisa, &QToolButton::clicked, this, [this] {
            guardedHandler([&] { search(); });
            // A search that leaves one row may have confirmed and closed the dialog, depending on
            // the generation; the focus moves only if the user is still choosing.
            if (isVisible() && result() != QDialog::Accepted)
                grid()->setFocus(Qt::OtherFocusReason);
        });
        B_Localiza->hide();
        findAction->setText(QStringLiteral("&Localizar"));
    } else {
        // textChanged also fires when code sets the text, so the button follows the word however
        // it changes.
        connect(searchBar->Word_Search, &QLineEdit::textChanged, this,
                [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    }
    finishControls(KeyScope::Dialog, searchBar->Word_Search);
}

QVariant SingleSearchDialog::openDialog(const QString& SQL, int ResultField, int DefaultField,
                                        int DefaultOperator, pgStyle Style, const QString& OrderField,
                                        const QVariantMap& Parameters)
{
    CloseAtEnd closing{[this] { closeQuery(); }};
    {
        // The inner scope ends the wait cursor before the dialog is shown.
        WaitCursor wait;
        Query.close();
        // No value of an earlier use may stand in for one this statement lacks.
        Query.clearParams();
        Query.setSql(wrappedStatement(SQL, OrderField));
        for (auto it = Parameters.begin(); it != Parameters.end(); ++it)
            Query.setParam(it.key(), it.value());
        openQuery();
    }
    const bool wordSearch = Style == pgWordSearch;
    B_Localiza->setVisible(wordSearch && !m_generation.searchButtonInBar);
    searchBar->setVisible(wordSearch);
    searchAction->setEnabled(wordSearch);
    if (wordSearch) {
        QStringList names;
        for (int i = 0; i < Query.fieldCount(); ++i)
            names << Query.field(i).serverName();
        // The preselection comes before ROWID is removed, so DefaultField counts that column too:
        // with ROWID, codigo, descricao, 2 means codigo.
        searchBar->setColumns(names, DefaultField);
        if (m_generation.hidesRowid)
            searchBar->removeColumn(kRowid);
        searchBar->selectOperator(DefaultOperator);
        // Tag tells showEvent where to put the focus, 1 for the word and 0 for the grid, so it has
        // to be set before execModal.
        Tag = 1;
    } else {
        Tag = 0;
    }

    if (execModal(this) != QDialog::Accepted)
        return {};
    const int row = currentRow();
    if (row < 0 || !Query.active())
        return {};
    // Rows count from 0 and records from 1. The value is read here, while the query is still open.
    Query.setRecNo(row + 1);
    return Query.field(ResultField - 1).value();
}

void SingleSearchDialog::search()
{
    WaitCursor wait;
    // Starts from the current text, not the caller's SQL, to keep an order already chosen. The
    // caller's parameters were set in openDialog and are not set again here, so their values must
    // outlast setSql.
    QStringList lines = Query.sql();
    const BoundCondition where = searchBar->whereLine();
    replaceWhereLine(lines, where.sql);
    Query.setSql(lines);
    Query.paramByName(kSearchWordParameter).asString(where.word);
    openQuery();
    const int rows = model()->rowCount();
    // The first opening does not pass through here, so a list that starts with a single row still
    // waits for the user.
    if (rows == 1 && m_generation.autoConfirmsOneRow)
        confirm();
}

void SingleSearchDialog::titleClicked(int column)
{
    // The titles outlive a failed opening: the order is written into the statement all the
    // same and stays for the next search.
    const QString name = model()->fieldName(column);
    if (name.isEmpty())
        return;
    WaitCursor wait;
    Query.setSql(orderByStatement(Query.sql(), name));
    openQuery();
}

void SingleSearchDialog::afterOpen()
{
    // Each column is set to hidden or shown explicitly, because the grid serves one statement
    // after another and a position hidden for ROWID may hold ordinary data next time.
    for (int i = 0; i < Query.fieldCount(); ++i)
        grid()->setColumnHidden(i, m_generation.hidesRowid && Query.field(i).name() == kRowid);
    // Columns fit their contents (the header samples a bounded number of rows).
    grid()->resizeColumnsToContents();
}

void SingleSearchDialog::showEvent(QShowEvent* event)
{
    SearchDialog::showEvent(event);
    if (Tag == 1)
        searchBar->focusWord();
    else
        grid()->setFocus(Qt::OtherFocusReason);
}

}  // namespace quira

namespace {

quira::SingleSearchGeneration fifthGeneration()
{
    // The values go by position: a single row confirms itself, ROWID is hidden, and the search
    // button stays out of the bar. Swapped flags would still compile.
    return {quira::operatorItems(), true, true, false, QStringLiteral("&Localizar"), QSize(540, 438)};
}

quira::SingleSearchGeneration secondGeneration()
{
    // Here a single row waits for the user, ROWID is treated like other columns, and the bar gets
    // its own search button.
    return {quira::operatorItemsContendoFirst(), false, false, true, QStringLiteral("&Pesquisar"),
            QSize(705, 440)};
}

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : SingleSearchDialog(fifthGeneration(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField,
                                  const QVariantMap& Parameters)
{
    return openDialog(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, Parameters);
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : SingleSearchDialog(secondGeneration(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QVariantMap& Parameters)
{
    return openDialog(SQL, ResultField, DefaultField, DefaultOperator, Style, {}, Parameters);
}
