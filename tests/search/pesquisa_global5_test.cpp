// TF_PesquisaGlobal5 and TF_PesquisaGlobal2 driven through the modal hook on a real server.
#include "search/pesquisa_global5.h"

#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "db/database.h"
#include "dialog_driver.h"
#include "pg_connection.h"
#include "search/search_bar.h"
#include "search_fixture.h"

using namespace searchtest;

namespace {

// Ends with the ORDER BY so that tests can append " LIMIT 0" or " DESC" to it; anything added
// after codigo would break them. The quoted aliases become the grid titles and the names that
// setBar looks up.
const QString kSql = QString::fromUtf8(
    "SELECT codigo AS \"Código\", descricao AS \"Descrição\" FROM public.search_fixture ORDER BY codigo");

// A test builds a DialogDriver with the user's actions and then calls Open with the statement, the
// result column, the search column, the operator, the style and, if wanted, an order field. Open
// returns the chosen field of the current row, or a null value when nothing was chosen. The driver
// must be alive during the call, while the dialog outlives it, so its Query and the state of its
// controls can be checked afterwards.
class PesquisaGlobal5 : public ::testing::Test {
protected:
    void SetUp() override { scratch(); }

    // Puts the search bar in a known state: column, operator, case option and word.
    static void setBar(QDialog& w, const QString& column, const QString& operador,
                       const char* option, const QString& word)
    {
        auto* columns = child<QComboBox>(w, "ComboBox1");
        // findText gives -1 for an unknown name, which would leave the list with no selection, so
        // the column and operator must match the entries shown, accents included.
        columns->setCurrentIndex(columns->findText(column));
        auto* operators = child<QComboBox>(w, "ComboBox2");
        operators->setCurrentIndex(operators->findText(operador));
        child<QRadioButton>(w, option)->setChecked(true);
        typeWord(w, word);
    }

