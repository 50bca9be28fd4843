/*
 * Probes whether the C library can load a locale and, when it cannot, compiles one with localedef
 * into a folder named after the user id. The environment check picks a name and hands it to
 * ensureLocale, which probes, builds if needed, extends LOCPATH and probes again. LOCPATH is
 * process-wide state, so run this before the program sets its locale and before other threads read
 * the environment.
 */
#include "test_locale.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <unistd.h>

namespace testsupport {
namespace {

bool loadable(const char* name)
{
    // newlocale makes a separate object, so the probe leaves the current locale of the process
    // alone.
    locale_t l = newlocale(LC_ALL_MASK, name, locale_t(0));
    if (!l)
        return false;
    freelocale(l);
    return true;
}

void addToLocalePath(const QString& dir)
{
    // Whole entries are compared, so repeated calls do not stack the same folder.
    QByteArray path = qgetenv("LOCPATH");
    if (path.split(':').contains(dir.toUtf8()))
        return;
    // With LOCPATH set the C library looks only there: keep the machine's folder in it.
    if (path.isEmpty())
        path = "/usr/lib/locale";
    setenv("LOCPATH", (dir.toUtf8() + ':' + path).constData(), 1);
}

}  // namespace

bool ensureLocale(const char* name)
{
    if (loadable(name))
        return true;
    const QString locale = QString::fromUtf8(name);
    const QString input = locale.section(QLatin1Char('.'), 0, 0);
    // "pt_BR.UTF-8" gives input pt_BR and charmap UTF-8; a plain "pt_BR" also gets UTF-8.
    const QString charmap = locale.contains(QLatin1Char('.')) ? locale.section(QLatin1Char('.'), 1) : QStringLiteral("UTF-8");
    const QString dir = QDir::tempPath() + QStringLiteral("/quira-locales-%1").arg(getuid());
    const QString target = dir + QLatin1Char('/') + locale;
    if (!QFileInfo::exists(target + QStringLiteral("/LC_NUMERIC"))) {
        QDir().mkpath(dir);
        // Built aside and renamed into place: test processes running side by side never see
        // half a locale.
        QTemporaryDir work(dir + QStringLiteral("/build-XXXXXX"));
        const QString built = work.path() + QLatin1Char('/') + locale;
        QProcess localedef;
        localedef.setProcessChannelMode(QProcess::MergedChannels);
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-c"), QStringLiteral("-i"), input,
                                                      QStringLiteral("-f"), charmap, built});
        localedef.waitForFinished(120000);
        // The built file decides, not the exit code: localedef can exit non-zero for mere
        // warnings.
        if (!QFileInfo::exists(built + QStringLiteral("/LC_NUMERIC"))) {
            std::fprintf(stderr, "cannot generate the locale %s: %s\n", name,
                         localedef.readAll().constData());
            return false;
        }
        QDir().rename(built, target);  // fails harmlessly when another process was first
    }
    addToLocalePath(dir);
    return loadable(name);
}

void ensureEnvironmentLocale()
{
    QByteArray name = qgetenv("LC_ALL");
    if (name.isEmpty())
        name = qgetenv("LANG");
    // The "C." prefix covers names such as C.UTF-8.
    if (name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C."))
        return;
    ensureLocale(name.constData());
}

}  // namespace testsupport
