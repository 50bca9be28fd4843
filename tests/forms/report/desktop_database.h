#pragma once
// A private desktop database: the XDG folders point into a temporary folder for the scope's
// lifetime, so a test decides which applications are registered for which types.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace testdesktop {

class DesktopDatabase {
public:
    DesktopDatabase()
    {
        // File types still come from the machine's MIME database.
        const QString mime =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
        QDir().mkpath(root.filePath(QStringLiteral("system")));
        if (!mime.isEmpty())
            QFile::link(mime, root.filePath(QStringLiteral("system/mime")));
        for (const auto& [name, sub] : kVariables) {
            saved.push_back({name, qgetenv(name)});
            const QString value = sub ? root.filePath(QString::fromLatin1(sub)) : QString();
            if (sub)
                QDir().mkpath(value);
            qputenv(name, value.toUtf8());
        }
    }
    ~DesktopDatabase()
    {
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    DesktopDatabase(const DesktopDatabase&) = delete;
    DesktopDatabase& operator=(const DesktopDatabase&) = delete;

    // Writes a file below the temporary folder ("data/applications/calc.desktop").
    void write(const QString& relative, const QByteArray& text) const
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }

    // An application in the user's applications folder; `extra` adds lines to its entry.
    void addApplication(const QString& relative, const QByteArray& mimeTypes, const QByteArray& extra = {}) const
    {
        write(QStringLiteral("home/applications/") + relative,
              "[Desktop Entry]\nType=Application\nName=App\nExec=/bin/true %f\nMimeType=" + mimeTypes + "\n" + extra);
    }

    QTemporaryDir root;

private:
    static constexpr std::pair<const char*, const char*> kVariables[] = {
        {"XDG_DATA_HOME", "home"},     {"XDG_DATA_DIRS", "system"},     {"XDG_CONFIG_HOME", "config"},
        {"XDG_CONFIG_DIRS", "etc"},    {"XDG_CURRENT_DESKTOP", nullptr},
    };
    std::vector<std::pair<const char*, QByteArray>> saved;
};

}  // namespace testdesktop
