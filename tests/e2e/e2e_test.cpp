// The plug-in through dlopen, as a host uses it: load, DBSync, statement windows, LibExit,
// unload. This process is the host and has no QApplication unless a test makes one.
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hand_off.h"
#include "frozen_clocks.h"
#include "scratch_database.h"
#include "plugin_loader.h"
#include "test_locale.h"

namespace {

// Loads the plug-in, calls its exports against a scratch database and checks what they leave in
// the host: the connection, the application object, the windows and the C locale. DBSync has to
// come before a window can open, and LibExit ends the use of that loaded copy. A modal call
// returns only once its window is closed, so a timer started beforehand answers it from inside the
// event loop and records what appeared. Plug-in windows are found through Qt's own top-level list,
// by object name.
const QString kPlugin = QStringLiteral(QUIRA_PLUGIN_PATH);
const QString kWindowName = QStringLiteral("F_RDemonstrativoResultadoVendaFaturamento");
const QString kWindowTitle = QStringLiteral("Demonstrativo de Resultado de Vendas");
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

struct Shown {
    QString caption;
    QString text;  // message boxes
    bool messageBox = false;
};

// Answers whatever modal window the plug-in shows while a call runs: records it, then
// accepts a message box or rejects a window. Needs the QApplication of the process.
class ModalAnswerer {
public:
    ModalAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The timer can fire again before an answered window has gone, so the same window is
            // skipped and gives one record only.
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            Shown s;
            s.caption = modal->windowTitle();
            // A QMessageBox is also a QDialog, so it has to be tested first; otherwise a warning
            // would be rejected and recorded without its text.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                s.messageBox = true;
                s.text = box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            shown.push_back(s);
        });
        m_timer.start();
    }
    std::vector<Shown> shown;

private:
    QTimer m_timer;
    // Becomes null when the window is destroyed, so a later window allocated at the same address
    // still counts as new.
    QPointer<QWidget> m_last;
};

std::vector<QWidget*> statementWindows()
{
    std::vector<QWidget*> windows;
    // Tests also run with no application object, for which the result is an empty list.
    if (qApp)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == kWindowName)
                windows.push_back(w);
    return windows;
}

class EndToEndTest : public ::testing::Test {
protected:
    // The statement window shows the national currency (configuration: index 1) at opening.
    void SetUp() override { host.exec("insert into quira_fin.indice (codigo_indice, cifra, descricao) values (1, 'R$', 'Real')"); }
    // The environment belongs to the process, so a value left here would reach the tests that
    // follow.
    void TearDown() override { unsetenv("QUIRA_LOCAL_CLOCK"); }

    void handOff(const std::vector<host::Parameter>& parameters) const { host::writeHandOff(host.conn, parameters); }

    // Fixes both clocks offsetSecs apart from one reading (until the test rolls back).
    void freezeClocks(int offsetSecs) const { testsupport::freezeClocks(host, offsetSecs); }

    // Opens the modal window and returns what was shown, in order. The answerer must exist before
    // the call, which blocks, and its timer needs an application object, so DBSync has to have
    // run. The records are copied out because the answerer dies on return.
    std::vector<Shown> openModal(host::Plugin& plugin) const
    {
        ModalAnswerer answerer;
        plugin.openStatementWindow(true);
        return answerer.shown;
    }

    testsupport::ScratchDatabase host;
};

