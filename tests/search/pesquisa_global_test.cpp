// TF_PesquisaGlobal: the caller's statement with :WordSearch, the mode options, the title click
// by words and the keys that work in the grid only.
#include "search/pesquisa_global.h"

#include <QRadioButton>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "search_fixture.h"

using namespace searchtest;

namespace {

// The column is upper-cased in SQL, so the bound word must be upper-cased too: typing arroz has to
// find Arroz branco. The ORDER BY clause gives a title click something to replace.
const char* const kSql =
    "SELECT codigo, descricao FROM public.search_fixture WHERE Upper(descricao) LIKE :WordSearch ORDER BY codigo";

class PesquisaGlobal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because it makes the shared connection the query runs on; after the first
        // test the call only returns the existing one. ResultField 1 makes Open() return codigo,
        // the first column.
        scratch();
        dialog.Query.setSql(QString::fromLatin1(kSql));
        dialog.ResultField = 1;
        dialog.WordSearch = true;
    }
    TF_PesquisaGlobal dialog;
};

TEST_F(PesquisaGlobal, ModeOptionsBindTheWord)
{
    // The words tell the modes apart: d'á lies inside Farinha d'água, far begins it and preto ends
    // Feijão preto. The blanks around arroz must be trimmed, since the pattern % ARROZ % with them
    // kept matches no row.
    struct Case {
        const char* option;
        const char* word;
        QStringList codes;
    } cases[] = {
        {"RadioButton1", " arroz ", {"1", "2"}},
        {"RadioButton2", "far", {"4"}},
        {"RadioButton3", "PRETO", {"3"}},
        {"RadioButton1", "d'á", {"4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        QStringList codes;
        bool gridFocused = false;
        int initialRows = -1;
        // Open() returns only after the dialog closes, so the steps are handed over beforehand and
        // leave their findings in the captured locals.
        DialogDriver driver([&](QDialog& w) {
            auto* grid = child<QTableView>(w, "DBGrid1");
            initialRows = grid->model()->rowCount();
            child<QRadioButton>(w, c.option)->setChecked(true);
            typeWord(w, QString::fromUtf8(c.word));
            pressEnterInWord(w);
            codes = gridColumn(*grid, 0);
            // Qt gives no widget the focus in an inactive window, so the check is waived where the
            // dialog is not the active window.
            gridFocused = grid->hasFocus() || !w.isActiveWindow();
            QTest::keyClick(grid, Qt::Key_Return);
        });
        const QVariant code = dialog.Open();
        // Twelve rows less codigo 10, whose NULL descricao matches no LIKE pattern.
        EXPECT_EQ(initialRows, 11);  // the box starts empty: "%%" keeps every described row
        EXPECT_EQ(codes, c.codes);
        EXPECT_TRUE(gridFocused);
        EXPECT_EQ(code.toString(), c.codes.first());
        EXPECT_EQ(dialog.GetResults(1).toString(), c.codes.first());
        EXPECT_FALSE(dialog.GetResults(2).toString().isEmpty());
        EXPECT_TRUE(dialog.GetResults(3).isNull());
    }
}

TEST_F(PesquisaGlobal, EscapeCancelsFromTheGridOnly)
{
    bool openAfterEscInBox = false;
    DialogDriver driver([&](QDialog& w) {
        QTest::keyClick(child<QLineEdit>(w, "Word_Search"), Qt::Key_Escape);
        // QDialog::Rejected is also 0, so visibility is what tells an open dialog from a cancelled
        // one.
        openAfterEscInBox = w.isVisible() && w.result() == 0;
        QTest::keyClick(child<QTableView>(w, "DBGrid1"), Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open().isNull());
    EXPECT_TRUE(openAfterEscInBox);
    EXPECT_TRUE(dialog.Results.isEmpty());
}

TEST_F(PesquisaGlobal, TitleClickAscendsThenDescends)
{
    QStringList first, second;
    QString text;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        typeWord(w, "arroz");
        pressEnterInWord(w);
        clickTitle(*grid, 1);
        first = gridColumn(*grid, 1);
        clickTitle(*grid, 1);
        second = gridColumn(*grid, 1);
        text = dialog.Query.sqlText();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    dialog.Open();
    EXPECT_EQ(first, QStringList({"Arroz branco", "Arroz integral"}));
    EXPECT_EQ(second, QStringList({"Arroz integral", "Arroz branco"}));
    // The placeholder stays in the rewritten text, so the word filter outlives the sort.
    EXPECT_EQ(text, "SELECT codigo, descricao FROM public.search_fixture where Upper(descricao) LIKE :WordSearch "
                    "order by \"descricao\" DESC /* ORDER DESC */");
}

TEST_F(PesquisaGlobal, FailingTitleClickShowsTheBoxAndKeepsTheOldText)
{
    // The alias somewhere contains the letters of where, though the statement has no WHERE clause;
    // a click that rewrites this text is expected to fail.
    const QString sql = "SELECT codigo AS somewhere, descricao FROM public.search_fixture";
    dialog.Query.setSql(sql);
    dialog.WordSearch = false;
    int rows = -1;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        clickTitle(*grid, 1);
        rows = grid->model()->rowCount();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    dialog.Open();
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Erro no filtro!");
    EXPECT_TRUE(driver.errors.empty());
    EXPECT_EQ(dialog.Query.sqlText(), sql);
    // Nothing filters here, so the NULL row counts too: the old result is still in the grid.
    EXPECT_EQ(rows, 12);
}

}  // namespace
