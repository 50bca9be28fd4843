#pragma once
// The saved statements of one user: a JSON file in the user's configuration folder.
//
//   {"version": 1, "statements": [{"name": ..., "period": ..., "options": ...}, ...]}
//
// Version 2 is version 1 whose entries may hold "compare" (saved_statement.h). A file is
// written as version 1 while no entry compares, so it stays a file every version-1 reader
// uses and changes; once one compares it is version 2, which a version-1 reader lists but
// does not rewrite (rewriting would drop every entry's comparison it does not know).
//
// Writers (the window) change the file under a lock file (PATH.lock): they take the lock,
// read the file again, apply their one change (add or replace an entry by name, ignoring
// case, or remove one) and write the whole file to a temporary file renamed over the old one.
// So two windows saving at once both keep their entry, and a reader never sees half a file.
//
// Nothing a user saved is lost to a file this program does not understand:
//
//   the file                                   this program
//   written by a newer version (higher         lists the entries it can read, reports it once,
//   "version")                                 refuses to save or delete; nothing is moved
//   cannot be opened or read (permissions,     reports it, lists nothing, refuses to save or
//   a folder in the way, an I/O error)         delete; nothing is moved
//   not JSON, no version, an older unknown     renames it, untouched, to PATH.bak (PATH.2.bak,
//   version, or version 1 with an entry that   ... when that exists) at the first writer-side
//   does not parse                             load that meets it and reports it once; the
//                                              user then starts with no saved statements
//
// A write that fails (a full disk) leaves the old file as it was. Read-only callers
// (statement-print) get a bad or unreadable file as an exception and leave it where it is.
//
//   quira::SavedStatementStore store(quira::SavedStatementStore::defaultPath());
//   QString problem;
//   QList<quira::SavedStatement> list = store.load(&problem);   // problem: show it once
//   store.save(quira::makeSavedStatement(name, rule, options));
#include <QList>
#include <QString>
#include <stdexcept>

#include "statement/saved/saved_statement.h"

namespace quira {

// The highest version this program reads and writes; it writes version 1 while no entry
// compares.
inline constexpr int kSavedFileVersion = 2;
inline constexpr int kSavedFileVersionWithoutComparisons = 1;

// Saving or deleting refused, with the reason (a newer version's file, one that cannot be
// read, a lock or a write that failed): the file is as it was.
class SavedFileRefused : public std::runtime_error {
public:
    explicit SavedFileRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A file that exists but cannot be opened or read: an I/O problem, not a bad file.
class SavedFileUnreadable : public std::runtime_error {
public:
    explicit SavedFileUnreadable(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class SavedStatementStore {
public:
    explicit SavedStatementStore(QString path);

    // The configuration folder's file, the same for the window inside any host and for
    // statement-print: $XDG_CONFIG_HOME/quira/saved-statements.json (~/.config/... unset).
    static QString defaultPath();
    const QString& path() const { return m_path; }

    // How long a writer waits for another writer's lock; negative: as long as it takes.
    int lockTimeoutMs = 10000;

    // The entries in file order (see the table above); none when there is no file, or it is
    // bad or unreadable. A problem is returned in `problem` (empty otherwise) once: a bad file
    // when it is moved aside, any other at its first meeting in the process. `readOnly` tells
    // whether the file is a newer version's. Throws SavedFileRefused when a bad file's lock is
    // not had in time.
    QList<SavedStatement> load(QString* problem, bool* readOnly = nullptr);

    // Adds `entry`, or replaces the one of the same name (ignoring case). Throws
    // SavedFileRefused when the file is a newer version's or cannot be read, when the lock is
    // not had in time or the file cannot be written; a bad file met on the way is moved aside
    // first and reported in `problem`.
    void save(const SavedStatement& entry, QString* problem = nullptr);
    // Removes the entry of that name (ignoring case); false when there was none. Refuses as
    // save does.
    bool remove(const QString& name, QString* problem = nullptr);

    // Reads `path` without changing anything; none when it does not exist. A newer version's
    // file gives the entries this program can read. Throws SavedFormatError naming the
    // problem for a bad file, SavedFileUnreadable for one that cannot be read.
    static QList<SavedStatement> readFile(const QString& path);

    // The entry of that name ignoring case, or nullptr.
    static const SavedStatement* find(const QList<SavedStatement>& list, const QString& name);

private:
    struct Contents {
        QList<SavedStatement> list;
        double newerVersion = 0;  // the file's version when higher than this program's
    };
    static Contents readContents(const QString& path);
    // Reads the file; a bad one is renamed aside (`stuck` when that fails). Under the lock.
    Contents readOrSetAside(QString* problem, bool& stuck);
    QList<SavedStatement> loadForWriting(QString* problem);
    void write(const QList<SavedStatement>& list);

    QString m_path;
    QString m_stuckText;
};

}  // namespace quira