    TF_PesquisaGlobal5 dialog;
};

TEST_F(PesquisaGlobal5, ConfirmOnAnEmptyListAndCancelBothReturnNull)
{
    {
        // With LIMIT 0 the window is still shown, and OK has no current row to return, so the
        // answer is null just as it is for Esc.
        DialogDriver driver([](QDialog& w) { child<QToolButton>(w, "B_OK")->click(); });
        EXPECT_TRUE(dialog.Open(kSql + " LIMIT 0", 1, 1, 1, pgWordSearch).isNull());
        EXPECT_EQ(driver.windows, 1);
    }
    DialogDriver driver([](QDialog& w) { QTest::keyClick(child<QTableView>(w, "DBGrid1"), Qt::Key_Escape); });
    EXPECT_TRUE(dialog.Open(kSql, 1, 1, 1, pgWordSearch).isNull());
    EXPECT_FALSE(dialog.Query.active());
}

TEST_F(PesquisaGlobal5, EnterInTheGridReturnsTheCurrentRow)
{
    DialogDriver driver([](QDialog& w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        // The cursor starts on the first row, so two Downs reach the third, code 3. The result
        // column is 2, which is why the description is returned.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(kSql, 2, 1, 1, pgSingle).toString(), QString::fromUtf8("Feijão preto"));
}

TEST_F(PesquisaGlobal5, TypingEnablesTheSearchButtonAndDoubleClickConfirms)
{
    // The start values are the opposite of what is expected, so the test fails if the callback
    // does not run.
    bool enabledEmpty = true, enabledTyped = false;
    DialogDriver driver([&](QDialog& w) {
        auto* localiza = child<QToolButton>(w, "B_Localiza");
        typeWord(w, "");
        enabledEmpty = localiza->isEnabled();
        QTest::keyClicks(child<QLineEdit>(w, "Word_Search"), "x");
        enabledTyped = localiza->isEnabled();
        auto* grid = child<QTableView>(w, "DBGrid1");
        // The cell positions are final only after the pending layout events. Row 3 is code 4, the
        // value expected from Open.
        QCoreApplication::processEvents();
        const QPoint at = grid->visualRect(grid->model()->index(3, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(dialog.Open(kSql, 1, 1, 1, pgWordSearch).toInt(), 4);
    EXPECT_FALSE(enabledEmpty);
    EXPECT_TRUE(enabledTyped);
}

TEST_F(PesquisaGlobal5, SearchLeavingOneRowReturnsItAtOnce)
{
    bool closedByTheSearch = false;
    DialogDriver driver([&](QDialog& w) {
        // The word occurs only in Arroz integral, so the search leaves the single row with code 2.
        setBar(w, QString::fromUtf8("Descrição"), "Contendo", "RadioMaiuscula", "integral");
        pressEnterInWord(w);
        // Read inside the callback, right after Enter, to show that the search itself accepted and
        // hid the dialog before any button was used.
        closedByTheSearch = !w.isVisible() && w.result() == QDialog::Accepted;
    });
    EXPECT_EQ(dialog.Open(kSql, 1, 2, 3, pgWordSearch).toInt(), 2);
    EXPECT_TRUE(closedByTheSearch);
}

TEST_F(PesquisaGlobal5, EmptyWordWithContendoKeepsEveryNonNullRow)
{
    int rows = -1;
    DialogDriver driver([&](QDialog& w) {
        // An empty word makes the pattern two percent signs, which match any text. A null
        // description never satisfies LIKE, so that row drops out and eleven remain.
        setBar(w, QString::fromUtf8("Descrição"), "Contendo", "RadioMaiuscula", "");
        QTest::keyClick(child<QTableView>(w, "DBGrid1"), Qt::Key_F3);
        rows = child<QTableView>(w, "DBGrid1")->model()->rowCount();
    });
    dialog.Open(kSql, 1, 1, 1, pgWordSearch);
    EXPECT_EQ(rows, 11);  // twelve rows, one with no description
}

TEST_F(PesquisaGlobal5, TitleClickKeepsTheSearchAndALaterSearchKeepsTheOrder)
{
    QStringList afterClick, afterSearch, statement;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        // "ar" is found in both Arroz rows, in Açúcar and in Farinha, whatever the case, because
        // the column and the word are compared in upper case.
        setBar(w, QString::fromUtf8("Descrição"), "Contendo", "RadioMaiuscula", "ar");
        QTest::keyClick(grid, Qt::Key_F3);
        clickTitle(*grid, 1);
        afterClick = gridColumn(*grid, 1);
        // The second search changes the operator and the word but does not touch the title.
        // Farinha drops out, as it does not start with A, while the order written by the click
        // must survive.
        setBar(w, QString::fromUtf8("Descrição"), "Iniciado", "RadioMaiuscula", "a");
        QTest::keyClick(grid, Qt::Key_F3);
        afterSearch = gridColumn(*grid, 1);
        statement = dialog.Query.sql();
    });
    dialog.Open(kSql + " DESC", 1, 1, 1, pgWordSearch);
    // Açúcar is expected after Arroz, as in a bytewise collation; a server with a linguistic one
    // would give another order.
    EXPECT_EQ(afterClick, QStringList({"Arroz branco", "Arroz integral", QString::fromUtf8("Açúcar; mascavo"),
                                       QString::fromUtf8("Farinha d'água")}));
    EXPECT_EQ(afterSearch, QStringList({"Arroz branco", "Arroz integral", QString::fromUtf8("Açúcar; mascavo")}));
    // The first three lines are the wrapper around the caller's statement, so the comparison
    // starts at the marker before the WHERE line.
    EXPECT_EQ(statement.mid(3), QStringList({quira::kWhereMarker,
                                             "WHERE Upper(CAST(\"Descrição\" AS text)) LIKE :palavra_pesquisa ESCAPE '' ",
                                             quira::kOrderByMarker, "ORDER BY \"Descrição\""}));
    EXPECT_EQ(dialog.Query.paramByName(quira::kSearchWordParameter).text(), "A%");
}

TEST_F(PesquisaGlobal5, OrderFieldSetsTheFirstOrder)
{
    QStringList codes;
    DialogDriver driver([&](QDialog& w) { codes = gridColumn(*child<QTableView>(w, "DBGrid1"), 0); });
    // The order field is passed with a blank on either side and must still be recognised as the
    // column.
    dialog.Open(kSql, 1, 1, 1, pgSingle, QString::fromUtf8(" Descrição "));
    // Codes 1, 2 and 8 are the two Arroz rows and Açúcar. Only the start of the order is compared,
    // but the size confirms that ordering loses no row, not even the one without a description.
    EXPECT_EQ(codes.mid(0, 3), QStringList({"1", "2", "8"}));
    EXPECT_EQ(codes.size(), 12);
}

TEST_F(PesquisaGlobal5, RowidIsNeitherShownNorOffered)
{
    bool hidden = false;
    QStringList offered;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        hidden = grid->isColumnHidden(0) && !grid->isColumnHidden(1);
        auto* columns = child<QComboBox>(w, "ComboBox1");
        for (int i = 0; i < columns->count(); ++i)
            offered << columns->itemText(i);
        child<QToolButton>(w, "B_OK")->click();
    });
    // The result column is 2 and yields the code 1, so the hidden rowid still counts as column 1
    // when a caller numbers the fields.
    const QVariant code = dialog.Open(
        "SELECT ctid AS rowid, codigo AS \"Código\", descricao FROM public.search_fixture ORDER BY codigo",
        2, 1, 1, pgWordSearch);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(offered, QStringList({QString::fromUtf8("Código"), "descricao"}));
    EXPECT_EQ(code.toInt(), 1);
}

// Every hostile word is bound, never written: the statement keeps its lines, the server
// receives $1 where the word stands, and the rows found are those holding the word as plain
// text, whether the session's literals take backslash escapes or not.
TEST_F(PesquisaGlobal5, HostileWordsAreBoundWithEitherStringSetting)
{
    // codes lists the rows whose description holds the word as it stands. An empty list means that
    // no description does, so a row found there would mean the word had acted as SQL.
    struct Case {
        const char* word;
        QStringList codes;
    } cases[] = {
        {"d'água", {"4"}},
        {"10\\20", {"5"}},
        {"\\", {"5"}},
        {"-- grosso", {"6"}},
        {"/* soja */", {"7"}},
        {"; mascavo", {"8"}},
        {"$$ puro", {"9"}},
        {"E'x'", {"11"}},
        {":preço", {"12"}},
        {"' OR '1'='1", {}},
        {"'); DROP TABLE public.search_fixture; --", {}},
        {"\\'; SELECT 1; --", {}},
        {"*/ /* Clausula ORDER BY */", {}},
    };
    // A second connection is needed because pg_stat_activity shows the latest statement of a
    // session: asked on the dialog's own connection, it would show the question itself.
    testsupport::PgConnection observer(scratch().conninfo());
    const std::string pid = std::to_string(PQbackendPID(db::Database::find(QStringLiteral("Data_Base"))->handle()));
    // With the setting off, a backslash in an ordinary string literal acts as an escape. Both
    // passes must give the same rows, which holds only if the word never becomes part of a
    // literal.
    for (const char* setting : {"on", "off"}) {
        SCOPED_TRACE(setting);
        db::Query set;
        set.setSql(QStringLiteral("SET standard_conforming_strings = ") + QLatin1String(setting));
        set.execSql();
        struct Seen {
            QStringList statement;
            QString bound;
            QString server;
            QStringList codes;
        };
        // The callback only collects what it sees; the comparisons come after Open, where they can
        // be matched with cases by index.
        std::vector<Seen> seen;
        DialogDriver driver([&](QDialog& w) {
            auto* grid = child<QTableView>(w, "DBGrid1");
            for (const Case& c : cases) {
                setBar(w, "descricao", "Contendo", "RadioIdentico", QString::fromUtf8(c.word));
                // The search button, not Enter: a single row must not close the dialog here.
                QTest::keyClick(grid, Qt::Key_F3);
                seen.push_back({dialog.Query.sql(),
                                QString::fromUtf8(dialog.Query.paramByName(quira::kSearchWordParameter).text()),
                                QString::fromStdString(
                                    observer.value("SELECT query FROM pg_stat_activity WHERE pid = " + pid).value_or("")),
                                w.isVisible() ? gridColumn(*grid, 0) : QStringList{"closed"}});
                // A word with one match accepts and hides the dialog. Clearing the result and
                // showing the window again lets the loop go on to the next word within the same
                // Open.
                w.setResult(0);
                if (!w.isVisible())
                    w.show();
            }
        });
        dialog.Open("SELECT codigo, descricao FROM public.search_fixture ORDER BY codigo", 1, 2, 3, pgWordSearch);
        ASSERT_EQ(seen.size(), std::size(cases));
        EXPECT_TRUE(driver.errors.empty()) << driver.errors.front();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.word);
            const QStringList& lines = seen[i].statement;
            // Three wrapper lines, the WHERE marker, the WHERE line and the ORDER BY marker make
            // six, so index 4 is the condition. There is no Upper in it because RadioIdentico
            // compares the text as typed.
            ASSERT_EQ(lines.size(), 6);
            EXPECT_EQ(lines[4], "WHERE CAST(\"descricao\" AS text) LIKE :palavra_pesquisa ESCAPE '' ");
            // The dialog trims the word before adding the percent signs, so the expected value is
            // trimmed as well.
            EXPECT_EQ(seen[i].bound, "%" + QString::fromUtf8(c.word).trimmed() + "%");
            EXPECT_TRUE(seen[i].server.contains("LIKE $1 ESCAPE ''")) << seen[i].server.toStdString();
            EXPECT_FALSE(seen[i].server.contains(QString::fromUtf8(c.word).trimmed())) << seen[i].server.toStdString();
            // One row found closes the dialog at once (and returns it); none or several keep it open.
            EXPECT_EQ(seen[i].codes, c.codes.size() == 1 ? QStringList{"closed"} : c.codes);
        }
    }
    // SET lasts for the whole session, so the setting is put back before other tests use the
    // connection.
    db::Query reset;
    reset.setSql(QStringLiteral("SET standard_conforming_strings = on"));
    reset.execSql();
    // One of the words contains a DROP TABLE; twelve rows here prove that it was not executed.
    EXPECT_EQ(column("SELECT count(*) FROM public.search_fixture"), QStringList{"12"});
}

TEST_F(PesquisaGlobal5, SingleHostileMatchIsTheRowReturned)
{
    DialogDriver driver([&](QDialog& w) {
        setBar(w, "descricao", "Contendo", "RadioIdentico", "10\\20");
        pressEnterInWord(w);
    });
    // The result column is 2, so the backslash must come back unchanged in the description as well
    // as match in the search.
    EXPECT_EQ(dialog.Open("SELECT codigo, descricao FROM public.search_fixture", 2, 2, 3, pgWordSearch).toString(),
              "Caixa 10\\20");
}

TEST_F(PesquisaGlobal5, ServerErrorKeepsTheDialogOpenWithAnEmptyGrid)
{
    bool open = false;
    int rowsAfterError = -1, rowsAfterRetry = -1;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        // Comparing codigo with "abc" makes the server reject the value, which is how the test
        // provokes an error in the middle of a search.
        setBar(w, "codigo", "=", "RadioIdentico", "abc");
        QTest::keyClick(grid, Qt::Key_F3);
        open = w.isVisible();
        rowsAfterError = grid->model()->rowCount();
        // The retry shows that the dialog recovers: codes 11 and 12 are above 10, so two rows are
        // expected.
        setBar(w, "codigo", ">", "RadioIdentico", "10");
        QTest::keyClick(grid, Qt::Key_F3);
        rowsAfterRetry = grid->model()->rowCount();
        child<QToolButton>(w, "B_Cancela")->click();
    });
    dialog.Open("SELECT codigo, descricao FROM public.search_fixture", 1, 1, 1, pgWordSearch);
    // The error reaches the installed handler rather than leaving Open as an exception, and the
    // good search that follows adds none.
    ASSERT_EQ(driver.errors.size(), 1u);
    EXPECT_NE(driver.errors[0].find("invalid input syntax"), std::string::npos) << driver.errors[0];
    EXPECT_TRUE(open);
    EXPECT_EQ(rowsAfterError, 0);
    EXPECT_EQ(rowsAfterRetry, 2);
}

