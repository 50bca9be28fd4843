// db::Database: registry, parameter list, adopting the host's handle, connecting by itself.
#include "data_base.h"
#include "matchers.h"

using namespace testsupport;  // Throws, ThrowsMessage, HasSubstr, SqlState ...

namespace {

using testsupport::connectToShared;
using testsupport::rawValue;

// Checks db::Database from its registration by name to its end. A Database gets its connection
// either by adopting the host's handle, which it only borrows, or by opening its own from the
// parameter list; only the second way runs the after-connect callback. Queries find their Database
// by name, and both release and close deactivate them. Names are unique without regard to case, so
// each test lets its objects go out of scope before the next registers Data_Base again.
TEST(DatabaseRegistry, FoundByNameWithoutCase)
{
    EXPECT_EQ(db::Database::find("Data_Base"), nullptr);
    {
        db::Database base;
        EXPECT_EQ(base.name(), "Data_Base");
        EXPECT_EQ(db::Database::find("data_base"), &base);
        EXPECT_EQ(db::Database::find("DATA_BASE"), &base);
        EXPECT_EQ(db::Database::find("Other"), nullptr);
        // Names that differ only in case are the same name, so a second Database cannot take one
        // that is in use.
        EXPECT_THROW(db::Database("DATA_base"), db::UsageError);

        db::Database other("Other");
        // Renaming moves the entry: the old name is free at once and no longer found.
        other.setName("Third");
        EXPECT_EQ(db::Database::find("third"), &other);
        EXPECT_EQ(db::Database::find("Other"), nullptr);
        EXPECT_THROW(other.setName("data_BASE"), db::UsageError);
    }
    // The destructor takes the name out of the registry; a left-over entry would point to a
    // destroyed object.
    EXPECT_EQ(db::Database::find("Data_Base"), nullptr);
}

TEST(DatabaseParams, ReadByNameAndReplacedWhole)
{
    db::Database base;
    // DEFAULT COMPANY is here only so that its absence after the next call proves the replacement.
    base.setParams({"SERVER NAME=", "DEFAULT COMPANY=1"});
    // Lines are split at CRLF and the blank one is dropped. FLAG has no equals sign and still
    // counts as present, with an empty value.
    base.setParamsText("LANGUAGE=2\r\nSERVER NAME=host=/tmp dbname=x\r\n\r\nLANGUAGE=3\r\nFLAG\r\n");

    EXPECT_EQ(base.params(), QStringList({"LANGUAGE=2", "SERVER NAME=host=/tmp dbname=x", "LANGUAGE=3", "FLAG"}));
    EXPECT_EQ(base.paramValue("language"), "2");  // the first line of a name wins
    EXPECT_EQ(base.paramValue("Server Name"), "host=/tmp dbname=x");  // '=' inside the value stays
    EXPECT_TRUE(base.hasParam("FLAG"));
    EXPECT_EQ(base.paramValue("FLAG"), "");
    EXPECT_FALSE(base.hasParam("DEFAULT COMPANY"));  // replaced, not merged
    EXPECT_EQ(base.paramValue("DEFAULT COMPANY"), "");

    // Only the first line of the name changes, in its place and with its original spelling; the
    // later LANGUAGE=3 stays. A name not in the list yet is added at the end.
    base.setParamValue("language", "1");
    base.setParamValue("DEFAULT COMPANY", "12");
    EXPECT_EQ(base.params(),
              QStringList({"LANGUAGE=1", "SERVER NAME=host=/tmp dbname=x", "LANGUAGE=3", "FLAG", "DEFAULT COMPANY=12"}));
}

TEST(DatabaseAdopt, ReleaseAndCloseLeaveTheHostConnectionUsable)
{
    PGconn* host = connectToShared();
    int afterConnectRuns = 0;
    {
        db::Database base;
        // Adopting is not connecting, so this callback must not run; the count is still 0 after
        // three adoptions.
        base.setAfterConnect([&](db::Database&) { ++afterConnectRuns; });
        base.adoptHandle(host);
        EXPECT_TRUE(base.connected());
        EXPECT_TRUE(base.adopted());
        EXPECT_EQ(base.handle(), host);

        db::Query q("data_base");
        q.setSql("select 41 + 1 as v");
        q.open();
        EXPECT_EQ(q.database(), &base);
        EXPECT_EQ(base.queries().size(), 1u);

        // Releasing gives back the same pointer and closes the open query first, so nothing in the
        // library still works on the host's connection.
        EXPECT_EQ(base.releaseHandle(), host);
        EXPECT_FALSE(base.connected());
        EXPECT_FALSE(q.active());  // released with the handle
        EXPECT_TRUE(base.queries().empty());
        EXPECT_EQ(rawValue(host, "select 1"), "1");

        base.adoptHandle(host);
        // The query keeps its statement through the release and can be opened again once a handle
        // is back.
        q.open();
        EXPECT_EQ(q.fieldByName("V").asInteger(), 42);
        // For an adopted handle close() only lets go of it; the raw statement that follows would
        // fail on a finished connection.
        base.close();
        EXPECT_FALSE(q.active());
        EXPECT_EQ(rawValue(host, "select 2"), "2");

        base.adoptHandle(host);
        q.open();
    }  // destroyed while holding the handle and an open query
    EXPECT_EQ(afterConnectRuns, 0);
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    EXPECT_EQ(rawValue(host, "select 3"), "3");
    // The connection belongs to the test throughout, so it is finished here and nowhere else.
    PQfinish(host);
}

TEST(DatabaseAdopt, RefusesNoHandle)
{
    db::Database base;
    EXPECT_THROW(base.adoptHandle(nullptr), db::UsageError);
    EXPECT_FALSE(base.connected());
}

TEST(DatabaseOpen, ConnectsFromParamsAndRunsAfterConnect)
{
    db::Database base;
    // The connection string has equals signs of its own, which is why a parameter value has to
    // keep everything after the first one.
    base.setParams({"SERVER NAME=" + testsupport::sharedScratchDatabase().conninfo, "DEFAULT COMPANY=12"});
    QString companySeen;
    // The callback runs inside open(), at a point where parameters can be read and queries already
    // work on the new connection.
    base.setAfterConnect([&](db::Database& d) {
        companySeen = d.paramValue("DEFAULT COMPANY");
        db::Query q("Data_Base");
        // The third argument false makes the setting last for the session; with true it would end
        // with the statement's transaction, and the check below would not see it.
        q.setSql("select set_config('application_name', :name, false)");
        q.paramByName("name").asString("quira after connect");
        q.open();
    });
    base.open();
    EXPECT_TRUE(base.connected());
    EXPECT_FALSE(base.adopted());
    EXPECT_EQ(companySeen, "12");
    EXPECT_EQ(rawValue(base.handle(), "show application_name"), "quira after connect");

    PGconn* first = base.handle();
    base.open();  // already connected: nothing happens
    EXPECT_EQ(base.handle(), first);

    db::Query q;
    q.setSql("select 1 as one");
    q.open();
    // This connection was opened by the Database itself, and closing it deactivates the query as
    // it does for an adopted one.
    base.close();
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(base.connected());
}

TEST(DatabaseOpen, UserNameOverridesAndTheServerRefusalArrives)
{
    db::Database base;
    // The connection string alone would connect, so a refusal that mentions nobody_here shows that
    // USER NAME took precedence.
    base.setParams({"SERVER NAME=" + testsupport::sharedScratchDatabase().conninfo, "USER NAME=nobody_here", "PASSWORD="});
    EXPECT_THAT([&] { base.open(); }, ThrowsMessage<db::DatabaseError>(HasSubstr("nobody_here")));
    EXPECT_FALSE(base.connected());
}

TEST(DatabaseOpen, FailingAfterConnectFailsTheOpen)
{
    db::Database base;
    base.setParams({"SERVER NAME=" + testsupport::sharedScratchDatabase().conninfo});
    // An exception in the callback leaves open() unchanged and takes the new connection with it,
    // so a caller never holds a half-prepared Database.
    base.setAfterConnect([](db::Database&) {
        db::Query q;
        q.setSql("select 1/0");
        q.open();
    });
    EXPECT_THAT([&] { base.open(); }, ThrowsMessage<db::DatabaseError>(testing::StrEq("division by zero")));
    EXPECT_FALSE(base.connected());
    EXPECT_EQ(base.handle(), nullptr);
}

TEST(DatabaseQueries, ClearErrorsWithoutAConnection)
{
    // A query may be created before its Database exists; the name is looked up when it runs, and
    // the error quotes the missing name.
    db::Query q("Data_Base");
    q.setSql("select 1");
    EXPECT_THAT([&] { q.open(); }, ThrowsMessage<db::UsageError>(HasSubstr("Data_Base")));
    db::Database base;
    // The same query now finds the Database created after it, so the complaint changes from the
    // missing name to the missing connection.
    EXPECT_THAT([&] { q.execSql(); }, ThrowsMessage<db::UsageError>(HasSubstr("not connected")));
}

}  // namespace