// Runs the whole life cycle twice, so that anything the first load leaves behind, such as an
// application object or a mapped library, makes the second round fail.
TEST_F(EndToEndTest, LoadUseExitUnloadTwiceInOneProcess)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        handOff({{"LANGUAGE", "1"}, {"DEFAULT COMPANY", "1"}});
        {
            host::Plugin plugin(kPlugin);
            EXPECT_TRUE(host::Plugin::isMapped(kPlugin));
            plugin.DBSync(host.conn);
            ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr)
                << "DBSync makes the application object the host lacks";
            // DBSync consumes the hand-off: the rows written before loading are gone once it
            // returns.
            EXPECT_EQ(host.value("select count(*) from quira.quira_session"), "0");
            plugin.openStatementWindow(false);
            EXPECT_EQ(statementWindows().size(), 1u);
            plugin.LibExit();
            // The host's connection outlives LibExit, a modeless window still open.
            EXPECT_EQ(PQstatus(host.conn), CONNECTION_OK);
            // PQstatus only reports what libpq remembers locally; a query shows that the server
            // still answers on this connection.
            EXPECT_EQ(host.value("select 1"), "1");
            EXPECT_EQ(statementWindows().size(), 1u);
            plugin.unload();
        }
        EXPECT_FALSE(host::Plugin::isMapped(kPlugin)) << "the library really unloads";
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the library deletes the application it made";
        EXPECT_EQ(host.value("select 2"), "2");
    }
}

// The limit is inclusive: 0.125 day is 3 * 3600 = 10800 seconds, so an offset of 10800 either way
// opens the window and 10801 gives the warning. A negative offset puts the local clock behind the
// server.
TEST_F(EndToEndTest, ClockCheckOfTheModalWindow)
{
    host::Plugin plugin(kPlugin);
    plugin.DBSync(host.conn);
    struct Case {
        const char* name;
        int localOffsetSecs;
        bool windowShown;
    } cases[] = {
        {"local exactly 0.125 day behind", -3 * 3600, true},
        {"local exactly 0.125 day ahead", 3 * 3600, true},
        {"server ahead by 0.125 day plus one second", -3 * 3600 - 1, false},
        {"server behind by 0.125 day plus one second", 3 * 3600 + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freezeClocks(c.localOffsetSecs);
        const std::vector<Shown> shown = openModal(plugin);
        host.exec("rollback");
        // Exactly one record means the warning replaces the window and does not precede it. ASSERT
        // stops the test here because the lines below index the first element.
        ASSERT_EQ(shown.size(), 1u);
        if (c.windowShown) {
            EXPECT_FALSE(shown[0].messageBox);
            EXPECT_EQ(shown[0].caption, kWindowTitle);
        } else {
            EXPECT_TRUE(shown[0].messageBox);
            EXPECT_EQ(shown[0].text, kClockWarning);
        }
        EXPECT_TRUE(statementWindows().empty()) << "the modal window is destroyed in both cases";
    }
    plugin.LibExit();
    plugin.unload();
}

TEST_F(EndToEndTest, ModelessWindowsSkipTheClockAndStayUntilUnload)
{
    host::Plugin plugin(kPlugin);
    plugin.DBSync(host.conn);
    // Five hours is 18000 seconds, beyond the 10800 allowed, so a modal window would give the
    // warning under these clocks.
    freezeClocks(5 * 3600);
    std::vector<Shown> shown;
    {
        // Should a modal warning appear after all, the answerer closes and records it, so the test
        // fails on the list below instead of waiting for a user.
        ModalAnswerer answerer;
        plugin.openStatementWindow(false);
        plugin.openStatementWindow(false);
        QCoreApplication::processEvents();
        shown = answerer.shown;
    }
    host.exec("rollback");
    EXPECT_TRUE(shown.empty()) << "no warning for modeless windows";
    const std::vector<QWidget*> windows = statementWindows();
    ASSERT_EQ(windows.size(), 2u);
    for (QWidget* w : windows) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), kWindowTitle);
    }
    windows[0]->close();
    EXPECT_EQ(statementWindows().size(), 2u) << "closing hides a modeless window";
    plugin.LibExit();
    plugin.unload();
}