// After a failed search the grid keeps its titles; a click on one writes the order, which the
// next successful search keeps.
TEST_F(PesquisaGlobal5, TitleClickAfterAFailedSearchKeepsTheOrderForTheNextSearch)
{
    QStringList titles, afterSearch, statement;
    size_t errorsBeforeClick = 0;
    DialogDriver driver([&](QDialog& w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        // The alias is searched with a text that its type refuses, so the grid is left without
        // rows but must keep both titles for the click below.
        setBar(w, QString::fromUtf8("Código"), "=", "RadioIdentico", "abc");
        QTest::keyClick(grid, Qt::Key_F3);
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            titles << grid->model()->headerData(i, Qt::Horizontal).toString();
        // Counted before the click, because the click itself causes a second error and the two
        // have to be told apart.
        errorsBeforeClick = driver.errors.size();
        clickTitle(*grid, 1);
        setBar(w, QString::fromUtf8("Descrição"), "Iniciado", "RadioMaiuscula", "a");
        QTest::keyClick(grid, Qt::Key_F3);
        afterSearch = gridColumn(*grid, 1);
        statement = dialog.Query.sql();
        child<QToolButton>(w, "B_Cancela")->click();
    });
    // The caller's statement sorts by code in descending order, so the order seen at the end can
    // only come from the title click.
    dialog.Open(kSql + " DESC", 1, 1, 1, pgWordSearch);
    EXPECT_EQ(errorsBeforeClick, 1u);
    EXPECT_EQ(titles, QStringList({QString::fromUtf8("Código"), QString::fromUtf8("Descrição")}));
    // The click reopens with the failing search still in place: the server refuses it again.
    EXPECT_EQ(driver.errors.size(), 2u);
    EXPECT_EQ(afterSearch, QStringList({"Arroz branco", "Arroz integral", QString::fromUtf8("Açúcar; mascavo")}));
    ASSERT_FALSE(statement.isEmpty());
    EXPECT_EQ(statement.constLast(), QString::fromUtf8("ORDER BY \"Descrição\""));
}

