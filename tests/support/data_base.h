#pragma once
// The tests' database fixture, part two: "Data_Base", the data layer's database, over a
// scratch database (scratch_database.h). Include it in tests that link quira_db.
//
//   testsupport::DataBase data(QStringLiteral("CREATE TABLE t (n numeric); ..."));
//   auto q = data.query("SELECT n FROM t");       // an open query on Data_Base
//
// DataBaseTest is the same as a GoogleTest fixture whose Data_Base adopts a host connection
// to the binary's shared scratch database, as DBSync leaves it.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "db/database.h"
#include "db/query.h"
#include "scratch_database.h"

namespace testsupport {

// An open query on Data_Base.
inline std::unique_ptr<db::Query> openQuery(const QString& sql)
{
    auto q = std::make_unique<db::Query>();
    q->setSql(sql);
    q->open();
    return q;
}

// The first column of a statement's rows on Data_Base, as text.
inline QStringList column(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

// A new scratch database (after `setupSql`) with Data_Base connected to it by its own
// parameters, as the data module connects by itself.
class DataBase {
public:
    explicit DataBase(const QString& setupSql = {}) : m_scratch(setupSql)
    {
        base.setParams({QStringLiteral("SERVER NAME=") + m_scratch.conninfo});
        base.open();
    }
    QString conninfo() const { return m_scratch.conninfo; }
    std::unique_ptr<db::Query> query(const QString& sql) { return openQuery(sql); }

private:
    ScratchDatabase m_scratch;

public:
    db::Database base{QStringLiteral("Data_Base")};
};

// Data_Base adopting a host connection to the shared scratch database.
class DataBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = connectToShared();
        base = std::make_unique<db::Database>();
        base->adoptHandle(host);
    }
    void TearDown() override
    {
        base.reset();
        PQfinish(host);
    }
    std::unique_ptr<db::Query> openQuery(const QString& sql) { return testsupport::openQuery(sql); }

    PGconn* host = nullptr;
    std::unique_ptr<db::Database> base;
};

}  // namespace testsupport
