#pragma once
// Demo billing rows for a test's scratch database: scripts/load-demo-data, which also
// analyzes what it loads, so plans are the ones the demo gets.
//
//   class PlansTest : public testsupport::DemoDatabaseTest<20000> {};  // `database` open on it
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include "db/database.h"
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

// A suite's scratch database with `Items` demo items, loaded once; `database` is open on it
// for each test.
template <int Items>
class DemoDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        conninfo_ = new QString(scratchDatabase());
        loadDemoData(*conninfo_, Items);
    }
    static void TearDownTestSuite()
    {
        delete conninfo_;
        conninfo_ = nullptr;
    }
    void SetUp() override
    {
        database.setParams({QStringLiteral("SERVER NAME=") + *conninfo_});
        database.open();
    }
    static inline QString* conninfo_ = nullptr;
    db::Database database;
};

}  // namespace testsupport