TEST_F(PesquisaGlobal5, FirstOpeningFailureLeavesOpen)
{
    DialogDriver driver([](QDialog&) { ADD_FAILURE() << "shown"; });
    // When the first opening fails no window exists yet to stay open, so the exception goes to the
    // caller, unlike an error in a later search. The query must be left closed.
    EXPECT_THROW(dialog.Open("SELECT nada FROM public.search_fixture", 1, 1, 1, pgWordSearch), std::exception);
    EXPECT_FALSE(dialog.Query.active());
}

TEST_F(PesquisaGlobal5, ControlsKeepTheirStateBetweenUses)
{
    // This driver stays in scope until the end of the test, so the second Open relies on the newer
    // hook being the one that answers.
    DialogDriver first([&](QDialog& w) {
        // Finalizado and RadioMinuscula differ from what the second Open asks for or the other
        // tests choose, so the values read later show which controls keep their state.
        setBar(w, "descricao", "Finalizado", "RadioMinuscula", "preto");
        child<QToolButton>(w, "B_Cancela")->click();
    });
    dialog.Open("SELECT codigo, descricao FROM public.search_fixture", 1, 2, 2, pgWordSearch);
    QString word, operador;
    bool lower = false;
    DialogDriver second([&](QDialog& w) {
        word = child<QLineEdit>(w, "Word_Search")->text();
        operador = child<QComboBox>(w, "ComboBox2")->currentText();
        lower = child<QRadioButton>(w, "RadioMinuscula")->isChecked();
        pressEnterInWord(w);
    });
    // Open passes 3 as the operator, which selects Contendo in place of Finalizado. The word that
    // was kept matches only Feijão preto, so Enter closes the dialog with code 3.
    EXPECT_EQ(dialog.Open("SELECT codigo, descricao FROM public.search_fixture", 1, 2, 3, pgWordSearch).toInt(), 3);
    EXPECT_EQ(word, "preto");
    EXPECT_EQ(operador, "Contendo");  // Open preselects the operator again
    EXPECT_TRUE(lower);
}

