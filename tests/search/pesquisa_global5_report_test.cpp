// TF_PesquisaGlobal5Report and TParametrosPesquisa driven through the modal hook on a real server.
#include "search/pesquisa_global5_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "data/search_statement.h"
#include "search_fixture.h"

using namespace searchtest;

namespace {

// SEL is a constant 0 that gives the multiple selection its tick column. The order by codigo makes
// display row n hold code n + 1 until a title click sorts the grid, which is how the row numbers
// in the tests map to the expected codes.
const char* const kMultiple =
    "SELECT 0 AS SEL, codigo, descricao FROM public.search_fixture WHERE codigo <= 4 ORDER BY codigo";

// A test fills parametrosPesquisa, builds a DialogDriver and then calls Open; the driver's
// callback plays the user while Open is running, and Open turns the outcome into an optional list.
// The driver has to exist before Open and outlive it. The dialog is a member, so a word can be
// typed into it before Open and its Query and parameters can be examined afterwards.
class Report : public ::testing::Test {
protected:
    void SetUp() override { scratch(); }

    // Ticks a row of the grid as a click on its check box does.
    static void tick(QDialog& w, int displayRow)
    {
        // Sets the check state through the grid's model without using the mouse. The row is the
        // displayed one, so after a sort the same number means another record.
        QAbstractItemModel* m = child<QTableView>(w, "cxGrid1")->model();
        m->setData(m->index(displayRow, 0), Qt::Checked, Qt::CheckStateRole);
    }

    // Open resets these parameters when it ends, so this has to be called again before another
    // Open.
    void multiple(const char* sql)
    {
        dialog.parametrosPesquisa.Sql = QString::fromUtf8(sql);
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

    TF_PesquisaGlobal5Report dialog;
};

TEST_F(Report, MultipleSelectionReturnsTheTickedRowsInTheStatementOrder)
{
    multiple(kMultiple);
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "cxGrid1");
        clickTitle(*grid, 2);  // sorted by description in memory: Arroz b, Arroz i, Farinha, Feijão
        EXPECT_EQ(gridColumn(*grid, 1), QStringList({"1", "2", "4", "3"}));
        // Display row 3 holds code 3 and row 0 holds code 1. They are ticked in the order 3, 1,
        // while the result must be 1, 3: it follows the statement, not the order of the ticks.
        tick(w, 3);
        tick(w, 0);
        child<QToolButton>(w, "B_OK")->click();
    });
    EXPECT_EQ(dialog.Open(), QStringList({"1", "3"}));
}

TEST_F(Report, OneRowIsReturnedTickedOrNotAndNoneTickedIsAnEmptyList)
{
    multiple("SELECT 0 AS SEL, codigo, descricao FROM public.search_fixture WHERE codigo = 3");
    {
        // The callback runs when a window is shown, so reaching it is the failure: a statement
        // with one row must return it without asking.
        DialogDriver driver([](QDialog&) { ADD_FAILURE() << "the single row confirms itself"; });
        EXPECT_EQ(dialog.Open(), QStringList{"3"});
    }
    multiple(kMultiple);
    DialogDriver driver([](QDialog& w) { child<QToolButton>(w, "B_OK")->click(); });
    // Confirming with nothing ticked gives a list that is present but empty, whereas cancelling
    // gives no list. The ASSERT comes first because the optional is dereferenced after it.
    const std::optional<QStringList> none = dialog.Open();
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}

