#include "statement/saved/saved_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace quira {
namespace {

// Problems already reported in this process, by file (a bad file that cannot be moved aside
// is met again at every load).
QMutex reportedMutex;
QSet<QString>& reportedFiles()
{
    static QSet<QString> files;
    return files;
}

bool firstReport(const QString& path)
{
    QMutexLocker lock(&reportedMutex);
    if (reportedFiles().contains(path))
        return false;
    reportedFiles().insert(path);
    return true;
}

QString freeBackupName(const QString& path)
{
    QString candidate = path + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1.%2.bak").arg(path).arg(n);
    return candidate;
}

class WriteLock {
public:
    WriteLock(const QString& path, int timeoutMs) : m_lock(path + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!m_lock.tryLock(timeoutMs < 0 ? -1 : timeoutMs))
            throw std::runtime_error(
                QStringLiteral("Saved statements are being written by another program (%1.lock).").arg(path).toStdString());
    }

private:
    QLockFile m_lock;
};

}  // namespace

SavedStatementStore::SavedStatementStore(QString path) : m_path(std::move(path)) {}

QString SavedStatementStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quira/saved-statements.json");
}

QList<SavedStatement> SavedStatementStore::readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SavedFormatError(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw SavedFormatError(QStringLiteral("is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!doc.isObject() || !version.isDouble())
        throw SavedFormatError(QStringLiteral("has no version field"));
    if (version.toDouble() != kSavedFileVersion)
        throw SavedFormatError(QStringLiteral("has version %1; this program reads version %2")
                                   .arg(version.toDouble())
                                   .arg(kSavedFileVersion));
    const QJsonValue statements = root.value(QStringLiteral("statements"));
    if (!statements.isArray())
        throw SavedFormatError(QStringLiteral("has no list of statements"));
    QList<SavedStatement> list;
    for (const QJsonValue& entry : statements.toArray()) {
        if (!entry.isObject())
            throw SavedFormatError(QStringLiteral("holds an entry that is no object"));
        SavedStatement saved = savedStatementFromJson(entry.toObject());
        if (find(list, saved.name))
            throw SavedFormatError(QStringLiteral("holds the name \"%1\" twice").arg(saved.name));
        list << std::move(saved);
    }
    return list;
}

const SavedStatement* SavedStatementStore::find(const QList<SavedStatement>& list, const QString& name)
{
    for (const SavedStatement& saved : list)
        if (sameSavedName(saved.name, name.trimmed()))
            return &saved;
    return nullptr;
}

QList<SavedStatement> SavedStatementStore::load(QString* problem)
{
    if (problem)
        problem->clear();
    try {
        return readFile(m_path);
    } catch (const SavedFormatError&) {
        // Set aside under the lock, so a file a writer has just replaced is never moved.
        const WriteLock lock(m_path, lockTimeoutMs);
        bool stuck = false;
        return readOrSetAside(problem, stuck);
    }
}

QList<SavedStatement> SavedStatementStore::readOrSetAside(QString* problem, bool& stuck)
{
    stuck = false;
    try {
        return readFile(m_path);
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
    QList<SavedStatement> list = readOrSetAside(problem ? problem : &local, stuck);
    // Writing now would overwrite the bad file that must stay untouched.
    if (stuck)
        throw std::runtime_error(m_stuckText.toStdString());
    return list;
}

void SavedStatementStore::write(const QList<SavedStatement>& list)
{
    QJsonArray statements;
    for (const SavedStatement& saved : list)
        statements.append(toJson(saved));
    const QJsonObject root{{QStringLiteral("version"), kSavedFileVersion}, {QStringLiteral("statements"), statements}};
    // A temporary file beside the old one, renamed over it on commit.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0
        || !file.commit())
        throw std::runtime_error(
            QStringLiteral("The saved statements file %1 cannot be written: %2").arg(m_path, file.errorString()).toStdString());
}

void SavedStatementStore::save(const SavedStatement& entry, QString* problem)
{
    const WriteLock lock(m_path, lockTimeoutMs);
    QList<SavedStatement> list = loadForWriting(problem);
    bool replaced = false;
    for (SavedStatement& saved : list)
        if (sameSavedName(saved.name, entry.name)) {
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
