#pragma once
// A scratch database for saved statements: the run's masters and billing rows (sales of
// company 1 in January 2024, returns in March 2024), a server whose clock reads 15/02/2024
// 10:00 in every session (so "last month" is January 2024 whenever the tests run), and
// "Data_Base" connected to it. Each test gets its own configuration folder.
#include <QString>
#include <QTemporaryDir>

#include "db/database.h"

namespace savedtest {

class SavedDatabase {
public:
    SavedDatabase();
    QString conninfo() const { return m_conninfo; }

private:
    QString m_conninfo;
    db::Database m_database;
};

// The process-wide fixture database, made at first use.
SavedDatabase& database();

// Points the user's configuration folder ($XDG_CONFIG_HOME) at a new empty folder for the
// lifetime of the object.
class ConfigFolder {
public:
    ConfigFolder();
    ~ConfigFolder();
    QString path() const { return m_dir.path(); }
    // The saved statements file of the user.
    QString savedFile() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_wasSet;
};

void exec(const QString& sql);

}  // namespace savedtest
