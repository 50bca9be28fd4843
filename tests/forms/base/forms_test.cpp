// The base window chain: Enter and Escape rules, the search button's focus rule, sorting.
#include "core/guard.h"
#include "forms/base/beep.h"
#include "forms/base/dialogs.h"
#include "forms/base/forms.h"
#include "forms/base/numedit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A descendant with controls of every kind the Enter rule tells apart, and its own B_Sair
// and B_Localiza handlers that run the base's step.
class TF_Teste : public TF_Consult_Form5 {
public:
    // The order of creation matters: Qt's default tab order follows it, and the Enter tests expect
    // the focus to go from first to code to grid.
    explicit TF_Teste(QWidget* parent = nullptr) : TF_Consult_Form5(parent)
    {
        setWindowTitle(QStringLiteral("Teste"));
        auto* layout = new QVBoxLayout(clientArea());
        first = new QLineEdit(clientArea());
        first->setObjectName(QStringLiteral("edtPrimeiro"));
        code = new TNumEdit(clientArea());
        code->setObjectName(QStringLiteral("dbeCodigo"));
        code->setDecimals(0);
        grid = new QTableView(clientArea());
        grid->setObjectName(QStringLiteral("DBGrid1"));
        model.setRowCount(2);
        // Three columns make column 2 the last one, which the wrap test steps over.
        model.setColumnCount(3);
        grid->setModel(&model);
        memo = new QPlainTextEdit(clientArea());
        memo->setObjectName(QStringLiteral("Memo1"));
        last = new QLineEdit(clientArea());
        last->setObjectName(QStringLiteral("edtUltimo"));
        // The casts give the braced list a single element type. Without them the mixed pointer
        // types cannot be deduced.
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(code), static_cast<QWidget*>(grid),
                           static_cast<QWidget*>(memo), static_cast<QWidget*>(last)})
            layout->addWidget(w);
    }

    QLineEdit* first;
    TNumEdit* code;
    QTableView* grid;
    QPlainTextEdit* memo;
    QLineEdit* last;
    // setModel does not take ownership; the model belongs to this form as a member.
    QStandardItemModel model;
    // Log of the handlers that ran, in order. The tests count its entries or compare the whole
    // list.
    QStringList calls;

protected:
    // A virtual call made in the base constructor would not reach this override, so the hook has
    // to run after construction is complete. The fixture gets that by building the form through
    // createForm.
    void FormCreate() override
    {
        TF_Consult_Form5::FormCreate();
        calls << QStringLiteral("FormCreate");
    }
    void FormShow() override
    {
        TF_Consult_Form5::FormShow();
        calls << QStringLiteral("FormShow");
    }
    // Logged before the base step, which closes the window, so the entry is there however that
    // step ends.
    void B_SairClick() override
    {
        calls << QStringLiteral("B_SairClick");
        TF_Consult_Form5::B_SairClick();
    }
    // Logged after the base step, the other way round from B_SairClick: if that step ends in an
    // exception, no "search" entry appears. The search test relies on this to tell a refused
    // search from one that ran.
    void B_LocalizaClick() override
    {
        TF_Consult_Form5::B_LocalizaClick();
        calls << QStringLiteral("search");
    }
};

// Shows and activates a fresh form for each test and counts beeps instead of sounding them.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBeep = quira::setBeepHandler([this] { ++beeps; });
        form.reset(quira::createForm<TF_Teste>());
        form->show();
        QApplication::setActiveWindow(form.get());
        // hasFocus is true only in the active window, so the focus checks would fail if a test
        // began before activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The installed handler captures this fixture, so the previous one must return before the
    // fixture is destroyed.
    void TearDown() override { quira::setBeepHandler(previousBeep); }

    std::unique_ptr<TF_Teste> form;
    int beeps = 0;
    std::function<void()> previousBeep;
};

// Object names are part of the form's contract: findChild, and tables keyed by name such as
// translation rows, find the controls through them.
TEST_F(FormsTest, ComponentsCarryTheirNames)
{
    for (const char* name : {"Panel_ToolBar", "Panel_TopToolBar", "ToolBar1", "Bevel_Panel", "B_Sair", "B_Localiza",
                             "b_detalhe", "b_imprime", "b_grafico", "ToolButton1", "PopupMenu3", "Sair1"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr);
    }
    EXPECT_EQ(form->B_Sair->text(), "&Sair");
    EXPECT_EQ(form->B_Sair->toolTip(), "Fechar a janela");
    EXPECT_EQ(form->B_Localiza->text(), "&Localizar");
    // The fixture has already shown the form, so this button is hidden on its own account and not
    // because its window is.
    EXPECT_FALSE(form->b_grafico->isVisible());
    EXPECT_EQ(form->exitAction->shortcut(), QKeySequence(Qt::Key_Escape));
    // Both handlers ran once, creation before showing.
    EXPECT_EQ(form->calls, (QStringList{"FormCreate", "FormShow"}));
}

