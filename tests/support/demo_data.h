#pragma once
// Demo billing rows for a test's scratch database: scripts/load-demo-data, which also
// analyzes what it loads, so plans are the ones the demo gets.
//
//   static void SetUpTestSuite() { conninfo = new QString(testsupport::scratchDatabase());
//                                  testsupport::loadDemoData(*conninfo, 3000); }
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include "test_database.h"

namespace testsupport {

// Loads `items` deterministic billing items into the database of `conninfo`; a loader that
// fails fails the test.
inline void loadDemoData(const QString& conninfo, int items)
{
    QProcess load;
    load.start(sourceRoot() + QStringLiteral("/scripts/load-demo-data"),
               {QStringLiteral("--conninfo"), conninfo, QStringLiteral("--items"), QString::number(items)});
    ASSERT_TRUE(load.waitForFinished(300000));
    ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
}

}  // namespace testsupport
