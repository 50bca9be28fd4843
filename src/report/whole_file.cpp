#include "report/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace report {
namespace {

const QLatin1String kSuffix(".part");

QString prefixOf(const QFileInfo& target) { return QStringLiteral(".") + target.fileName() + QStringLiteral("."); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A new temporary beside the target, open and locked: the lock tells a later writer's
// clean-up that it is alive.
struct Temporary {
    QString name;
    int fd = -1;
};

Temporary createTemporary(const QFileInfo& target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < 6; ++i)
            random += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QString name = target.absolutePath() + QLatin1Char('/') + prefixOf(target) + random + kSuffix;
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw std::runtime_error("cannot write in the folder of " + target.filePath().toStdString() + ": " +
                                     std::strerror(errno));
        }
        // Another writer's clean-up may have taken the name between open and lock: then the
        // name is gone or someone else's, and this attempt starts again.
        struct stat opened {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(encoded.constData(), &named) == 0 && sameFile(opened, named))
            return {name, fd};
        ::close(fd);
    }
    throw std::runtime_error("cannot make a temporary file beside " + target.filePath().toStdString());
}

void discard(const Temporary& temporary)
{
    ::unlink(QFile::encodeName(temporary.name).constData());
    ::close(temporary.fd);
}

// Why a write into the open temporary failed, where the system can tell.
std::string reasonFor(int fd)
{
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) == 0 && fs.f_bavail == 0)
        return "the disk is full";
    struct rlimit limit {};
    struct stat st {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && ::fstat(fd, &st) == 0 &&
        rlim_t(st.st_size) >= limit.rlim_cur)
        return "the file size limit was reached";
    return {};
}

[[noreturn]] void fail(const Temporary& temporary, const QString& path, QString message)
{
    const std::string reason = reasonFor(temporary.fd);
    discard(temporary);
    // The writer names the file it was given: the user knows the target.
    message.replace(temporary.name, path);
    if (message.isEmpty())
        message = QStringLiteral("cannot write ") + path;
    if (!reason.empty())
        message += QStringLiteral(": ") + QString::fromStdString(reason);
    throw std::runtime_error(message.toStdString());
}

mode_t modeFor(const QByteArray& target)
{
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int removeStaleTemporaries(const QString& path)
{
    const QFileInfo target(path);
    const QDir folder(target.absolutePath());
    const QString prefix = prefixOf(target);
    const QRegularExpression ours(QStringLiteral("^") + QRegularExpression::escape(prefix) +
                                  QStringLiteral("[a-z0-9]{6}") + QRegularExpression::escape(kSuffix) +
                                  QStringLiteral("$"));
    int removed = 0;
    const QStringList names =
        folder.entryList({prefix + QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray encoded = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Locked: its writer is alive. Unlocked: its writer died with the lock.
        struct stat opened {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::lstat(encoded.constData(), &named) == 0 && sameFile(opened, named) &&
            ::unlink(encoded.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void writeWholeFile(const QString& path, const std::function<void(const QString& temporary)>& write)
{
    const QFileInfo target(path);
    removeStaleTemporaries(path);
    const Temporary temporary = createTemporary(target);
    try {
        write(temporary.name);
    } catch (const std::exception& e) {
        // A writer's own failure names the temporary and rarely says why: the message is
        // rewritten for the target. Anything else (a stop, a server error) leaves as it came.
        const QString message = QString::fromUtf8(e.what());
        if (message.contains(temporary.name) || !reasonFor(temporary.fd).empty())
            fail(temporary, path, message);
        discard(temporary);
        throw;
    } catch (...) {
        discard(temporary);
        throw;
    }
    const QByteArray encodedTarget = QFile::encodeName(target.absoluteFilePath());
    // On disk before the name moves: a power cut after the rename must not leave an empty file.
    if (::fsync(temporary.fd) != 0)
        fail(temporary, path, QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(std::strerror(errno)));
    ::fchmod(temporary.fd, modeFor(encodedTarget));
    if (std::rename(QFile::encodeName(temporary.name).constData(), encodedTarget.constData()) != 0)
        fail(temporary, path, QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(std::strerror(errno)));
    ::close(temporary.fd);
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace report
