/*
 * Lets the user pick one row or tick several and returns the chosen values as texts. The caller
 * fills parametrosPesquisa and calls Open, which fits the window to it and searches once; the
 * dialog appears only if that search has not already confirmed a single row. A search rebuilds the
 * statement from the caller's SQL, adding the word condition and the active or inactive filter.
 * Open reads the values before closing the query and resetting the parameters, so these must be
 * filled again for the next use.
 */
#include "search/pesquisa_global5_report.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "forms/base/dialogs.h"
#include "search/query_table_model.h"
#include "search/search_bar.h"

namespace {

constexpr QLatin1StringView kSel("SEL");
constexpr QLatin1StringView kAtivo("ATIVO");
// Data columns of the grid besides the check box column.
constexpr int kDataColumns = 9;

// Paints selected rows white on dark blue and inactive rows red.
class RowPainter : public QStyledItemDelegate {
public:
    RowPainter(TF_PesquisaGlobal5Report* dialog, const QAbstractProxyModel* proxy)
        : QStyledItemDelegate(dialog), m_dialog(dialog), m_proxy(proxy)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        // The view may show the rows through a proxy in another order, while rowColors reads the
        // source model; without mapping, a sorted grid would take its colours from the wrong rows.
        const int row = m_proxy ? m_proxy->mapToSource(index).row() : index.row();
        const TF_PesquisaGlobal5Report::RowColors colors = m_dialog->rowColors(row, selected);
        // Both groups are set so that the colours stay the same when the window loses the focus.
        // An invalid background leaves the palette's highlight alone.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (colors.background.isValid())
                option->palette.setColor(group, QPalette::Highlight, colors.background);
            option->palette.setColor(group, selected ? QPalette::HighlightedText : QPalette::Text, colors.text);
        }
    }

private:
    TF_PesquisaGlobal5Report* m_dialog;
    const QAbstractProxyModel* m_proxy;
};

