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
#include <QCommandLineOption>
#include <QCommandLineParser>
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
    QString plugin;
    int language = 1;
    int company = 1;
    bool modeless = false;
    bool hostApplication = false;
    int closeAfterSecs = -1;
    QString screenshot;
};

// The host has no QCoreApplication while it parses (the plug-in may make the application),
// so it reports like QCommandLineParser::process(): the error on stderr and status 1, the
// help on stdout and status 0.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "quira-host: %s\n", message.toLocal8Bit().constData());
    std::exit(1);
}

int wholeNumber(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok)
        fail(QStringLiteral("--%1 needs a whole number").arg(option.names().constFirst()));
    return value;
}

Options parse(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads the plug-in and opens the statement window, as an ERP host does."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption conninfoOption(QStringLiteral("conninfo"), QStringLiteral("libpq conninfo (required)"),
                                            QStringLiteral("conninfo"));
    const QCommandLineOption languageOption(QStringLiteral("language"), QStringLiteral("hand-off language (1, 2, 3)"),
                                            QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QStringLiteral("hand-off company"),
                                           QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption modelessOption(QStringLiteral("modeless"), QStringLiteral("open the window modeless"));
    const QCommandLineOption pluginOption(QStringLiteral("plugin"), QStringLiteral("the plug-in to load"),
                                          QStringLiteral("path"), QStringLiteral(QUIRA_DEFAULT_PLUGIN));
    const QCommandLineOption qtAppOption(QStringLiteral("qt-app"),
                                         QStringLiteral("make the host's own QApplication before loading"));
    const QCommandLineOption closeAfterOption(QStringLiteral("close-after"),
                                              QStringLiteral("close the plug-in's windows after this many seconds"),
                                              QStringLiteral("seconds"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("with --close-after: save the window shown then"),
                                              QStringLiteral("file.png"));
    parser.addOptions({helpOption, conninfoOption, languageOption, companyOption, modelessOption, pluginOption,
                       qtAppOption, closeAfterOption, screenshotOption});
    if (!parser.parse(arguments))
        fail(parser.errorText());
    if (parser.isSet(helpOption)) {
        // Without an application object the parser does not know the program's name.
        QString help = parser.helpText();
        help.replace(QLatin1String("<executable_name>"), QLatin1String("quira-host"));
        std::fputs(help.toLocal8Bit().constData(), stdout);
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));

    Options options;
    options.conninfo = parser.value(conninfoOption);
    if (options.conninfo.isEmpty())
        fail(QStringLiteral("--conninfo is required"));
    options.plugin = parser.value(pluginOption);
    options.language = wholeNumber(parser, languageOption);
    options.company = wholeNumber(parser, companyOption);
    options.modeless = parser.isSet(modelessOption);
    options.hostApplication = parser.isSet(qtAppOption);
    if (parser.isSet(closeAfterOption))
        options.closeAfterSecs = wholeNumber(parser, closeAfterOption);
    options.screenshot = parser.value(screenshotOption);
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
