#pragma once
// What every search dialog shares: the tool bar, the grid over the dialog's query, the
// pop-up menus, the keys and the hourglass.
//
//   Panel_ToolBar / toolBar    B_OK "&OK", B_Cancela "&Cancela", a divider, B_Localiza
//                              "&Localizar" (disabled until a word is typed), B_Tabela (hidden)
//   grid                       read-only QTableView over the rows of `Query`
//   dialogMenu                 searchAction (F3), confirmAction (Enter), cancelAction (Esc)
//   searchBoxMenu              findAction (Enter in the search box)
//
// Object names are the component names: toolBar is ToolBar2, dialogMenu PopupMenu1 with
// Pesquisar1, OK1 and Cancela1, searchBoxMenu PopupMenu2 with Localizar1.
//
// Keys: F3 searches (when the search bar is on), Enter in the search box searches and moves
// the focus to the grid, Enter elsewhere confirms, Esc cancels. A dialog whose pop-up menu
// belongs to the grid only (the oldest generation) takes F3, Enter and Esc in the grid only.
//
// Each handler runs through quira::guarded: a failure (a statement the server rejects) goes
// to the error handler and the dialog stays open with an empty grid.
#include <QDialog>
#include <functional>

#include "db/query.h"

class QAction;
class QFrame;
class QMenu;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace quira {

class QueryTableModel;

// Shows the hourglass until the scope ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    ~SearchDialog() override;

    db::Query Query;

    QFrame* Panel_ToolBar;
    QWidget* toolBar;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QToolButton* B_Tabela;
    QMenu* dialogMenu;
    QAction* searchAction;
    QAction* confirmAction;
    QAction* cancelAction;
    QMenu* searchBoxMenu;
    QAction* findAction;

    // Whether the search bar is on for the current use (1) or off (0).
    int Tag = 0;

    QTableView* grid() const { return m_grid; }
    QueryTableModel* model() const { return m_model; }

    // The model row under the grid cursor; -1 when the list is empty.
    int currentRow() const;

protected:
    enum class KeyScope { Dialog, GridOnly };

    // `gridName`: the grid's object name. `sortable`: the grid sorts by its titles in memory.
    SearchDialog(const QString& gridName, bool sortable, QWidget* parent);

    // The layout below the tool bar, to which the dialog adds its bars and the grid.
    QVBoxLayout* body() const { return m_body; }
    // Call once every control exists: installs the keys on all of them.
    void finishControls(KeyScope scope, QWidget* searchBox);

    // B_Localiza, F3 and Enter in the search box.
    virtual void search() = 0;
    // B_OK, Enter and a double click: accept.
    virtual void confirm();
    // A double click on a grid row.
    virtual void gridDoubleClicked(int row);
    // A click on the title of the grid's column.
    virtual void titleClicked(int column);
    // Runs after every successful opening of Query.
    virtual void afterOpen() {}

    // Opens Query (after the connection check), shows its rows with the first one current.
    // On failure the query stays closed, the grid empty, and the failure is rethrown.
    void openQuery();
    // Closes Query and empties the grid.
    void closeQuery();
    // Runs fn through the guard.
    void guardedHandler(const std::function<void()>& fn);
    // Moves the grid cursor to model row `row` (display order follows the grid).
    void setCurrentRow(int row);
    // Rows in the grid's display order, as model rows.
    QList<int> rowsInDisplayOrder() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool inGrid(QObject* watched) const;
    void searchFromBox();

    QTableView* m_grid;
    QueryTableModel* m_model;
    QSortFilterProxyModel* m_proxy = nullptr;
    QVBoxLayout* m_body;
    QWidget* m_searchBox = nullptr;
    KeyScope m_scope = KeyScope::Dialog;
};

}  // namespace quira
