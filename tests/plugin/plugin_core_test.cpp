// The exports' work in this process: start-up at load, DBSync, the window export's clock
// check and LibExit, with boxes and modal windows answered by the dialog test hook.
#include <QWidget>
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

#include "data/data_module.h"
#include "db/query.h"
#include "forms/base/dialogs.h"
#include "frozen_clocks.h"
#include "scratch_database.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "core/clock.h"
#include "forms/error/error_window.h"
#include "plugin/application.h"
#include "plugin/globals.h"
#include "plugin/plugin_core.h"

namespace {

const QString kWindowTitle = QStringLiteral("Demonstrativo de Resultado de Vendas");
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// gtest builds a new fixture for each test, but the library's globals and its list of windows
// belong to the process and carry over. The order of the tests therefore matters: the modal test
// expects an empty window list, and the modeless test after it leaves two windows behind.
class PluginCoreTest : public ::testing::Test {
protected:
    // The statement window shows the national currency (configuration: index 1) at opening.
    void SetUp() override { host.exec("insert into quira_fin.indice (codigo_indice, cifra, descricao) values (1, 'R$', 'Real')"); }
    // The environment belongs to the process and no database rollback restores it, so a value left
    // here would still fix the clock of the next test.
    void TearDown() override { unsetenv("QUIRA_LOCAL_CLOCK"); }

    // The argument is pasted into the statement as it stands: one or more complete tuples of name,
    // c_value and n_value, separated by commas.
    void handOff(const QString& values) const
    {
        host.exec("insert into quira.quira_session (name, c_value, n_value) values " + values);
    }

    // Fixes both clocks offsetSecs apart from one reading (until the test rolls back).
    void freezeClocks(int offsetSecs) const { testsupport::freezeClocks(host, offsetSecs); }

    // Returns the requests in the order they were made. The window pointer in a modal request must
    // not be followed afterwards, because a modal window is destroyed once it closes.
    std::vector<quira::DialogRequest> openWindow(bool modal) const
    {
        std::vector<quira::DialogRequest> shown;
        quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
            shown.push_back(r);
            // The title has to be copied while the window still exists. It goes into the stored
            // copy, since the request itself arrives as const.
            if (r.kind == quira::DialogKind::ModalWindow)
                shown.back().caption = r.window->windowTitle();
            return quira::DialogAnswer::pressing(quira::MessageButton::OK);
        });
        quira::plugin::openStatementWindow(modal);
        return shown;
    }

    // The list comes from the application object, not the fixture, so it also holds modeless
    // windows opened by earlier tests.
    static std::vector<QWidget*> statementWindows()
    {
        return quira::LibraryApplication::instance()->windows();
    }

    testsupport::ScratchDatabase host;
};

TEST_F(PluginCoreTest, TheStartUpBlockMadeTheDataModuleAtLoad)
{
    // Nothing in this test calls dbSync, so what it finds was made before the test body ran.
    ASSERT_NE(quira::LibraryApplication::instance(), nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(quira::LibraryApplication::instance()->global(quira::GlobalSlot::DataModule), DataModule_Library);
    EXPECT_FALSE(DataModule_Library->Database1.connected());
    EXPECT_EQ(quira::shortDateFormat(), "dd/MM/yyyy");
}

TEST_F(PluginCoreTest, DBSyncAdoptsTheHostsConnectionAndTakesOverTheHandOff)
{
    // This first call gives Database1 a connection, so that a query can be open on it when the
    // second call arrives.
    quira::plugin::dbSync(host.conn);
    handOff("('*BDE*LANGUAGE', '3', 3), ('*BDE*SERVER NAME', 'srv', 1), ('*BDE*USER*BDE* NAME', 'ana', 2), "
            "('*BDE*Misto*bde*', 'x=y', 4)");
    db::Query open;
    open.setSql("select 1");
    open.open();

    quira::plugin::dbSync(host.conn);

    const db::Database& base = DataModule_Library->Database1;
    EXPECT_FALSE(open.active()) << "DBSync closes the data sets of Database1";
    EXPECT_TRUE(base.adopted());
    EXPECT_EQ(base.handle(), host.conn);
    // The parameters follow n_value, not the order of insertion: the rows numbered 3, 1, 2, 4 come
    // out as 1, 2, 3, 4. The upper-case marker is removed wherever it stands, so '*BDE*USER*BDE*
    // NAME' gives 'USER NAME', while the lower-case '*bde*' stays in the name.
    EXPECT_EQ(base.params(), QStringList({"SERVER NAME=srv", "USER NAME=ana", "LANGUAGE=3", "Misto*bde*=x=y"}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(quira::languageDispatcher().activeLanguage(), 3);
    // The hand-off is used up by the call that reads it, so a later DBSync does not see the same
    // rows again.
    EXPECT_EQ(host.value("select count(*) from quira.quira_session"), "0");
    // Adopting is not connecting: no role, no company.
    EXPECT_EQ(host.value("select current_user"), "postgres");
    EXPECT_EQ(host.value("select pkg_quira.get_empresa()"), "<null>");
}

TEST_F(PluginCoreTest, DBSyncChoosesTheLanguage)
{
    // The language is the text in c_value; the 1 at the end of each tuple is n_value. Text that is
    // not a number, a missing language row and an empty table all give language 1.
    struct Case {
        const char* name;
        const char* rows;
        int language;
    } cases[] = {
        {"English", "('*BDE*LANGUAGE', '3', 1)", 3},
        {"letters", "('*BDE*LANGUAGE', 'tres', 1)", 1},
        {"Spanish", "('*BDE*LANGUAGE', '2', 1)", 2},
        {"missing", "('*BDE*DEFAULT COMPANY', '4', 1)", 1},
        {"no rows at all", nullptr, 1},
    };
    // The cases share one database and rely on each DBSync emptying the session table. The last
    // case also shows that parameters are replaced, not merged: the company handed over by the
    // case before it must be gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rows)
            handOff(c.rows);
        quira::plugin::dbSync(host.conn);
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), c.language);
        if (!c.rows) {
            EXPECT_TRUE(DataModule_Library->Database1.params().isEmpty());
        }
    }
}

