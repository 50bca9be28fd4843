// quira-host: connects, leaves the hand-off rows for its session, loads the plug-in and
// opens the sales result statement window, as an ERP host does.
//
//   quira-host --conninfo '<libpq conninfo>' [--language N] [--company N] [--modeless]
//              [--plugin PATH] [--qt-app] [--close-after SECONDS [--screenshot FILE.png]]
//
// Without --qt-app the host has no QApplication of its own and the plug-in makes one in
// DBSync; with it the host makes one first and the plug-in reuses it. A modeless window
// keeps the host in the event loop until every window of the process is closed.
// --close-after closes the plug-in's windows after that many seconds (for a screen nobody
// watches, such as Xvfb); --screenshot saves the window shown at that moment first.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <libpq-fe.h>

#include "hand_off.h"
#include "plugin_loader.h"

namespace {

struct Options {
    QString conninfo;
    QString plugin = QStringLiteral(QUIRA_DEFAULT_PLUGIN);
    int language = 1;
    int company = 1;
    bool modeless = false;
    bool hostApplication = false;
    int closeAfterSecs = -1;
    QString screenshot;
};

[[noreturn]] void usage(const char* message)
{
    if (message)
        std::fprintf(stderr, "quira-host: %s\n", message);
    std::fprintf(stderr,
                 "usage: quira-host --conninfo '<libpq conninfo>' [--language N] [--company N]\n"
                 "                  [--modeless] [--plugin PATH] [--qt-app]\n"
                 "                  [--close-after SECONDS [--screenshot FILE.png]]\n");
    std::exit(2);
}

int toInt(const char* text, const char* option)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || end == text)
        usage((std::string(option) + " needs a whole number").c_str());
    return int(value);
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage((arg + " needs a value").c_str());
            return argv[++i];
        };
        if (arg == "--conninfo")
            options.conninfo = QString::fromLocal8Bit(value());
        else if (arg == "--language")
            options.language = toInt(value(), "--language");
        else if (arg == "--company")
            options.company = toInt(value(), "--company");
        else if (arg == "--plugin")
            options.plugin = QString::fromLocal8Bit(value());
        else if (arg == "--modeless")
            options.modeless = true;
        else if (arg == "--close-after")
            options.closeAfterSecs = toInt(value(), "--close-after");
        else if (arg == "--screenshot")
            options.screenshot = QString::fromLocal8Bit(value());
        else if (arg == "--qt-app")
            options.hostApplication = true;
        else if (arg == "--help" || arg == "-h")
            usage(nullptr);
        else
            usage(("unknown option " + arg).c_str());
    }
    if (options.conninfo.isEmpty())
        usage("--conninfo is required");
    return options;
}

bool anyWindowVisible()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->isVisible())
            return true;
    return false;
}

// From `secs` on, closes every visible window (the modal one first), saving the first
// one's picture when asked.
void closeWindowsAfter(int secs, const QString& screenshot)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(100);
    auto shot = std::make_shared<bool>(screenshot.isEmpty());
    QObject::connect(timer, &QTimer::timeout, [shot, screenshot] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isWindow() && w->isVisible())
                    window = w;
        if (!window)
            return;
        if (!*shot) {
            *shot = true;
            std::fprintf(stderr, "quira-host: %s \"%s\" -> %s\n", window->grab().save(screenshot) ? "saved" : "could not save",
                         window->windowTitle().toUtf8().constData(), screenshot.toLocal8Bit().constData());
        }
        std::fprintf(stderr, "quira-host: closing \"%s\"\n", window->windowTitle().toUtf8().constData());
        window->close();
    });
    QTimer::singleShot(secs * 1000, timer, [timer] { timer->start(); });
}

void runWhileWindowsOpen()
{
    if (!QCoreApplication::instance())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
        if (!anyWindowVisible())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    std::unique_ptr<QApplication> hostApp;
    if (options.hostApplication)
        hostApp = std::make_unique<QApplication>(argc, argv);

    PGconn* conn = PQconnectdb(options.conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "quira-host: cannot connect: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    int status = 0;
    // The plug-in stays loaded until its exception is handled: the exception object's code
    // lives in the library.
    std::unique_ptr<host::Plugin> plugin;
    try {
        // An ERP session works for one company: the plug-in reads it from the session.
        const QByteArray company = QByteArray::number(options.company);
        const char* companyValues[] = {company.constData()};
        PGresult* set = PQexecParams(conn, "SELECT pkg_quira.set_empresa($1::numeric)", 1, nullptr, companyValues,
                                     nullptr, nullptr, 0);
        const bool companySet = PQresultStatus(set) == PGRES_TUPLES_OK;
        PQclear(set);
        if (!companySet)
            throw std::runtime_error(std::string("cannot set the company: ") + PQerrorMessage(conn));
        host::writeHandOff(conn, host::connectionParameters(conn, options.language, options.company));
        plugin = std::make_unique<host::Plugin>(options.plugin);
        plugin->DBSync(conn);
        if (options.closeAfterSecs >= 0)
            closeWindowsAfter(options.closeAfterSecs, options.screenshot);
        plugin->openStatementWindow(!options.modeless);
        if (options.modeless)
            runWhileWindowsOpen();
        plugin->LibExit();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quira-host: %s\n", failure.what());
        status = 1;
    }
    try {
        if (plugin)
            plugin->unload();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quira-host: %s\n", failure.what());
        status = 1;
    }
    PQfinish(conn);
    hostApp.reset();
    return status;
}
