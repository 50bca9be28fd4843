/*
 * Keeps the saved statements in one JSON file that several processes may share. Loading takes no
 * lock unless the contents turn out malformed; then the file is read again under the lock and, if
 * still bad, renamed to a backup. A change holds the lock across reading, editing and replacing
 * the whole file, so writers do not lose each other's entries. The exception readContents throws
 * decides the file's fate: a format error lets it be moved aside, a read error leaves it in place
 * and refuses writing. A file from a newer version is listed but not written.
 */
#include "statement/saved/saved_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace quira {
namespace {

// Problems already reported in this process, by file or by their text (a file this program
// leaves where it is is met again at every load).
QMutex reportedMutex;
// A static inside the function is built at its first use, whatever the order in which globals
// elsewhere are built. firstReport holds reportedMutex around each use.
QSet<QString>& reportedFiles()
{
    static QSet<QString> files;
    return files;
}

bool firstReport(const QString& key)
{
    QMutexLocker lock(&reportedMutex);
    if (reportedFiles().contains(key))
        return false;
    reportedFiles().insert(key);
    return true;
}

// Gives x.json.bak, then x.json.2.bak, then x.json.3.bak, so an earlier backup keeps its name.
// Call it with the write lock held, as the name is only free until another process takes it.
QString freeBackupName(const QString& path)
{
    QString candidate = path + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1.%2.bak").arg(path).arg(n);
    return candidate;
}

QString newerText(const QString& path, double version)
{
    return QStringLiteral("The saved statements file %1 was written by a newer version of this program (file "
                          "version %2; this program reads version %3): its statements are listed, but this "
                          "program neither saves nor deletes any, and leaves the file as it is.")
        .arg(path)
        .arg(version)
        .arg(kSavedFileVersion);
}

QString unreadableText(const QString& path, const char* why)
{
    return QStringLiteral("The saved statements file %1 %2; it is left as it is, and nothing is saved "
                          "until it can be read.")
        .arg(path, QString::fromUtf8(why));
}

// Holds the lock file beside `path` from construction to the end of the scope, or throws
// SavedFileRefused. readOrSetAside, loadForWriting and write rely on their caller holding it;
// taking it a second time inside them would wait on the caller's own lock.
class WriteLock {
public:
    WriteLock(const QString& path, int timeoutMs) : m_lock(path + QStringLiteral(".lock"))
    {
        // The folder must exist before the lock file can be created in it. The result is not
        // checked here because a failure shows up in tryLock.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Any negative timeout becomes -1, with which tryLock waits without limit.
        if (m_lock.tryLock(timeoutMs < 0 ? -1 : timeoutMs))
            return;
        if (m_lock.error() == QLockFile::LockFailedError)
            throw SavedFileRefused(
                QStringLiteral("Saved statements are being written by another program (%1.lock).").arg(path));
        // A folder missing or not writable, a file in the way of the folder.
        throw SavedFileRefused(QStringLiteral("The saved statements file %1 cannot be changed: its lock file "
                                              "%1.lock cannot be created in %2.")
                                   .arg(path, QFileInfo(path).absolutePath()));
    }

private:
    QLockFile m_lock;
};

// A newer version's entries this program can read; the others are left out of the list
// (and stay in the file, which this program does not write).
QList<SavedStatement> readableEntries(const QJsonValue& statements)
{
    QList<SavedStatement> list;
    // toArray gives an empty array for a value that is no array, so a newer file with another
    // layout lists nothing instead of failing.
    for (const QJsonValue& entry : statements.toArray()) {
        try {
            SavedStatement saved = savedStatementFromJson(entry.toObject());
            if (!SavedStatementStore::find(list, saved.name))
                list << std::move(saved);
        } catch (const SavedFormatError&) {
        }
    }
    return list;
}

}  // namespace

SavedStatementStore::SavedStatementStore(QString path) : m_path(std::move(path)) {}

QString SavedStatementStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quira/saved-statements.json");
}

QList<SavedStatement> SavedStatementStore::readFile(const QString& path)
{
    return readContents(path).list;
}

