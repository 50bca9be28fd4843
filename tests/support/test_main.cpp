// GoogleTest main for every test binary: Qt on the offscreen platform, one QApplication.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>

#include "test_locale.h"

int main(int argc, char** argv)
{
    // gtest_discover_tests runs the binary at build time without the test environment.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toUtf8() + "/quira-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
    }
    // The application sets the C locale from the environment: make sure it exists.
    testsupport::ensureEnvironmentLocale();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