TEST_F(PluginCoreTest, DBSyncPassesFailuresToTheHost)
{
    // PQconnectdb returns a connection object even when connecting fails, and that object must
    // still be released with PQfinish. The test does so itself after DBSync has thrown.
    PGconn* broken = PQconnectdb("host=/nonexistent-folder dbname=none connect_timeout=1");
    EXPECT_THROW(quira::plugin::dbSync(broken), db::UsageError);
    PQfinish(broken);
    EXPECT_FALSE(DataModule_Library->Database1.connected());
}

// The modal window shows while the clocks are at most three hours apart, either way, and a
// second beyond that gives the warning instead.
TEST_F(PluginCoreTest, ModalWindowShownWithinThreeHoursAndRefusedBeyond)
{
    // The limit of 3 * 3600 = 10800 seconds is inclusive on both sides: 10800 and -10800 show the
    // window, 10801 and -10801 give the warning.
    struct Case {
        const char* name;
        int offsetSecs;  // local clock minus server clock
        bool shown;
    } cases[] = {
        {"exactly three hours behind", -3 * 3600, true},
        {"exactly three hours ahead", 3 * 3600, true},
        {"same time", 0, true},
        {"one second more behind", -3 * 3600 - 1, false},
        {"one second more ahead", 3 * 3600 + 1, false},
    };
    quira::plugin::dbSync(host.conn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freezeClocks(c.offsetSecs);
        const auto shown = openWindow(true);
        // Ends the frozen clocks before the next case sets its own offset. It comes before the
        // assertions because a failing ASSERT leaves the test at once.
        host.exec("rollback");
        // Exactly one request means the warning takes the window's place and does not merely
        // precede it.
        ASSERT_EQ(shown.size(), 1u);
        if (c.shown) {
            EXPECT_EQ(shown[0].kind, quira::DialogKind::ModalWindow);
            EXPECT_EQ(shown[0].caption, kWindowTitle);
        } else {
            EXPECT_EQ(shown[0].kind, quira::DialogKind::MessageBox);
            EXPECT_EQ(shown[0].icon, quira::MessageIcon::Warning);
            EXPECT_EQ(shown[0].buttons, quira::MessageButtons(quira::MessageButton::OK));
            EXPECT_EQ(shown[0].text, kClockWarning);
        }
        EXPECT_TRUE(statementWindows().empty()) << "a modal window is destroyed after it closes";
    }
}

TEST_F(PluginCoreTest, ModelessWindowsSkipTheCheckAndStay)
{
    quira::plugin::dbSync(host.conn);
    // Five hours is well past the three-hour limit, so a clock check would have raised a box. The
    // empty lists below show that neither a box nor a modal window was requested.
    freezeClocks(5 * 3600);
    EXPECT_TRUE(openWindow(false).empty());
    EXPECT_TRUE(openWindow(false).empty());
    host.exec("rollback");
    const std::vector<QWidget*> windows = statementWindows();
    // Two windows from two calls: a second modeless opening makes a new window and does not bring
    // back the first.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0], windows[1]);
    for (QWidget* w : windows) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), kWindowTitle);
        w->close();
    }
    EXPECT_EQ(statementWindows().size(), 2u) << "closing a modeless window hides it";
}

// Runs last: nothing of the library is left for later tests in this process.
TEST_F(PluginCoreTest, DBSyncLeavesEverySixGlobalsInPlace)
{
    // The globals are read afresh on every call, so the two lists can reveal a pointer that
    // changed between the two DBSync calls.
    const auto globals = [] {
        return std::vector<QObject*>{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                     F_PesquisaGlobal5Report, F_Erro, DataModule_Library};
    };
    quira::plugin::dbSync(host.conn);
    const std::vector<QObject*> first = globals();
    // A mark on each object: a new object at a freed address carries none.
    for (QObject* global : first) {
        ASSERT_NE(global, nullptr);
        global->setProperty("quira_test_mark", true);
    }
    quira::plugin::dbSync(host.conn);
    const std::vector<QObject*> second = globals();
    ASSERT_EQ(second, first) << "a second DBSync replaced a global";
    for (QObject* global : second)
        EXPECT_TRUE(global->property("quira_test_mark").toBool()) << global->metaObject()->className();
}

TEST_F(PluginCoreTest, ZZLibExitDestroysTheGlobalsAndLeavesTheHostsConnectionOpen)
{
    quira::plugin::dbSync(host.conn);
    // Earlier tests may have left hidden windows in the list, so the check below counts from here
    // and not from zero.
    const size_t before = statementWindows().size();
    quira::plugin::openStatementWindow(false);
    quira::plugin::libExit();
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    // The application's slot holds its own pointer to the data module, so it has to be cleared
    // along with the global.
    EXPECT_EQ(quira::LibraryApplication::instance()->global(quira::GlobalSlot::DataModule), nullptr);
    EXPECT_EQ(PQstatus(host.conn), CONNECTION_OK);
    EXPECT_EQ(host.value("select 1"), "1");
    EXPECT_EQ(statementWindows().size(), before + 1) << "LibExit destroys no statement window";
    // Once LibExit has run, DBSync refuses to start again in this process, so a test that needs
    // DBSync cannot follow this one.
    EXPECT_THROW(quira::plugin::dbSync(host.conn), std::logic_error);
}

}  // namespace
