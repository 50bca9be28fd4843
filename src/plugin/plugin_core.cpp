#include "plugin/plugin_core.h"

#include <QApplication>
#include <memory>
#include <stdexcept>

#include "core/clock.h"
#include "core/guard.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/session_params.h"
#include "forms/base/dialogs.h"
#include "forms/error/error_window.h"
#include "plugin/application.h"
#include "plugin/globals.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "statement/window/statement_window.h"

namespace quira::plugin {
namespace {

std::unique_ptr<LibraryApplication>& application()
{
    static std::unique_ptr<LibraryApplication> app;
    return app;
}

// The six globals in their order (pointers in plugin/globals.h).
void hookGlobals(LibraryApplication& app)
{
    app.setGlobalHook(GlobalSlot::PesquisaGlobal,
                      {"F_PesquisaGlobal", true, [] { return F_PesquisaGlobal = new TF_PesquisaGlobal; },
                       [] { F_PesquisaGlobal = nullptr; }});
    app.setGlobalHook(GlobalSlot::PesquisaGlobal2,
                      {"F_PesquisaGlobal2", true, [] { return F_PesquisaGlobal2 = new TF_PesquisaGlobal2; },
                       [] { F_PesquisaGlobal2 = nullptr; }});
    app.setGlobalHook(GlobalSlot::PesquisaGlobal5,
                      {"F_PesquisaGlobal5", true, [] { return F_PesquisaGlobal5 = new TF_PesquisaGlobal5; },
                       [] { F_PesquisaGlobal5 = nullptr; }});
    app.setGlobalHook(GlobalSlot::PesquisaGlobal5Report,
                      {"F_PesquisaGlobal5Report", true,
                       [] { return F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report; },
                       [] { F_PesquisaGlobal5Report = nullptr; }});
    app.setGlobalHook(GlobalSlot::Erro,
                      {"F_Erro", true, [] { return F_Erro = new TF_Erro; }, [] { F_Erro = nullptr; }});
    app.setGlobalHook(GlobalSlot::DataModule,
                      {"DataModule_Library", false,
                       [] { return DataModule_Library = new TDataModule_Library; },
                       [] { DataModule_Library = nullptr; }});
}

// The application's handler of failures: the error window's Translate once the error window
// exists, the plain error box until then.
void installExceptionHandler()
{
    setExceptionHandler([](std::exception_ptr failure) {
        if (F_Erro)
            F_Erro->Translate(nullptr, failure);
        else
            showPlainError(QString::fromUtf8(exceptionText(failure)));
    });
}

LibraryApplication& requireApplication()
{
    if (!application())
        throw std::logic_error("The library is not loaded (or its start-up failed).");
    return *application();
}

TDataModule_Library& requireDataModule()
{
    if (!DataModule_Library)
        throw std::logic_error("LibExit has released the library: unload it (dlclose) and load it again to use it.");
    return *DataModule_Library;
}

// Set by a DBSync that went through, cleared by LibExit: the window export needs both the
// application object and the host's connection that only DBSync provides.
bool& synced()
{
    static bool done = false;
    return done;
}

void startUp()
{
    application() = std::make_unique<LibraryApplication>();
    setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    hookGlobals(*application());
    // Nothing may escape into the host's dlopen(); a failure waits for the plain error box.
    try {
        application()->createGlobals();
    } catch (...) {
        handleException(std::current_exception());
    }
}

// Set by the loader when dlclose() unloads the library, before the static objects go.
// dlclose runs this library's ELF destructors first and its static destructors after them;
// at process exit the static destructors run first (with every other atexit handler) and
// the ELF destructors only afterwards. So a static destructor that finds this still false
// runs because the process is exiting.
bool g_unloading = false;
// What the process takes back at exit (kept reachable for leak checkers).
LibraryApplication* g_leftToTheProcess = nullptr;
__attribute__((destructor)) void markUnloading() { g_unloading = true; }

void shutDown()
{
    if (!g_unloading) {
        // The process is exiting, the host never unloaded us. Qt's global objects made
        // after the library loaded (fonts, styles, the platform plug-in) are already gone:
        // deleting a widget or the QApplication now would crash the host's exit and lose
        // its unflushed output. The process takes everything back.
        g_leftToTheProcess = application().release();
        return;
    }
    application().reset();
}

// The start-up block: runs when the library is loaded and tears down at unload. Its place
// among the other objects' static initialisers is the linker's choice, so what it reaches
// keeps its state in function-local statics (made on first use, gone after this block).
struct StartUpBlock {
    StartUpBlock() { startUp(); }
    ~StartUpBlock() { shutDown(); }
    StartUpBlock(const StartUpBlock&) = delete;
    StartUpBlock& operator=(const StartUpBlock&) = delete;
};
StartUpBlock g_startUpBlock;

}  // namespace

void dbSync(PGconn* hostConnection)
{
    LibraryApplication& app = requireApplication();
    synced() = false;
    TDataModule_Library& dataModule = requireDataModule();
    app.ensureQApplication();
    app.createGlobals();
    installExceptionHandler();

    db::Database& database = dataModule.Database1;
    database.close();
    database.adoptHandle(hostConnection);
    const QString handOff = LeParametrosSessao();
    // The parameter list can only be replaced while no handle is held.
    PGconn* handle = database.releaseHandle();
    database.setParamsText(handOff);
    database.adoptHandle(handle);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(languageParameter(database));
    synced() = true;
}

void openStatementWindow(bool modal)
{
    LibraryApplication& app = requireApplication();
    requireDataModule();
    // Without DBSync there may be no QApplication yet: a widget would abort the host.
    if (!synced())
        throw std::logic_error("DBSync must run (and succeed) before the statement window can open.");
    auto* window = new TF_RDemonstrativoResultadoVendaFaturamento;
    window->setSearchDialogs(F_PesquisaGlobal5, F_PesquisaGlobal5Report);
    app.adoptWindow(window);
    QDateTime server;
    try {
        server = DataHoraServidor();
    } catch (...) {
        delete window;
        throw;
    }
    const QDateTime local = localNow();
    if (!modal) {
        window->show();
        return;
    }
    std::unique_ptr<TF_RDemonstrativoResultadoVendaFaturamento> owned(window);
    if (!clocksAgree(server, local)) {
        messageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                   MessageIcon::Warning, MessageButton::OK);
        return;
    }
    execModal(window);
}

void libExit()
{
    synced() = false;
    if (application())
        application()->destroyGlobals();
}

}  // namespace quira::plugin
