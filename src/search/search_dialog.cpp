/*
 * Builds the common frame of the search dialogs and routes buttons, menu items, keys and double
 * clicks to a few virtual methods that the concrete dialog fills in. A derived constructor adds
 * its own controls to body() and then calls finishControls(), which puts the key filter on them. A
 * search normally ends in openQuery(), which opens the query, reloads the model, runs afterOpen()
 * and places the cursor. Rows passed between methods are model rows, which differ from the
 * displayed rows once a sortable grid has been sorted.
 */
#include "search/search_dialog.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/guard.h"
#include "db/database.h"
#include "forms/base/toolbar.h"
#include "search/query_table_model.h"

namespace quira {

// Qt keeps override cursors on a stack, so nested scopes undo themselves in turn, and the
// destructor also runs when an exception leaves the scope.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

SearchDialog::SearchDialog(const QString& gridName, bool sortable, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolbarStrip strip = buildToolbarStrip(this, layout);
    Panel_ToolBar = strip.Panel_ToolBar;
    toolBar = strip.toolBar;
    toolBar->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = strip.addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), {});
    B_Cancela = strip.addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {});
    strip.addDivider(QStringLiteral("ToolButton1"));
    B_Localiza = strip.addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                 QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_Tabela = strip.addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), {});
    B_Tabela->hide();

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_body, 1);

    m_grid = new QTableView(this);
    m_grid->setObjectName(gridName);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    QFont titleFont = m_grid->horizontalHeader()->font();
    titleFont.setBold(true);
    m_grid->horizontalHeader()->setFont(titleFont);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_model = new QueryTableModel(Query, this);
    if (sortable) {
        m_proxy = new QSortFilterProxyModel(this);
        m_proxy->setSourceModel(m_model);
        // Sorting on the typed value puts 9 before 10, which a comparison of the displayed texts
        // would not.
        m_proxy->setSortRole(QueryTableModel::SortRole);
        m_grid->setModel(m_proxy);
        m_grid->setSortingEnabled(true);
        m_grid->sortByColumn(-1, Qt::AscendingOrder);  // the query's order until a title click
    } else {
        m_grid->setModel(m_model);
        // Without the proxy the grid does not sort itself, so a title click goes to
        // titleClicked(), which does nothing unless the dialog overrides it.
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) { guardedHandler([&] { titleClicked(column); }); });
    }
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // With a proxy the view reports displayed positions; the handlers expect the model's row,
        // which is also the query's.
        const int row = m_proxy ? m_proxy->mapToSource(index).row() : index.row();
        guardedHandler([&] { gridDoubleClicked(row); });
    });

    dialogMenu = new QMenu(this);
    dialogMenu->setObjectName(QStringLiteral("PopupMenu1"));
    searchAction = dialogMenu->addAction(QStringLiteral("&Localizar"));
    searchAction->setObjectName(QStringLiteral("Pesquisar1"));
    dialogMenu->addSeparator();
    confirmAction = dialogMenu->addAction(QStringLiteral("OK"));
    confirmAction->setObjectName(QStringLiteral("OK1"));
    cancelAction = dialogMenu->addAction(QStringLiteral("Cancela"));
    cancelAction->setObjectName(QStringLiteral("Cancela1"));
    // The keys are handled by the dialog's key filter; the menu shows them.
    searchAction->setShortcut(Qt::Key_F3);
    confirmAction->setShortcut(Qt::Key_Return);
    cancelAction->setShortcut(Qt::Key_Escape);
    // A widget shortcut fires just while a widget holding the action has the focus, here the menu.
    // A wider context would let these actions compete with the key filter for the same key press.
    for (QAction* action : {searchAction, confirmAction, cancelAction})
        action->setShortcutContext(Qt::WidgetShortcut);
    searchBoxMenu = new QMenu(this);
    searchBoxMenu->setObjectName(QStringLiteral("PopupMenu2"));
    findAction = searchBoxMenu->addAction(QStringLiteral("Localizar"));
    findAction->setObjectName(QStringLiteral("Localizar1"));
    findAction->setShortcut(Qt::Key_Return);
    findAction->setShortcutContext(Qt::WidgetShortcut);

    connect(B_OK, &QToolButton::clicked, this, [this] { guardedHandler([&] { confirm(); }); });
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guardedHandler([&] { search(); }); });
    connect(searchAction, &QAction::triggered, this, [this] {
        if (searchAction->isEnabled())
            guardedHandler([&] { search(); });
    });
    connect(confirmAction, &QAction::triggered, this, [this] { guardedHandler([&] { confirm(); }); });
    connect(cancelAction, &QAction::triggered, this, &QDialog::reject);
    connect(findAction, &QAction::triggered, this, &SearchDialog::searchFromBox);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::finishControls(KeyScope scope, QWidget* searchBox)
{
    m_scope = scope;
    m_searchBox = searchBox;
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { dialogMenu->popup(m_grid->viewport()->mapToGlobal(at)); });
    if (scope == KeyScope::Dialog) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { dialogMenu->popup(mapToGlobal(at)); });
    }
    if (searchBox) {
        searchBox->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(searchBox, &QWidget::customContextMenuRequested, this,
                [this, searchBox](const QPoint& at) { searchBoxMenu->popup(searchBox->mapToGlobal(at)); });
    }
    // findChildren() does not return the dialog itself, so it gets the filter separately. Controls
    // created after this point would not have it, which is why this call comes last in
    // construction.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