QToolButton* bottomButton(QWidget* parent, const char* name, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setText(QString::fromUtf8(hint));
    return button;
}

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : SearchDialog(QStringLiteral("cxGrid1"), true, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380 + 37);

    searchBar = new quira::SearchBar(quira::operatorItems(), this);
    pnlAtivo = new QWidget(searchBar);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* activeRow = new QHBoxLayout(pnlAtivo);
    activeRow->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    activeRow->addWidget(chkAtivos);
    activeRow->addWidget(chkInativos);
    searchBar->optionsRow()->addWidget(pnlAtivo);
    body()->addWidget(searchBar);
    body()->addWidget(grid(), 1);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* bottom = new QHBoxLayout(pnlMultiplasSelecao);
    bottom->setContentsMargins(0, 0, 0, 0);
    b_SelecionarTodos = bottomButton(pnlMultiplasSelecao, "b_SelecionarTodos", "Selecionar Todos");
    b_DesmarcarTodos = bottomButton(pnlMultiplasSelecao, "b_DesmarcarTodos", "Desmarcar Todos");
    b_InverterSelecao = bottomButton(pnlMultiplasSelecao, "b_InverterSelecao", "Inverter Seleção");
    bottom->addWidget(b_SelecionarTodos);
    bottom->addWidget(b_DesmarcarTodos);
    bottom->addWidget(b_InverterSelecao);
    bottom->addStretch(1);
    body()->addWidget(pnlMultiplasSelecao);

    // The view does not take ownership of a delegate; the dialog does, as its parent. The proxy is
    // looked up once, so the grid has to keep this model.
    grid()->setItemDelegate(new RowPainter(this, qobject_cast<const QAbstractProxyModel*>(grid()->model())));

    connect(searchBar->Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    // clicked, unlike toggled, is not emitted by setChecked, so Open can reset the boxes without
    // starting extra searches.
    for (QCheckBox* box : {chkAtivos, chkInativos})
        connect(box, &QCheckBox::clicked, this, [this] { guardedHandler([&] { search(); }); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { guardedHandler([&] { tickRows(1); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { guardedHandler([&] { tickRows(0); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { guardedHandler([&] { tickRows(-1); }); });
    finishControls(KeyScope::Dialog, searchBar->Word_Search);
}

// Tests isHidden and not isVisible: Open searches before the dialog is shown, when isVisible is
// false for its children even if the panel is switched on.
bool TF_PesquisaGlobal5Report::activeFilterOn() const { return !pnlAtivo->isHidden(); }

// Fits the window to parametrosPesquisa. The statement is opened midway because the column list,
// the active-flag field and the hidden columns all come from its fields; the search that Open runs
// next replaces these rows.
void TF_PesquisaGlobal5Report::prepare()
{
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multiple = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multiple);
    model()->setCheckColumn(multiple ? 0 : -1);

    // Without a given name, the word ATIVO in the statement, in either case, turns the filter on.
    // The visibility of pnlAtivo is itself the on/off state that activeFilterOn reads.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(kAtivo))
        p.nomeCampoAtivo = kAtivo;
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());

    {
        quira::WaitCursor wait;
        Query.close();
        Query.setSql(quira::wrappedReportStatement(p.Sql));
        openQuery();
    }

    // The active-flag column as the server names it ("ativo" for an unquoted ATIVO).
    m_activeField = -1;
    m_activeColumn = p.nomeCampoAtivo;
    if (!p.nomeCampoAtivo.isEmpty()) {
        // search puts this name in quotes, which makes its case count, so the server's spelling is
        // needed. If no field is found, m_activeField stays -1 and no row is painted as inactive.
        if (db::Field* field = Query.findField(p.nomeCampoAtivo)) {
            m_activeField = field->index();
            m_activeColumn = field->serverName();
        }
    }

    B_Localiza->show();
    searchBar->show();
    searchAction->setEnabled(true);
    QStringList names;
    for (int i = 0; i < Query.fieldCount(); ++i)
        names << Query.field(i).serverName();
    searchBar->setColumns(names, 0);

    if (!p.nomeCampoAtivo.isEmpty())
        searchBar->removeColumn(p.nomeCampoAtivo);
    // Counted after the active flag is removed but before SEL is. With SEL, codigo, descricao,
    // ativo, n is 3 and field 3, the flag, gets hidden; this works by position, so the flag must
    // come last. Removing SEL earlier would make n 2 and hide descricao as well.
    const int n = searchBar->columnList->count();
    // Field f sits in grid column f (multiple) or f + 1 (single, after the hidden check box
    // column); columns n.. (multiple) or n + 1.. (single) are hidden, and so are fields with
    // no grid column.
    const int lastField = multiple ? kDataColumns : kDataColumns - 1;
    // Fields 0 to 9 can show with multiple selection and 0 to 8 without. Passing false for the
    // others brings back columns hidden for an earlier statement.
    for (int f = 0; f < Query.fieldCount(); ++f)
        grid()->setColumnHidden(f, f >= n || f > lastField);

    // An earlier use with multiple selection may have blanked the title of column 0.
    model()->clearHeaderOverrides();
    if (multiple)
        model()->setHeaderOverride(0, QString());

    QHeaderView* header = grid()->horizontalHeader();
    if (n > 3) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(false);
        grid()->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    if (multiple) {
        // Has to follow the calls above, since setSectionResizeMode without an index applies to
        // every section and would undo this one.
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        searchBar->removeColumn(kSel);
    }

    // Applied after the removals, so DefaultField counts the list as the user sees it: 1 is the
    // first column left once SEL and the active flag are gone. A value outside the list selects
    // nothing.
    searchBar->columnList->setCurrentIndex(
        p.DefaultField.toInt() >= 1 && p.DefaultField.toInt() <= searchBar->columnList->count()
            ? p.DefaultField.toInt() - 1
            : -1);
    searchBar->selectOperator(p.DefaultOperator.toInt());
    Tag = 1;
}

// No list means cancelled or failed; an empty list means confirmed with nothing chosen.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> chosen;
    try {
        prepare();
        // What showing does: the situations reset, then one search.
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
        // The dialog is reused, so an Accepted left from the last use would make the test below
        // skip showing it.
        setResult(0);
        guardedHandler([&] { search(); });
        if (result() == QDialog::Accepted || quira::execModal(this) == QDialog::Accepted)
            chosen = chosenValues();
    } catch (...) {
        chosen.reset();  // the caller gets no list and no message
    }
    closeQuery();
    parametrosPesquisa.reset();
    return chosen;
}

QStringList TF_PesquisaGlobal5Report::chosenValues() const
{
    QStringList values;
    if (!Query.active())
        return values;
    const int field = parametrosPesquisa.ResultField.toInt();
    // With multiple selection SEL is field 0, so ResultField 1 is field 1; otherwise 1 is field 0.
    // An index outside the fields throws, which Open turns into no list.
    const int index = parametrosPesquisa.utilizaMultiplasSelecao ? field : field - 1;
    if (index < 0 || index >= Query.fieldCount())
        throw std::out_of_range("ResultField fora das colunas da pesquisa");
    const int rows = model()->rowCount();
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // A single row counts as chosen even when not ticked, because search confirms it before
        // the user can tick anything.
        if (rows == 1) {
            values << model()->text(0, index);
        } else {
            // Values come in the model's row order, which may differ from the order on screen.
            for (int row = 0; row < rows; ++row)
                if (model()->isChecked(row))
                    values << model()->text(row, index);
        }
    } else if (const int row = currentRow(); row >= 0) {
        values << model()->text(row, index);
    }
    return values;
}

void TF_PesquisaGlobal5Report::search()
{
    // With neither situation ticked the search stops here and the rows already shown stay.
    if (activeFilterOn() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        quira::showInformation(QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    quira::WaitCursor wait;
    // Built afresh from the caller's SQL, because the filter line is appended below and would pile
    // up if the text in Query were reused.
    QStringList lines = quira::wrappedReportStatement(parametrosPesquisa.Sql);
    const quira::BoundCondition where = searchBar->whereLine();
    quira::replaceWhereLine(lines, where.sql);
    if (activeFilterOn()) {
        const QString column = quira::quoteIdentifier(m_activeColumn);
        // Only one box ticked adds a condition, = 1 for active or = 0 for inactive; both ticked
        // means no restriction. The line begins with AND, so it must land directly after the where
        // clause.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            lines << QLatin1String(" AND ") + column + QLatin1String(" = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            lines << QLatin1String(" AND ") + column + QLatin1String(" = 0 ");
        else
            lines << QString();
    }
    Query.setSql(lines);
    Query.paramByName(quira::kSearchWordParameter).asString(where.word);
    openQuery();
    if (model()->rowCount() == 1)
        confirm();
}

void TF_PesquisaGlobal5Report::gridDoubleClicked(int row)
{
    // Ticks the row before confirming, so it is returned together with those ticked earlier.
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        model()->setChecked(row, true);
    confirm();
}

// Mode 1 ticks the rows, 0 clears them and -1 inverts each one. The current row is noted first and
// restored at the end.
void TF_PesquisaGlobal5Report::tickRows(int mode)
{
    if (!Query.active())
        openQuery();
    if (model()->rowCount() == 0)
        return;
    const int remembered = currentRow();
    for (int row : rowsInDisplayOrder())
        model()->setChecked(row, mode < 0 ? !model()->isChecked(row) : mode == 1);
    setCurrentRow(remembered);
}

TF_PesquisaGlobal5Report::RowColors TF_PesquisaGlobal5Report::rowColors(int row, bool selected) const
{
    if (selected)
        return {QColor(10, 36, 106), Qt::white};
    // Any flag text other than "1", an empty one included, counts as inactive.
    const bool inactive = activeFilterOn() && m_activeField >= 0 &&
                          model()->text(row, m_activeField) != QLatin1String("1");
    return {QColor(), inactive ? Qt::red : Qt::black};
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event)
{
    // Sets only the focus; Open has already run the search.
    SearchDialog::showEvent(event);
    searchBar->focusWord();
}
