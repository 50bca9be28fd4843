#pragma once
// The saved statements of one user: a JSON file in the user's configuration folder.
//
//   {"version": 1, "statements": [{"name": ..., "period": ..., "options": ...}, ...]}
//
// Writers (the window) change the file under a lock file (PATH.lock): they take the lock,
// read the file again, apply their one change (add or replace an entry by name, ignoring
// case, or remove one) and write the whole file to a temporary file renamed over the old one.
// So two windows saving at once both keep their entry, and a reader never sees half a file.
//
// A file that cannot be read (not JSON, another version, an entry that does not parse,
// unreadable) is renamed, untouched, to PATH.bak (PATH.2.bak, ... when that exists) by the
// first writer-side load that meets it, which reports it once; the user then starts with no
// saved statements. Read-only callers (statement-print) get the problem as an exception and
// leave the file where it is.
//
//   quira::SavedStatementStore store(quira::SavedStatementStore::defaultPath());
//   QString problem;
//   QList<quira::SavedStatement> list = store.load(&problem);   // problem: show it once
//   store.save(quira::makeSavedStatement(name, rule, options));
#include <QList>
#include <QString>

#include "statement/saved/saved_statement.h"

namespace quira {

inline constexpr int kSavedFileVersion = 1;

class SavedStatementStore {
public:
    explicit SavedStatementStore(QString path);

    // The configuration folder's file, the same for the window inside any host and for
    // statement-print: $XDG_CONFIG_HOME/quira/saved-statements.json (~/.config/... unset).
    static QString defaultPath();
    const QString& path() const { return m_path; }

    // How long a writer waits for another writer's lock; negative: as long as it takes.
    int lockTimeoutMs = 10000;

    // The entries in file order; none when there is no file or it is bad. A bad file is
    // moved aside and its problem returned in `problem` (empty otherwise) once: a file that
    // cannot be moved is reported at its first meeting in the process only. Throws
    // std::runtime_error when the lock is not had in time.
    QList<SavedStatement> load(QString* problem);

    // Adds `entry`, or replaces the one of the same name (ignoring case). Throws
    // std::runtime_error when the lock is not had in time or the file cannot be written; a
    // bad file met on the way is moved aside first and reported in `problem`.
    void save(const SavedStatement& entry, QString* problem = nullptr);
    // Removes the entry of that name (ignoring case); false when there was none.
    bool remove(const QString& name, QString* problem = nullptr);

    // Reads `path` without changing anything; none when it does not exist. Throws
    // SavedFormatError naming the problem for a bad file.
    static QList<SavedStatement> readFile(const QString& path);

    // The entry of that name ignoring case, or nullptr.
    static const SavedStatement* find(const QList<SavedStatement>& list, const QString& name);

private:
    // Reads the file; a bad one is renamed aside (`stuck` when that fails). Under the lock.
    QList<SavedStatement> readOrSetAside(QString* problem, bool& stuck);
    QList<SavedStatement> loadForWriting(QString* problem);
    void write(const QList<SavedStatement>& list);

    QString m_path;
    QString m_stuckText;
};

}  // namespace quira