// Repeats DBSync on one loaded plug-in. Spanish comes first on purpose of the check: the later
// cases expect "Warning", which shows that an unusable or missing language falls back to the
// default and does not keep the previous one.
TEST_F(EndToEndTest, TheHandOffLanguageReachesTheWindows)
{
    // The clock warning's caption follows the active language: Spanish is the one that
    // differs from the Portuguese default.
    struct Case {
        const char* name;
        std::vector<host::Parameter> rows;
        const char* caption;
    } cases[] = {
        {"Spanish", {{"LANGUAGE", "2"}}, "Advertencia"},
        {"letters", {{"LANGUAGE", "dois"}}, "Warning"},
        {"missing", {{"DEFAULT COMPANY", "3"}}, "Warning"},
        {"no rows", {}, "Warning"},
    };
    host::Plugin plugin(kPlugin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handOff(c.rows);
        plugin.DBSync(host.conn);
        // The rows are consumed even when the language in them cannot be used.
        EXPECT_EQ(host.value("select count(*) from quira.quira_session"), "0");
        // Four hours is past the three-hour limit, so each case gets the warning box whose caption
        // is compared.
        freezeClocks(4 * 3600);
        const std::vector<Shown> shown = openModal(plugin);
        host.exec("rollback");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, QString::fromUtf8(c.caption));
    }
    plugin.LibExit();
    plugin.unload();
}

TEST_F(EndToEndTest, AHostsApplicationIsReusedAndKept)
{
    // QApplication keeps references to argc and argv, so these locals are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    auto app = std::make_unique<QApplication>(argc, argv);
    {
        host::Plugin plugin(kPlugin);
        plugin.DBSync(host.conn);
        EXPECT_EQ(QCoreApplication::instance(), app.get());
        plugin.openStatementWindow(false);
        EXPECT_EQ(statementWindows().size(), 1u);
        plugin.LibExit();
        plugin.unload();
    }
    EXPECT_EQ(QCoreApplication::instance(), app.get()) << "the host's application is never deleted";
    EXPECT_TRUE(statementWindows().empty()) << "the library's windows go when it unloads";
    // Destroyed before the test ends because other tests expect to start with no application
    // object in the process.
    app.reset();
}

TEST_F(EndToEndTest, FailuresLeaveTheExportsAsExceptions)
{
    host::Plugin plugin(kPlugin);
    // A failed PQconnectdb still returns a handle, so this exercises a connection that is not null
    // but unusable. A host starting with a slash names a Unix socket folder, so no network is
    // involved.
    PGconn* broken = PQconnectdb("host=/nonexistent-folder dbname=none connect_timeout=1");
    // Stays empty if nothing is thrown, and the search for "not connected" then fails the test.
    std::string message;
    try {
        plugin.DBSync(broken);
    } catch (const std::exception& e) {
        message = e.what();  // before unloading: the exception's code lives in the library
    }
    // libpq requires PQfinish even for a connection that never opened.
    PQfinish(broken);
    EXPECT_NE(message.find("not connected"), std::string::npos) << message;
    plugin.LibExit();
    plugin.unload();
}