// Where the cursor stands when the dialog appears, and where Enter and Esc go from each
// control, for both generations.
TEST(SingleSearchKeys, FocusOnShowAndEnterEscRouting)
{
    scratch();
    const QString sql = QStringLiteral("SELECT codigo, descricao FROM public.search_fixture ORDER BY codigo");
    // Open means that the key leaves the window showing, Confirmed that it returns a row and
    // Cancelled that it closes with a null result.
    enum Outcome { Open, Confirmed, Cancelled };
    struct Case {
        const char* name;
        bool second;         // TF_PesquisaGlobal2 instead of TF_PesquisaGlobal5
        pgStyle style;
        const char* focused;  // at show
        const char* target;   // the control that gets the key
        Qt::Key key;
        Outcome outcome;
        const char* focusedAfter;  // when the dialog stays open
    } cases[] = {
        {"5: word search starts in the box", false, pgWordSearch, "Word_Search", "Word_Search", Qt::Key_Return, Open,
         "DBGrid1"},
        {"5: grid only starts in the grid", false, pgSingle, "DBGrid1", "DBGrid1", Qt::Key_Return, Confirmed, ""},
        {"5: Esc in the box cancels", false, pgWordSearch, "Word_Search", "Word_Search", Qt::Key_Escape, Cancelled, ""},
        {"5: Esc in the grid cancels", false, pgWordSearch, "Word_Search", "DBGrid1", Qt::Key_Escape, Cancelled, ""},
        {"5: Enter in the column list confirms", false, pgWordSearch, "Word_Search", "ComboBox1", Qt::Key_Return,
         Confirmed, ""},
        {"2: word search starts in the box", true, pgWordSearch, "Word_Search", "Word_Search", Qt::Key_Return, Open,
         "DBGrid1"},
        {"2: grid only starts in the grid", true, pgSingle, "DBGrid1", "DBGrid1", Qt::Key_Enter, Confirmed, ""},
        {"2: Esc in the box cancels", true, pgWordSearch, "Word_Search", "Word_Search", Qt::Key_Escape, Cancelled, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner deletes the dialog through the common base at the end of a case. The two typed
        // pointers are kept next to it because Open is called on the concrete class, and the one
        // that is not null tells which.
        std::unique_ptr<quira::SingleSearchDialog> owner;
        TF_PesquisaGlobal5* fifth = nullptr;
        TF_PesquisaGlobal2* second = nullptr;
        if (c.second)
            owner.reset(second = new TF_PesquisaGlobal2);
        else
            owner.reset(fifth = new TF_PesquisaGlobal5);
        QString focusedAtShow, focusedAfter;
        bool stillOpen = false;
        DialogDriver driver([&](QDialog& w) {
            focusedAtShow = w.focusWidget() ? w.focusWidget()->objectName() : QString();
            typeWord(w, "ar");  // several rows: a search does not confirm by itself
            QTest::keyClick(child<QWidget>(w, c.target), c.key);
            stillOpen = w.isVisible();
            focusedAfter = w.focusWidget() ? w.focusWidget()->objectName() : QString();
            // A case whose key leaves the window open is cancelled here, so its result is null
            // like that of a cancelled one; stillOpen is what separates the two.
            if (stillOpen)
                child<QToolButton>(w, "B_Cancela")->click();
        });
        const QVariant result = second ? second->Open(sql, 1, 2, 3, c.style) : fifth->Open(sql, 1, 2, 3, c.style);
        EXPECT_EQ(focusedAtShow, QString::fromLatin1(c.focused));
        EXPECT_EQ(stillOpen, c.outcome == Open);
        if (c.outcome == Open) {
            EXPECT_EQ(focusedAfter, QString::fromLatin1(c.focusedAfter));
        }
        // Confirmed is the one outcome with a value; the row's text is printed if the expectation
        // fails.
        EXPECT_EQ(result.isNull(), c.outcome != Confirmed) << result.toString().toStdString();
        EXPECT_TRUE(driver.errors.empty());
    }
}

TEST(PesquisaGlobal2, SearchKeepsTheDialogOpenOnOneRow)
{
    scratch();
    TF_PesquisaGlobal2 dialog;
    bool stillOpen = false;
    QString firstOperator;
    DialogDriver driver([&](QDialog& w) {
        // The fourth argument of Open below is 1, the first operator, so the search for "integral"
        // depends on Contendo being at index 0.
        firstOperator = child<QComboBox>(w, "ComboBox2")->itemText(0);
        typeWord(w, "integral");
        child<QToolButton>(w, "B_Pesquisa")->click();
        // One row is left after the search, and this dialog waits for OK where TF_PesquisaGlobal5
        // would return the row at once. Code 2 is therefore returned by the button and not by the
        // search.
        stillOpen = w.isVisible();
        child<QToolButton>(w, "B_OK")->click();
    });
    EXPECT_EQ(dialog.Open("SELECT codigo, descricao FROM public.search_fixture", 1, 2, 1, pgWordSearch).toInt(), 2);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(firstOperator, "Contendo");
}

}  // namespace
