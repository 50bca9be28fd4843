// A host's process ends at every point of the plug-in's life with its own exit status and
// everything it wrote: hosts rarely unload a library before they exit, and an error path
// calls exit() wherever it is. Each case runs a small host (exit_host/) in a process of its
// own, its standard output redirected to a file (so fully buffered until exit).
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include "scratch_database.h"

namespace {

const QString kPlugin = QStringLiteral(QUIRA_PLUGIN_PATH);
const QByteArray kLastLine = "host: last line before exit\n";

enum class Host { Plain, Qt };

struct Case {
    const char* name;
    Host host;
    QStringList steps;
    const char* saysOnStderr = nullptr;  // where the host must have been when it exited
};

struct Ended {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Ended runHost(Host host, const QString& conninfo, const QStringList& steps, const QString& outFile)
{
    QProcess p;
    p.setProgram(host == Host::Plain ? QStringLiteral(QUIRA_EXIT_HOST_PLAIN) : QStringLiteral(QUIRA_EXIT_HOST_QT));
    p.setArguments(QStringList{kPlugin, conninfo} + steps);
    p.setStandardOutputFile(outFile);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit runs in every case, with two settings:
    // - This compiler's sanitizer runtime takes a dynamic TLS block that malloc placed 16 bytes
    //   into a page for the header glibc kept there before 2.25, and its leak check then
    //   crashes scanning a made-up range ("Tracer caught signal 11"). Threads that use a
    //   dlopen'ed library's TLS have such blocks, so that interception is off.
    // - Fontconfig's configuration is released only when Qt's application object is
    //   destroyed; a process that exits with one alive reports a block of it (see the file).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto add = [&env](const QString& name, const QString& option) {
        const QString before = env.value(name);
        env.insert(name, before.isEmpty() ? option : before + QLatin1Char(':') + option);
    };
    add(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("intercept_tls_get_addr=0"));
    add(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" QUIRA_EXIT_LEAK_SUPPRESSIONS));
    p.setProcessEnvironment(env);
#endif
    p.start();
    Ended ended;
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1))
        return ended;
    ended.status = p.exitStatus();
    ended.code = p.exitCode();
    ended.err = p.readAllStandardError();
    QFile out(outFile);
    if (out.open(QIODevice::ReadOnly))
        ended.out = out.readAll();
    return ended;
}

TEST(ProcessExit, TheHostsExitStatusAndOutputSurviveEveryPointOfTheLibrarysLife)
{
    testsupport::ScratchDatabase db;
    // The statement window shows the national currency (configuration: index 1) at opening.
    db.exec("insert into quira_fin.indice (codigo_indice, cifra, descricao) values (1, 'R$', 'Real')");
    const Case cases[] = {
        {"plain host, loaded only", Host::Plain, {}},
        {"plain host, after DBSync", Host::Plain, {"sync"}},
        {"plain host, modeless window open", Host::Plain, {"sync", "modeless"}},
        {"plain host, exit() with a window open", Host::Plain, {"sync", "modeless", "exit"}},
        {"plain host, LibExit without dlclose", Host::Plain, {"sync", "modeless", "libexit"}},
        {"plain host, LibExit before DBSync", Host::Plain, {"libexit"}},
        {"plain host, after dlclose", Host::Plain, {"sync", "modeless", "libexit", "unload"}},
        {"plain host, dlclose without LibExit", Host::Plain, {"sync", "modeless", "unload"}},
        {"Qt host, loaded only", Host::Qt, {}},
        {"Qt host, after DBSync", Host::Qt, {"sync"}},
        {"Qt host, modeless window open", Host::Qt, {"sync", "modeless"}},
        {"Qt host, exit() inside the modal window's loop", Host::Qt, {"sync", "modal"},
         "exit() inside the loop of F_RDemonstrativoResultadoVendaFaturamento"},
        {"Qt host, exit() with its application alive", Host::Qt, {"sync", "modeless", "exit"}},
        {"Qt host, LibExit without dlclose", Host::Qt, {"sync", "modeless", "libexit"}},
        {"Qt host, after dlclose", Host::Qt, {"sync", "modeless", "libexit", "unload"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = runHost(c.host, db.conninfo, c.steps, dir.filePath(QString::number(index++)));
        EXPECT_EQ(ended.status, QProcess::NormalExit) << ended.err.constData();
        EXPECT_EQ(ended.code, 0) << ended.err.constData();
        EXPECT_TRUE(ended.out.endsWith(kLastLine)) << "stdout: " << ended.out.constData();
        if (c.saysOnStderr) {
            EXPECT_TRUE(ended.err.contains(c.saysOnStderr)) << ended.err.constData();
        }
    }
    EXPECT_EQ(db.value("select 1"), "1");
}

}  // namespace