TEST_F(FormsTest, EnterMovesToTheNextControlWithoutTypingOrBeeping)
{
    form->first->setText(QStringLiteral("abc"));
    form->first->setFocus();
    QTest::keyClick(form->first, Qt::Key_Return);
    EXPECT_TRUE(form->code->hasFocus());
    // Enter moved the focus without replacing or extending the text.
    EXPECT_EQ(form->first->text(), "abc");
    // In the numeric field too, where a typed Enter would beep.
    QTest::keyClick(form->code, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form->grid->hasFocus());
    EXPECT_EQ(beeps, 0);
}

// Enter stays in the current row: from (1, 1) it goes to (1, 2), then back to (1, 0). The focus
// does not leave the grid at the last column.
TEST_F(FormsTest, EnterInAGridMovesToTheNextColumnAndWraps)
{
    form->grid->setFocus();
    form->grid->setCurrentIndex(form->model.index(1, 1));
    QTest::keyClick(form->grid, Qt::Key_Return);
    EXPECT_EQ(form->grid->currentIndex(), form->model.index(1, 2));
    QTest::keyClick(form->grid, Qt::Key_Return);
    EXPECT_EQ(form->grid->currentIndex(), form->model.index(1, 0));
    EXPECT_TRUE(form->grid->hasFocus());
}

// A multi-line text is the exception to the Enter rule: the key reaches the control and the focus
// stays.
TEST_F(FormsTest, EnterInAMultiLineTextBreaksTheLine)
{
    form->memo->setFocus();
    QTest::keyClicks(form->memo, "a");
    QTest::keyClick(form->memo, Qt::Key_Return);
    QTest::keyClicks(form->memo, "b");
    EXPECT_EQ(form->memo->toPlainText(), "a\nb");
    EXPECT_TRUE(form->memo->hasFocus());
}