// A missing file is an empty store, not a problem. Keep the two exception types apart: if a
// passing read error were thrown as SavedFormatError, readOrSetAside would move a good file away.
SavedStatementStore::Contents SavedStatementStore::readContents(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SavedFileUnreadable(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    // readAll returns what it got even when reading stops halfway, so the error is checked before
    // parsing; a cut-off text would otherwise pass for malformed JSON.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SavedFileUnreadable(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw SavedFormatError(QStringLiteral("is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!doc.isObject() || !version.isDouble())
        throw SavedFormatError(QStringLiteral("has no version field"));
    const QJsonValue statements = root.value(QStringLiteral("statements"));
    // Tested before the shape of the list: a newer version may store it differently, and a format
    // error here would get its file set aside.
    if (version.toDouble() > kSavedFileVersion)
        return {readableEntries(statements), version.toDouble()};
    if (version.toDouble() != kSavedFileVersion && version.toDouble() != kSavedFileVersionWithoutComparisons)
        throw SavedFormatError(QStringLiteral("has version %1; this program reads versions %2 and %3")
                                   .arg(version.toDouble())
                                   .arg(kSavedFileVersionWithoutComparisons)
                                   .arg(kSavedFileVersion));
    if (!statements.isArray())
        throw SavedFormatError(QStringLiteral("has no list of statements"));
    Contents contents;
    for (const QJsonValue& entry : statements.toArray()) {
        if (!entry.isObject())
            throw SavedFormatError(QStringLiteral("holds an entry that is no object"));
        // One bad entry fails the whole file. Skipping it would make the next save write the list
        // without it.
        SavedStatement saved = savedStatementFromJson(entry.toObject());
        if (find(contents.list, saved.name))
            throw SavedFormatError(QStringLiteral("holds the name \"%1\" twice").arg(saved.name));
        contents.list << std::move(saved);
    }
    return contents;
}

// The pointer leads into `list` and holds only until that list changes or goes away.
const SavedStatement* SavedStatementStore::find(const QList<SavedStatement>& list, const QString& name)
{
    for (const SavedStatement& saved : list)
        if (sameSavedName(saved.name, name.trimmed()))
            return &saved;
    return nullptr;
}

QList<SavedStatement> SavedStatementStore::load(QString* problem, bool* readOnly)
{
    if (problem)
        problem->clear();
    if (readOnly)
        *readOnly = false;
    try {
        Contents contents;
        try {
            // The usual read needs no lock: write replaces the file by rename, so a reader gets
            // the old or the new contents whole.
            contents = readContents(m_path);
        } catch (const SavedFormatError&) {
            // Set aside under the lock, so a file a writer has just replaced is never moved.
            const WriteLock lock(m_path, lockTimeoutMs);
            bool stuck = false;
            contents = readOrSetAside(problem, stuck);
        }
        if (contents.newerVersion != 0) {
            if (readOnly)
                *readOnly = true;
            const QString text = newerText(m_path, contents.newerVersion);
            // The null test comes first so that a caller without `problem` does not use up the one
            // report.
            if (problem && firstReport(text))
                *problem = text;
        }
        return contents.list;
    } catch (const SavedFileUnreadable& e) {
        const QString text = unreadableText(m_path, e.what());
        if (problem && firstReport(text))
            *problem = text;
        return {};
    }
}

// Needs the WriteLock held. It reads again rather than rely on an earlier failed read, as the file
// may have been replaced before the lock was gained.
SavedStatementStore::Contents SavedStatementStore::readOrSetAside(QString* problem, bool& stuck)
{
    stuck = false;
    try {
        return readContents(m_path);
    } catch (const SavedFormatError& e) {
        const QString backup = freeBackupName(m_path);
        const bool moved = QFile::rename(m_path, backup);
        const QString why = QString::fromStdString(e.what());
        const QString text = moved ? QStringLiteral("The saved statements file %1 %2; it was kept as %3.")
                                         .arg(m_path, why, backup)
                                   : QStringLiteral("The saved statements file %1 %2 and could not be moved aside.")
                                         .arg(m_path, why);
        // A moved file is met once anyway; one that stays is reported at its first meeting.
        if (problem && (moved || firstReport(m_path)))
            *problem = text;
        // The text is kept even when it was reported before, because loadForWriting needs it for
        // its refusal.
        if (!moved) {
            stuck = true;
            m_stuckText = text;
        }
        return {};
    }
}

QList<SavedStatement> SavedStatementStore::loadForWriting(QString* problem)
{
    QString local;
    bool stuck = false;
    Contents contents;
    try {
        contents = readOrSetAside(problem ? problem : &local, stuck);
    } catch (const SavedFileUnreadable& e) {
        // Writing now would replace statements that could not be read.
        throw SavedFileRefused(unreadableText(m_path, e.what()));
    }
    // Writing now would overwrite the bad file that must stay untouched.
    if (stuck)
        throw SavedFileRefused(m_stuckText);
    // Writing now would drop what the newer version keeps and this program does not know.
    if (contents.newerVersion != 0)
        throw SavedFileRefused(newerText(m_path, contents.newerVersion));
    return contents.list;
}

void SavedStatementStore::write(const QList<SavedStatement>& list)
{
    QJsonArray statements;
    // The file takes kSavedFileVersion only if an entry compares, so a program that does not know
    // "compare" can still read the others.
    int version = kSavedFileVersionWithoutComparisons;
    for (const SavedStatement& saved : list) {
        statements.append(toJson(saved));
        if (comparesPeriods(saved))
            version = kSavedFileVersion;
    }
    const QJsonObject root{{QStringLiteral("version"), version}, {QStringLiteral("statements"), statements}};
    // A temporary file beside the old one, renamed over it on commit.
    QSaveFile file(m_path);
    // The old file is untouched until commit, so a failure to open or write leaves it as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0
        || !file.commit())
        throw SavedFileRefused(
            QStringLiteral("The saved statements file %1 cannot be written: %2").arg(m_path, file.errorString()));
}

void SavedStatementStore::save(const SavedStatement& entry, QString* problem)
{
    const WriteLock lock(m_path, lockTimeoutMs);
    QList<SavedStatement> list = loadForWriting(problem);
    bool replaced = false;
    for (SavedStatement& saved : list)
        if (sameSavedName(saved.name, entry.name)) {
            // Replaced in its place, so the list keeps its order and the new spelling of the name
            // wins.
            saved = entry;
            replaced = true;
            break;
        }
    if (!replaced)
        list << entry;
    write(list);
}

bool SavedStatementStore::remove(const QString& name, QString* problem)
{
    const WriteLock lock(m_path, lockTimeoutMs);
    QList<SavedStatement> list = loadForWriting(problem);
    const qsizetype before = list.size();
    list.removeIf([&name](const SavedStatement& saved) { return sameSavedName(saved.name, name.trimmed()); });
    if (list.size() == before)
        return false;
    write(list);
    return true;
}

}  // namespace quira