// Whatever order a host calls the exports in, each returns or throws a clear exception; none
// aborts the process.
TEST_F(EndToEndTest, CallsInAnOrderTheHostShouldNotUse)
{
    enum Call { Sync, SyncNull, Window, ModalWindow, Exit };
    struct Step {
        Call call;
        const char* error;  // part of the exception's text; nullptr: returns normally
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"window before DBSync",
         {{Window, "DBSync"}, {ModalWindow, "DBSync"}, {Sync, nullptr}, {Window, nullptr}, {Exit, nullptr}}},
        {"DBSync twice", {{Sync, nullptr}, {Sync, nullptr}, {Window, nullptr}, {Exit, nullptr}}},
        {"LibExit twice", {{Sync, nullptr}, {Exit, nullptr}, {Exit, nullptr}}},
        {"LibExit first", {{Exit, nullptr}, {Window, "LibExit"}, {Sync, "LibExit"}}},
        {"window after LibExit", {{Sync, nullptr}, {Window, nullptr}, {Exit, nullptr}, {Window, "LibExit"}}},
        {"DBSync after LibExit", {{Sync, nullptr}, {Exit, nullptr}, {Sync, "LibExit"}}},
        {"a null handle", {{SyncNull, "no connection handle"}, {Window, "DBSync"}, {Sync, nullptr}, {Window, nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Loaded afresh for each case: after LibExit a loaded copy refuses DBSync and windows,
            // so sharing one would spoil the cases that follow.
            host::Plugin plugin(kPlugin);
            int index = 0;
            for (const Step& step : c.steps) {
                SCOPED_TRACE(index++);
                std::string error;
                bool threw = false;
                try {
                    switch (step.call) {
                    case Sync: plugin.DBSync(host.conn); break;
                    case SyncNull: plugin.DBSync(nullptr); break;
                    case Window: plugin.openStatementWindow(false); break;
                    // The only case using this step does so before DBSync, where it must throw, so
                    // no answerer is needed. After a successful DBSync it would block.
                    case ModalWindow: plugin.openStatementWindow(true); break;
                    case Exit: plugin.LibExit(); break;
                    }
                } catch (const std::exception& e) {
                    threw = true;
                    error = e.what();  // before unloading: the exception's code lives in the library
                }
                // Catches both a missing exception and an unexpected one, whose text is then
                // printed.
                EXPECT_EQ(threw, step.error != nullptr) << error;
                if (step.error) {
                    EXPECT_NE(error.find(step.error), std::string::npos) << error;
                }
            }
            // The null-handle case arrives here without LibExit and with a window open, so
            // unloading alone has to clean up.
            plugin.unload();
        }
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
        EXPECT_EQ(host.value("select 1"), "1");
    }
}

// The host's C locale (what printf and strtod use), as the plug-in must leave it.
std::string cLocale()
{
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    // With a null locale setlocale only queries. Its result may be overwritten by a later call, so
    // it is copied into a string. The printed number shows the separator really in effect: "C
    // prints 1.5", but 1,5 under pt_BR.
    return std::string(setlocale(LC_ALL, nullptr)) + " prints " + printed;
}

// An environment that asks for decimal commas: loading, DBSync, a window, LibExit and
// unloading leave the host's C locale as the host set it.
TEST_F(EndToEndTest, TheHostsCLocaleStaysAsItWas)
{
    ASSERT_TRUE(testsupport::ensureLocale("pt_BR.UTF-8"));
    const QByteArray savedLcAll = qgetenv("LC_ALL");
    // Qt's application object adopts the environment's locale when created on Unix, so this makes
    // any such change visible as a decimal comma.
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    struct Case {
        const char* name;
        void (*hostSets)();
    } cases[] = {
        {"a host that never chose one", [] { setlocale(LC_ALL, "C"); }},
        {"a host with its own mix", [] {
             // Starts from C so that only the character type differs and numbers keep their point,
             // whatever locale was active before.
             setlocale(LC_ALL, "C");
             setlocale(LC_CTYPE, "pt_BR.UTF-8");
         }},
        {"a host in pt_BR itself", [] { setlocale(LC_ALL, "pt_BR.UTF-8"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hostSets();
        const std::string before = cLocale();
        {
            host::Plugin plugin(kPlugin);
            EXPECT_EQ(cLocale(), before) << "after loading";
            plugin.DBSync(host.conn);
            EXPECT_EQ(cLocale(), before) << "after DBSync";
            plugin.openStatementWindow(false);
            QCoreApplication::processEvents();
            EXPECT_EQ(cLocale(), before) << "after the window";
            plugin.LibExit();
            EXPECT_EQ(cLocale(), before) << "after LibExit";
            plugin.unload();
        }
        EXPECT_EQ(cLocale(), before) << "after unloading";
    }
    setlocale(LC_ALL, "C");
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so both states are restored exactly.
    if (savedLcAll.isNull())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", savedLcAll.constData(), 1);
}

}  // namespace