int SearchDialog::currentRow() const
{
    if (m_model->rowCount() == 0)
        return -1;
    QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return -1;
    if (m_proxy)
        current = m_proxy->mapToSource(current);
    return current.row();
}

void SearchDialog::setCurrentRow(int row)
{
    QModelIndex index = m_model->index(row, 0);
    if (m_proxy)
        index = m_proxy->mapFromSource(index);
    // A row outside the model gives an invalid index, and the cursor then stays where it was.
    if (!index.isValid())
        return;
    // Land on the first visible column so the cursor shows.
    int column = 0;
    // With column 0 hidden and column 1 shown, this stops at 1. The bound ends the loop at the
    // last column even if that one is hidden too.
    while (column < m_grid->model()->columnCount() - 1 && m_grid->isColumnHidden(column))
        ++column;
    m_grid->setCurrentIndex(index.sibling(index.row(), column));
}

// Walks the displayed positions and translates each to its model row: if sorting shows model rows
// 2, 0 and 1 from top to bottom, the result is 2, 0, 1. Without a proxy both orders are the same.
QList<int> SearchDialog::rowsInDisplayOrder() const
{
    QList<int> rows;
    const int count = m_model->rowCount();
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows << (m_proxy ? m_proxy->mapToSource(m_proxy->index(i, 0)).row() : i);
    return rows;
}

void SearchDialog::openQuery()
{
    try {
        Query.open();
    } catch (...) {
        // The model still holds the row count of the previous opening, so the grid is emptied
        // before the failure travels on to the caller.
        closeQuery();
        throw;
    }
    // The order matters: afterOpen() must find the new fields and rows in the model, and the
    // cursor is placed last so that it skips any column hidden there.
    m_model->reload();
    afterOpen();
    // setCurrentRow() takes a model row and maps it back to the display. If sorting puts model row
    // 5 on top, 5 is passed and the cursor lands on the first displayed row.
    if (m_model->rowCount() > 0)
        setCurrentRow(m_proxy ? m_proxy->mapToSource(m_proxy->index(0, 0)).row() : 0);
}

void SearchDialog::closeQuery()
{
    // Closing comes first because reload() asks the query whether it is active; the other way
    // round it would count the old rows again.
    Query.close();
    m_model->reload();
}

void SearchDialog::guardedHandler(const std::function<void()>& fn) { quira::guarded(fn); }

void SearchDialog::confirm() { accept(); }

// Goes through the virtual confirm(), so a dialog that overrides it handles double clicks the same
// way as B_OK and Enter.
void SearchDialog::gridDoubleClicked(int) { confirm(); }

void SearchDialog::titleClicked(int) {}

void SearchDialog::searchFromBox()
{
    guardedHandler([&] { search(); });
    // The search may itself have accepted and closed the dialog, for instance on a single result;
    // the focus moves just when the dialog is still in use.
    if (isVisible() && result() != QDialog::Accepted)
        m_grid->setFocus(Qt::OtherFocusReason);
}

bool SearchDialog::inGrid(QObject* watched) const
{
    // Keys can arrive at widgets inside the grid, such as its viewport, so the parents are climbed
    // until the grid or the top is reached.
    for (QObject* o = watched; o; o = o->parent())
        if (o == m_grid)
            return true;
    return false;
}

// Returning true consumes the key, and false passes it on to the watched widget.
bool SearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl and Alt combinations are left to the control. Shift and the keypad flag are not tested,
    // so Shift+F3 and the keypad's Enter act like the plain keys.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // The search box may be a composite control, so a key in one of its inner widgets counts as
    // well.
    const bool inSearchBox = m_searchBox && (watched == m_searchBox || m_searchBox->isAncestorOf(
                                                                           qobject_cast<QWidget*>(watched)));
    const bool reaches = m_scope == KeyScope::Dialog || inGrid(watched);
    switch (key->key()) {
    case Qt::Key_F3:
        if (reaches && searchAction->isEnabled())
            guardedHandler([&] { search(); });
        // Within reach F3 is consumed even while searching is disabled, so the control never sees
        // it.
        return reaches;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested before the reach, so Enter in the search box searches even in a GridOnly dialog,
        // where the box lies outside the grid.
        if (inSearchBox) {
            searchFromBox();
            return true;
        }
        if (reaches)
            guardedHandler([&] { confirm(); });
        return reaches;
    case Qt::Key_Escape:
        if (reaches)
            reject();
        return true;  // never closes the dialog from outside the menu's reach
    default:
        return false;
    }
}

void SearchDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys are handled by the filter; QDialog's own Enter and Esc handling stays out.
    event->ignore();
}

}  // namespace quira
