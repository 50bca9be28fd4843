#pragma once
// A file system that is full: a small tmpfs of its own, filled up to a few kilobytes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace testsupport {

// Mounts a 256 KB tmpfs on `folder`; false (errno says why) where mounting is not permitted.
inline bool mountSmallFileSystem(const QString& folder)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") == 0;
}

// Where no file system can be mounted (no root, a container without CAP_SYS_ADMIN) a test
// fails with this reason; it skips only when the environment names the opt-out.
inline const char* const kNoTmpfsOptOut = "QUIRA_TEST_NO_TMPFS";
inline bool tmpfsOptedOut() { return qEnvironmentVariableIsSet(kNoTmpfsOptOut); }
inline std::string mountFailure(int error)
{
    return std::string("cannot mount a tmpfs here (") + std::strerror(error) + "): run as root, or set " +
           kNoTmpfsOptOut + "=1 to skip the full-disk case";
}

inline void unmountFileSystem(const QString& folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// Writes `folder`/filler until no more than `leftBytes` stay free.
inline void fillUp(const QString& folder, qint64 leftBytes)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 && qint64(fs.f_bavail * fs.f_bsize) <= leftBytes)
            break;
    }
}

}  // namespace testsupport