// The key goes to a text field, not to the button. Escape is the shortcut of exitAction, and from
// there the virtual B_SairClick has to run once and close the form.
TEST_F(FormsTest, EscapeClosesThroughTheDescendantsB_SairHandler)
{
    form->first->setFocus();
    QTest::keyClick(form->first, Qt::Key_Escape);
    EXPECT_EQ(form->calls.count("B_SairClick"), 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormsTest, EscapeEndsAModalRunThroughTheHook)
{
    // The fixture has already shown the form. Hiding it first lets the hook check that execModal
    // shows it again.
    form->hide();
    int seen = 0;
    quira::DialogHookScope hook([&](const quira::DialogRequest& request) {
        ++seen;
        EXPECT_EQ(request.kind, quira::DialogKind::ModalWindow);
        EXPECT_EQ(request.window, form.get());
        EXPECT_TRUE(request.window->isVisible());
        // Hiding gave up the activation, and the Escape shortcut and the focus need an active
        // window again.
        QApplication::setActiveWindow(request.window);
        form->last->setFocus();
        QTest::keyClick(form->last, Qt::Key_Escape);
        return quira::DialogAnswer{};
    });
    // The answer from the hook is empty, so Rejected comes from the form having been closed by
    // Escape.
    EXPECT_EQ(quira::execModal(form.get()), QDialog::Rejected);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(form->calls.count("B_SairClick"), 1);
    EXPECT_FALSE(form->isVisible());
}

// click() does not move the focus by itself, so the field's exit check has to be started by the
// search step.
TEST_F(FormsTest, SearchButtonRunsTheExitCheckFirst)
{
    form->code->setMinValue(1);
    form->code->setMaxValue(9);
    form->code->setFocus();
    // setValue accepts 0 although the range is 1 to 9. The range is checked when the field is
    // left, here by the click.
    form->code->setValue(0);
    form->B_Localiza->click();
    EXPECT_TRUE(form->code->hasFocus());
    EXPECT_EQ(form->calls.count("search"), 0);
    EXPECT_EQ(beeps, 1);

    form->code->setValue(5);
    form->B_Localiza->click();
    EXPECT_EQ(form->calls.count("search"), 1);
    // After a search that went through, no child of the form holds the focus: it was taken from
    // the field and not passed on.
    EXPECT_EQ(form->focusWidget(), nullptr);
}

class TF_Destruida : public TF_Single_Form5 {
public:
    // The counter lives outside the form, so the test can still read it after the form is gone.
    explicit TF_Destruida(int* destroyed) : m_destroyed(destroyed) {}

protected:
    void FormDestroy() override
    {
        TF_Single_Form5::FormDestroy();
        ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

// Covers two ways a form ends: by leaving the scope of its owner, and by release(), which deletes
// later.
TEST(FormLifecycle, FormDestroyRunsOnceWhenTheWindowIsReleased)
{
    int destroyed = 0;
    {
        auto form = quira::makeForm<TF_Destruida>(&destroyed);
        form->runFormDestroy();  // a second run does nothing
    }
    EXPECT_EQ(destroyed, 1);
    // createForm hands out a plain pointer. QPointer turns null when the object is deleted, which
    // shows that release() really freed it.
    QPointer<TF_Destruida> released = quira::createForm<TF_Destruida>(&destroyed);
    released->release();
    // No event loop runs here, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(released.isNull());
    EXPECT_EQ(destroyed, 2);
}

TEST(OrderByStatement, RewritesTheOrderClause)
{
    // The new clause starts at the last line that contains the ORDER BY marker, and that line and
    // those after it are dropped. In the third case this takes the whole line, its condition
    // included. Without a marker the text stays and both markers are added.
    struct Case {
        const char* name;
        QStringList lines;
        const char* field;
        QStringList expected;
    } cases[] = {
        {"no marker gets both markers",
         {"select codigo, nome", "from quira_mat.almoxarifado"},
         "NOME",
         {"select codigo, nome", "from quira_mat.almoxarifado", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
          "ORDER BY \"NOME\""}},
        {"old clause replaced",
         {"select * from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"A\"", "  , \"B\""},
         "C",
         {"select * from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"C\""}},
        {"a line containing the marker counts",
         {"select * from t", "where x = 1 /* Clausula ORDER BY */ order by 2"},
         "Código",
         {"select * from t", "/* Clausula ORDER BY */", "ORDER BY \"Código\""}},
        {"the last marker counts",
         {"select 1 /* Clausula ORDER BY */", "from t", "/* Clausula ORDER BY */", "ORDER BY \"X\""},
         "Y",
         {"select 1 /* Clausula ORDER BY */", "from t", "/* Clausula ORDER BY */", "ORDER BY \"Y\""}},
        {"double quotes doubled",
         {"select 1 as \"a\"\"b\""},
         "a\"b",
         {"select 1 as \"a\"\"b\"", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"a\"\"b\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quira::orderByStatement(c.lines, QString::fromUtf8(c.field)), c.expected);
    }
}

TEST(OrderByStatement, TwiceInARowLeavesOneClause)
{
    const QStringList lines{"select a, b from t"};
    const QStringList once = quira::orderByStatement(lines, "A");
    const QStringList twice = quira::orderByStatement(once, "B");
    EXPECT_EQ(twice, (QStringList{"select a, b from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                  "ORDER BY \"B\""}));
    // Sorting by the same field again must give the same lines, or the statement would grow with
    // each click on a title.
    EXPECT_EQ(quira::orderByStatement(twice, "B"), twice);
}

// A query whose reopening fails, standing in for a sort by a name the server rejects.
struct FailingQuery {
    QStringList lines;
    int opened = 0;
    // Returns a reference, so CliqueTitulo rewrites the stored lines in place and the test can
    // read them afterwards.
    QStringList& sql() { return lines; }
    void close() {}
    void open()
    {
        // Counted before the throw, so a failed attempt is recorded too.
        ++opened;
        throw std::runtime_error("column \"X\" does not exist");
    }
};

// The exception must not leave CliqueTitulo: it goes to the installed handler, and the test
// carries on after the call.
TEST_F(FormsTest, FailedSortGoesToTheErrorHandlerAndKeepsTheText)
{
    QStringList errors;
    quira::setExceptionHandler(
        [&](std::exception_ptr failure) { errors << QString::fromUtf8(quira::exceptionText(failure)); });
    FailingQuery query{{"select 1 as y"}};
    form->CliqueTitulo(query, "X");
    quira::setExceptionHandler(nullptr);
    // A single attempt: the query is not opened again with the old text after the failure.
    EXPECT_EQ(query.opened, 1);
    EXPECT_EQ(errors, QStringList{"column \"X\" does not exist"});
    // The rejected clause stays in the statement; the failure does not put the earlier text back.
    EXPECT_EQ(query.lines.last(), "ORDER BY \"X\"");
    // A cursor left overridden would stay for the whole application, so it must be gone on the
    // failing path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
