// A host that ends its process at a chosen point of the plug-in's life, the way hosts do:
// most never unload a library before they exit, and an error path calls exit() wherever it
// is. Built twice: without Qt (a plain program that only loads the plug-in) and with a
// QApplication of its own (EXIT_HOST_WITH_QT).
//
//   exit_host PLUGIN CONNINFO STEP...
//
// Steps, in order: sync (DBSync), modeless (a modeless window), modal (a modal window; the
// host calls exit(0) from inside its event loop; Qt host only), libexit, unload (dlclose),
// exit (exit(0) at once instead of returning from main). Before the process ends the host
// prints kLastLine on its standard output without flushing it: the caller checks that it
// arrives and that the exit status is 0.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#ifdef EXIT_HOST_WITH_QT
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#endif

namespace {

const char* const kLastLine = "host: last line before exit";

// Left open at exit, as hosts do (global: leak checkers see it still held).
PGconn* g_conn = nullptr;

using DBSyncFn = void (*)(void*, void*, void*);
using OpenWindowFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "exit_host: %s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

template <typename Fn>
Fn symbol(void* handle, const char* name)
{
    void* address = dlsym(handle, name);
    if (!address)
        fail(std::string("no symbol ") + name);
    return reinterpret_cast<Fn>(address);
}

void finish()
{
    std::printf("%s\n", kLastLine);  // left in the buffer: exit() must flush it
}

#ifdef EXIT_HOST_WITH_QT
// Once a modal window is shown, its event loop runs the queued call: the host leaves by
// exit() from inside it.
class ExitInsideModalLoop : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->isModal())
            QTimer::singleShot(0, [shown = QPointer<QWidget>(widget)] {
                if (!shown || !shown->isVisible())
                    fail("the modal window closed before its loop ran");
                std::fprintf(stderr, "exit_host: exit() inside the loop of %s\n",
                             shown->objectName().toUtf8().constData());
                finish();
                std::exit(0);
            });
        return false;
    }
};
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        fail("usage: exit_host PLUGIN CONNINFO STEP...");
#ifdef EXIT_HOST_WITH_QT
    QApplication app(argc, argv);
#endif
    g_conn = PQconnectdb(argv[2]);
    if (PQstatus(g_conn) != CONNECTION_OK)
        fail(PQerrorMessage(g_conn));
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!plugin)
        fail(dlerror());
    try {
        for (int i = 3; i < argc; ++i) {
            const std::string step = argv[i];
            if (step == "sync") {
                symbol<DBSyncFn>(plugin, "DBSync")(nullptr, g_conn, nullptr);
            } else if (step == "modeless") {
                symbol<OpenWindowFn>(plugin, "Ex_F_RDemonstrativoResultadoVendaFaturamento")(nullptr, 0);
            } else if (step == "modal") {
#ifdef EXIT_HOST_WITH_QT
                static ExitInsideModalLoop exitInside;
                qApp->installEventFilter(&exitInside);
                symbol<OpenWindowFn>(plugin, "Ex_F_RDemonstrativoResultadoVendaFaturamento")(nullptr, 1);
                fail("the modal window returned");
#else
                fail("a host without Qt cannot leave a modal window's loop");
#endif
            } else if (step == "libexit") {
                symbol<LibExitFn>(plugin, "LibExit")();
            } else if (step == "unload") {
                if (dlclose(plugin) != 0)
                    fail(dlerror());
                plugin = nullptr;
            } else if (step == "exit") {
                finish();
                std::exit(0);
            } else {
                fail("unknown step " + step);
            }
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }
    finish();
    return 0;
}
