/*
 * Finds out whether some installed program can open a file, and opens the file only then.
 * desktopHasApplicationFor determines the MIME type, reads association lists and desktop files
 * through one small key-file parser, and stops at the first program that can be started.
 * openWithDesktop asks it first, then hands the path to the replaceable handler or to Qt. The
 * handler is one function object shared by the whole process, while lists and folders are read
 * afresh on each call.
 */
#include "forms/report/desktop_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace quira {

namespace {

std::function<bool(const QString&)>& handler()
{
    static std::function<bool(const QString&)> h;
    return h;
}

// Groups of a desktop-entry style file: group -> key -> value.
using KeyFile = QHash<QString, QHash<QString, QString>>;

// A file that can't be opened gives an empty result, like a file without entries. Lines before the
// first [group] are dropped, and a repeated key keeps its last value. Only the first '=' splits,
// so "Exec=run --mode=a" gives the key Exec and the value "run --mode=a".
KeyFile readKeyFile(const QString& path)
{
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !group.isEmpty())
            groups[group].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return groups;
}

// "a.desktop; ;b.desktop;" gives two items: the split drops empty parts, and parts made only of
// blanks go after trimming.
QStringList listValue(const QString& value)
{
    QStringList items = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& item : items)
        item = item.trimmed();
    items.removeAll(QString());
    return items;
}

QStringList envDirs(const char* name, const QString& fallback)
{
    QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        value = fallback;
    return value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// The fallback is appended to the home folder, so it must start with a slash; a value from the
// environment is taken whole.
QString envDir(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QDir::homePath() + fallback : value;
}

// applications folders, most important first.
QStringList applicationDirs()
{
    QStringList dirs{envDir("XDG_DATA_HOME", QStringLiteral("/.local/share"))};
    dirs += envDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (QString& dir : dirs)
        dir += QStringLiteral("/applications");
    return dirs;
}

// mimeapps.list files (and the older defaults.list), most important first.
QStringList associationFiles()
{
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList dirs{envDir("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
    dirs += envDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    dirs += applicationDirs();
    QStringList files;
    for (const QString& dir : dirs) {
        // With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME" each folder yields ubuntu-mimeapps.list,
        // gnome-mimeapps.list and then mimeapps.list, so a desktop's own list comes before the
        // general one.
        for (const QString& desktop : desktops)
            files << dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    }
    for (const QString& dir : applicationDirs())
        files << dir + QStringLiteral("/defaults.list");
    return files;
}

// Installed desktop files by id ("vendor-calc.desktop" for vendor/calc.desktop); the most
// important folder wins.
QHash<QString, QString> installedDesktopFiles()
{
    QHash<QString, QString> byId;
    for (const QString& dir : applicationDirs()) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QString id = QDir(dir).relativeFilePath(file);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!byId.contains(id))
                byId.insert(id, file);
        }
    }
    return byId;
}

bool isTrue(const QString& value) { return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

// A desktop entry that can be started: an application, not hidden, with a command whose
// program (TryExec) is there.
bool canStart(const QHash<QString, QString>& entry)
{
    // An empty entry means that the desktop file could not be read or lacks its main group.
    if (entry.isEmpty() || isTrue(entry.value(QStringLiteral("Hidden"))))
        return false;
    if (entry.value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application"))
        return false;
    const QString tryExec = entry.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty()) {
        const bool found = QDir::isAbsolutePath(tryExec) ? QFileInfo(tryExec).isExecutable()
                                                         : !QStandardPaths::findExecutable(tryExec).isEmpty();
        if (!found)
            return false;
    }
    // An entry activated over D-Bus may do without a command line.
    return !entry.value(QStringLiteral("Exec")).isEmpty() || isTrue(entry.value(QStringLiteral("DBusActivatable")));
}

}  // namespace

bool desktopHasApplicationFor(const QString& path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    if (!mime.isValid())
        return false;
    QSet<QString> types{mime.name()};
    for (const QString& alias : mime.aliases())
        types.insert(alias);
    const auto forType = [&](const QHash<QString, QString>& group) {
        QStringList ids;
        for (const QString& type : types)
            ids += listValue(group.value(type));
        return ids;
    };

    QStringList candidates;
    QSet<QString> removed;
    // The order matters: files come most important first, and a file's removals are noted after
    // its own additions. A removal therefore blocks additions in less important files but not
    // those in its own file. Defaults are not filtered by removals.
    for (const QString& file : associationFiles()) {
        if (!QFileInfo::exists(file))
            continue;
        const KeyFile list = readKeyFile(file);
        candidates += forType(list.value(QStringLiteral("Default Applications")));
        for (const QString& id : forType(list.value(QStringLiteral("Added Associations"))))
            if (!removed.contains(id))
                candidates << id;
        for (const QString& id : forType(list.value(QStringLiteral("Removed Associations"))))
            removed.insert(id);
    }

    const QHash<QString, QString> installed = installedDesktopFiles();
    // Looks first at programs that name the type themselves. A removed id is skipped whichever
    // list removed it, and canStart runs only after a type matches, because TryExec may need a
    // search for the program.
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it) {
        if (removed.contains(it.key()))
            continue;
        const QHash<QString, QString> entry = readKeyFile(it.value()).value(QStringLiteral("Desktop Entry"));
        const QStringList declared = listValue(entry.value(QStringLiteral("MimeType")));
        for (const QString& type : declared)
            if (types.contains(type) && canStart(entry))
                return true;
    }
    // Association lists can name programs that are not installed; those ids have no path in the
    // map and are passed over.
    for (const QString& id : candidates) {
        const QString file = installed.value(id);
        if (!file.isEmpty() && canStart(readKeyFile(file).value(QStringLiteral("Desktop Entry"))))
            return true;
    }
    return false;
}

bool openWithDesktop(const QString& path)
{
    // The check also comes before a replaced handler, which therefore sees only files whose type
    // has a program.
    if (!desktopHasApplicationFor(path))
        return false;
    if (handler())
        return handler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::function<bool(const QString&)> setOpenWithDesktopHandler(std::function<bool(const QString&)> h)
{
    // Moving from the stored function leaves it in an unspecified state, so the next line
    // overwrites it at once.
    std::function<bool(const QString&)> previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

}  // namespace quira
