/*
 * Resolves the password anew on each call, from the environment first and then from a single file.
 * An empty variable counts as unset.
 */
#include "data/role_password.h"

#include <QFile>
#include <stdexcept>

namespace quira {
namespace {

QString firstLineOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString line = QString::fromUtf8(file.readLine());
    // Only line ends are cut, so "abc\r\n" gives "abc"; blanks stay part of the password.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

}  // namespace

QString rolePassword()
{
    const QString fromEnvironment = qEnvironmentVariable("QUIRA_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fileSetting = qEnvironmentVariable("QUIRA_ROLE_PASSWORD_FILE");
    const QString path = fileSetting.isEmpty() ? QString::fromLatin1(DefaultRolePasswordFile) : fileSetting;
    const QString fromFile = firstLineOf(path);
    // A missing file, an unreadable one and an empty first line all arrive here as an empty text.
    // When a configured file yields nothing, the default path is not tried.
    if (!fromFile.isEmpty())
        return fromFile;
    throw std::runtime_error(
        "A senha do papel quira_user não está configurada (QUIRA_ROLE_PASSWORD, "
        "QUIRA_ROLE_PASSWORD_FILE ou /etc/quira/role-password).");
}

}  // namespace quira