TEST_F(Report, CancelReturnsNoListAndResetsTheParameters)
{
    multiple(kMultiple);
    // These values differ from the defaults 1, 2 and 3 expected below, so a field that was not
    // reset would be noticed.
    dialog.parametrosPesquisa.ResultField = 2;
    dialog.parametrosPesquisa.DefaultField = 1;
    dialog.parametrosPesquisa.DefaultOperator = 1;
    dialog.parametrosPesquisa.nomeCampoAtivo = "x";
    DialogDriver driver([](QDialog& w) {
        // A row is ticked before Esc to show that cancelling discards the selection too.
        tick(w, 0);
        QTest::keyClick(child<QLineEdit>(w, "Word_Search"), Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Open().has_value());
    const TParametrosPesquisa& p = dialog.parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
    EXPECT_FALSE(dialog.Query.active());
}

TEST_F(Report, BottomButtonsTickEveryRow)
{
    // The buttons are clicked in sequence after one row has been ticked, and expected lists the
    // codes that must come back.
    struct Case {
        const char* name;
        std::vector<const char*> buttons;
        QStringList expected;
    } cases[] = {
        {"all", {"b_SelecionarTodos"}, {"1", "2", "3", "4"}},
        {"all then none", {"b_SelecionarTodos", "b_DesmarcarTodos"}, {}},
        {"invert one ticked", {"b_InverterSelecao"}, {"1", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated inside the loop because the Open of the previous case has reset the parameters.
        multiple(kMultiple);
        // The two start values differ, so the comparison at the end fails if the callback never
        // runs.
        int currentBefore = -1, currentAfter = -2;
        DialogDriver driver([&](QDialog& w) {
            // Row 1 is code 2. Inverting from there must leave 1, 3 and 4, which tells inverting
            // apart from ticking everything.
            tick(w, 1);
            auto* grid = child<QTableView>(w, "cxGrid1");
            // The current row is put on row 2, away from the ticked one, to prove that changing
            // the ticks in bulk does not move the cursor.
            grid->setCurrentIndex(grid->model()->index(2, 1));
            currentBefore = grid->currentIndex().row();
            for (const char* button : c.buttons)
                child<QToolButton>(w, button)->click();
            currentAfter = grid->currentIndex().row();
            child<QToolButton>(w, "B_OK")->click();
        });
        EXPECT_EQ(dialog.Open(), c.expected);
        EXPECT_EQ(currentAfter, currentBefore);
    }
}

// A click on a row's check box, as a person ticks: on, and off again with a second click.
TEST_F(Report, ClickingACheckBoxTicksItsRow)
{
    multiple(kMultiple);
    QStringList shownTicks;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "cxGrid1");
        // Lets pending layout events run first, since visualRect below needs the final cell
        // positions.
        QCoreApplication::processEvents();
        // Asks the style where it draws the check indicator inside the cell and clicks its centre.
        // HasCheckIndicator must be set, as otherwise the style reserves no room for a box and
        // there is no useful rectangle to click.
        const auto clickBox = [grid](int row) {
            QStyleOptionViewItem option;
            option.initFrom(grid->viewport());
            option.rect = grid->visualRect(grid->model()->index(row, 0));
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
        };
        clickBox(1);
        clickBox(3);
        // Row 0 is clicked twice, on and off again, so rows 1 and 3 stay ticked and codes 2 and 4
        // are returned.
        clickBox(0);
        clickBox(0);
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shownTicks << grid->model()->index(row, 0).data(Qt::CheckStateRole).toString();
        child<QToolButton>(w, "B_OK")->click();
    });
    EXPECT_EQ(dialog.Open(), QStringList({"2", "4"}));
    EXPECT_EQ(shownTicks, QStringList({"0", "2", "0", "2"}));  // Qt::Unchecked, Qt::Checked
}

// The cursor starts in the search box; Enter there searches and stays, Enter in the grid
// confirms the ticked rows.
TEST_F(Report, FocusOnShowAndEnterRouting)
{
    multiple(kMultiple);
    QString focusedAtShow, focusedAfterSearch;
    bool openAfterSearch = false;
    DialogDriver driver([&](QDialog& w) {
        // The window's own focusWidget() is used because it names the control that holds the focus
        // within the window even when the window is not active on the desktop.
        focusedAtShow = w.focusWidget() ? w.focusWidget()->objectName() : QString();
        typeWord(w, "");
        pressEnterInWord(w);
        openAfterSearch = w.isVisible();
        focusedAfterSearch = w.focusWidget() ? w.focusWidget()->objectName() : QString();
        // Row 2 is code 3. The tick is made after the search, so it is applied to the rows that
        // the search loaded.
        tick(w, 2);
        QTest::keyClick(child<QTableView>(w, "cxGrid1"), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(), QStringList{"3"});
    EXPECT_EQ(focusedAtShow, "Word_Search");
    EXPECT_TRUE(openAfterSearch);
    EXPECT_EQ(focusedAfterSearch, "cxGrid1");
}

TEST_F(Report, DoubleClickTicksTheRowAndConfirms)
{
    multiple(kMultiple);
    DialogDriver driver([](QDialog& w) {
        auto* grid = child<QTableView>(w, "cxGrid1");
        QCoreApplication::processEvents();
        // Column 2 is the description, away from the check box, so the tick can come only from the
        // double click and not from a hit on the box.
        const QRect cell = grid->visualRect(grid->model()->index(2, 2));
        // A real double click: a click, then the double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(dialog.Open(), QStringList{"3"});
}

TEST_F(Report, ColumnsFollowTheFieldCount)
{
    // hidden holds one flag per grid column and offered holds the entries of the search column
    // list. The two differ on purpose: SEL is visible but not offered, a trailing ativo is neither
    // visible nor offered, and with eleven fields c10 and c11 are hidden yet can still be
    // searched.
    struct Case {
        const char* name;
        bool multiple;
        const char* sql;
        std::vector<bool> hidden;
        QStringList offered;
    } cases[] = {
        {"multiple, active flag last", true,
         "SELECT 0 AS SEL, codigo, descricao, ativo FROM public.search_fixture",
         {false, false, false, true}, {"codigo", "descricao"}},
        {"single, active flag last", false, "SELECT codigo, descricao, ativo FROM public.search_fixture",
         {false, false, true}, {"codigo", "descricao"}},
        {"single, eleven fields", false,
         "SELECT codigo c1, 2 c2, 3 c3, 4 c4, 5 c5, 6 c6, 7 c7, 8 c8, 9 c9, 10 c10, 11 c11 FROM public.search_fixture",
         {false, false, false, false, false, false, false, false, false, true, true},
         {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.parametrosPesquisa.Sql = c.sql;
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = c.multiple;
        dialog.parametrosPesquisa.DefaultField = 1;
        std::vector<bool> hidden;
        QStringList offered;
        // Starts as a non-empty text so that the empty title expected for SEL must really have
        // been read from the header.
        QString selTitle = "unset";
        DialogDriver driver([&](QDialog& w) {
            auto* grid = child<QTableView>(w, "cxGrid1");
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                hidden.push_back(grid->isColumnHidden(i));
            auto* columns = child<QComboBox>(w, "ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                offered << columns->itemText(i);
            selTitle = grid->model()->headerData(0, Qt::Horizontal).toString();
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        dialog.Open();
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(offered, c.offered);
        if (c.multiple) {
            EXPECT_EQ(selTitle, "");
        }
    }
}

TEST_F(Report, ActiveFilterStartsOnActiveRowsAndPaintsInactiveRed)
{
    // In the second statement the letters ATIVO occur just inside the table name produtos_cativos
    // and the columns come from the star. The filter panel must appear for both statements.
    struct Case {
        const char* name;
        const char* sql;
    } cases[] = {
        {"column in lower case", "SELECT codigo, descricao, ativo FROM public.search_fixture ORDER BY codigo"},
        {"ATIVO inside another word", "SELECT * FROM public.produtos_cativos ORDER BY codigo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.parametrosPesquisa.Sql = c.sql;
        dialog.parametrosPesquisa.DefaultField = 1;
        bool panelShown = false;
        QStringList activeOnly, all, statement;
        QColor inactiveText, activeText, selectedBack, selectedText;
        DialogDriver driver([&](QDialog& w) {
            auto* grid = child<QTableView>(w, "cxGrid1");
            panelShown = child<QWidget>(w, "pnlAtivo")->isVisible();
            // Read before anything is clicked: codes 5 and 7 are missing, so the dialog opens on
            // the active rows. Ticking chkInativos then has to bring the list to twelve.
            activeOnly = gridColumn(*grid, 0);
            QTest::mouseClick(child<QCheckBox>(w, "chkInativos"), Qt::LeftButton);
            all = gridColumn(*grid, 0);
            statement = dialog.Query.sql();
            // The row is looked up by its code, so the colour checks do not depend on where code 5
            // or 4 is displayed. The second argument of rowColors says whether the row is
            // selected.
            inactiveText = dialog.rowColors(all.indexOf("5"), false).text;
            activeText = dialog.rowColors(all.indexOf("4"), false).text;
            selectedBack = dialog.rowColors(all.indexOf("5"), true).background;
            selectedText = dialog.rowColors(all.indexOf("5"), true).text;
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        // The first search in Open uses the word left in the box, so a word from the previous case
        // would filter this one.
        typeWord(dialog, "");
        dialog.Open();
        // The streamed text is evaluated only when the expectation fails, so front() is not
        // reached on an empty vector.
        EXPECT_TRUE(driver.errors.empty()) << driver.errors.front();
        EXPECT_TRUE(panelShown);
        EXPECT_EQ(activeOnly, QStringList({"1", "2", "3", "4", "6", "8", "9", "10", "11", "12"}));
        EXPECT_EQ(all.size(), 12);
        // Three lines wrap the statement, then come the two markers, each followed by its clause
        // line. The last one carries the situation filter and is an empty string when both boxes
        // are ticked, so the count stays at seven.
        EXPECT_EQ(statement.size(), 7);
        EXPECT_EQ(statement.last(), "");  // both situations ticked
        EXPECT_EQ(inactiveText, QColor(Qt::red));
        EXPECT_EQ(activeText, QColor(Qt::black));
        EXPECT_EQ(selectedBack, QColor(10, 36, 106));
        EXPECT_EQ(selectedText, QColor(Qt::white));
    }
}

TEST_F(Report, UntickingBothSituationsShowsTheMessageAndKeepsTheRows)
{
    dialog.parametrosPesquisa.Sql = "SELECT codigo, descricao, ativo FROM public.search_fixture";
    dialog.parametrosPesquisa.DefaultField = 1;
    // Ten is the twelve rows less the inactive codes 5 and 7. The different start values expose a
    // callback that did not run.
    int rowsBefore = -1, rowsAfter = -2;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "cxGrid1");
        rowsBefore = grid->model()->rowCount();
        QTest::mouseClick(child<QCheckBox>(w, "chkAtivos"), Qt::LeftButton);
        rowsAfter = grid->model()->rowCount();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    typeWord(dialog, "");
    dialog.Open();
    // An ASSERT, because the next lines index the first box and must not run when none was
    // recorded.
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    EXPECT_EQ(driver.boxes[0].icon, quira::MessageIcon::Information);
    EXPECT_EQ(rowsBefore, 10);
    EXPECT_EQ(rowsAfter, 10);
}

TEST_F(Report, SingleSelectionReturnsTheCurrentRowAsText)
{
    dialog.parametrosPesquisa.Sql =
        "SELECT codigo AS \"Código\", descricao AS \"Descrição\", ativo FROM public.search_fixture ORDER BY codigo";
    DialogDriver driver([](QDialog& w) {
        auto* grid = child<QTableView>(w, "cxGrid1");
        // The word typed before Open leaves Arroz branco and Arroz integral, which are enough rows
        // for the window to appear. Down moves from the first to the second, code 2, and Enter
        // returns its first field as text.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    typeWord(dialog, "arroz");
    EXPECT_EQ(dialog.Open(), QStringList{"2"});
}

TEST_F(Report, FirstSearchUsesTheWordOfTheLastUseAndConfirmsOneRow)
{
    dialog.parametrosPesquisa.Sql = "SELECT codigo, descricao FROM public.search_fixture";
    // Typed before Open, this word leaves a single row, Feijão preto, so the answer 3 comes back
    // with no window shown.
    typeWord(dialog, "feij");
    DialogDriver driver([](QDialog&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(dialog.Open(), QStringList{"3"});
    EXPECT_EQ(driver.windows, 0);
}

TEST_F(Report, HostileWordWithTheActiveFilterKeepsTheStatement)
{
    dialog.parametrosPesquisa.Sql = "SELECT codigo, descricao, ativo FROM public.search_fixture";
    QStringList statement, rows;
    QString bound;
    DialogDriver driver([&](QDialog& w) {
        // The word closes a quote and adds its own conditions. Read as SQL, its ativo = 0 would
        // let inactive rows through; bound as a value it is only a text that no description
        // contains, hence the empty grid.
        typeWord(w, "x' OR ativo = 0 OR 'a' = 'a");
        QTest::keyClick(child<QLineEdit>(w, "Word_Search"), Qt::Key_F3);
        statement = dialog.Query.sql();
        bound = QString::fromUtf8(dialog.Query.paramByName(quira::kSearchWordParameter).text());
        rows = gridColumn(*child<QTableView>(w, "cxGrid1"), 0);
        QTest::keyClick(child<QLineEdit>(w, "Word_Search"), Qt::Key_Escape);
    });
    typeWord(dialog, "");
    dialog.Open();
    // The word appears nowhere in these lines, just the parameter name. ESCAPE '' switches off the
    // escape character of LIKE, so a backslash in a word stands for itself. The final line is the
    // filter for active rows.
    EXPECT_EQ(statement, QStringList({"SELECT T.*  FROM (", "SELECT codigo, descricao, ativo FROM public.search_fixture",
                                      ") T ", quira::kWhereMarker,
                                      "WHERE Upper(CAST(\"descricao\" AS text)) LIKE :palavra_pesquisa ESCAPE '' ",
                                      quira::kOrderByMarker, " AND \"ativo\" = 1 "}));
    EXPECT_EQ(bound, "%X' OR ATIVO = 0 OR 'A' = 'A%");
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(Report, FailureWhilePreparingReturnsNoListSilently)
{
    // The column nada does not exist, so the server refuses the statement before a window is
    // shown. Here Open answers with no list, reports nothing to the error handler or in a box, and
    // still resets the parameters.
    dialog.parametrosPesquisa.Sql = "SELECT nada FROM public.search_fixture";
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    DialogDriver driver([](QDialog&) { ADD_FAILURE() << "shown"; });
    EXPECT_FALSE(dialog.Open().has_value());
    EXPECT_TRUE(driver.errors.empty());
    EXPECT_TRUE(driver.boxes.empty());
    EXPECT_FALSE(dialog.parametrosPesquisa.utilizaMultiplasSelecao);
}

}  // namespace
