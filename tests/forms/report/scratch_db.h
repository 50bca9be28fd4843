#pragma once
// A "Data_Base" connection to a fresh scratch database, for the tests that export rows.
#include <memory>

#include "db/database.h"
#include "db/query.h"
#include "test_database.h"

namespace testreport {

struct ScratchDb {
    db::Database base;
    ScratchDb()
    {
        base.setParams({QStringLiteral("SERVER NAME=") + testsupport::scratchDatabase()});
        base.open();
    }
    // An open query over `sql`.
    std::unique_ptr<db::Query> query(const QString& sql)
    {
        auto q = std::make_unique<db::Query>();
        q->setSql(sql);
        q->open();
        return q;
    }
};

}  // namespace testreport
