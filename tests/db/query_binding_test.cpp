// Named parameters against the real server: each binding type, nulls, repeated names,
// missing and unknown names, and server errors.
#include <QSize>
#include <cmath>
#include <functional>

#include "data_base.h"
#include "matchers.h"

using namespace testsupport;  // Throws, ThrowsMessage, HasSubstr, SqlState ...

namespace {

using Binding = testsupport::DataBaseTest;

// One statement that shows what the server received: its type and its text.
const QString kProbe = "select pg_typeof(v)::text as type, v::text as value from (select :p as v) s";

// One row of the binding table: bind sets the parameter, and type and value are what the server
// then reports through kProbe.
struct BindCase {
    const char* name;
    std::function<void(db::Param&)> bind;
    const char* type;
    const char* value;  // nullptr: SQL null
};

TEST_F(Binding, EachTypeReachesTheServerAsDesigned)
{
    // Some values are chosen to expose a detour. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so it proves that integers do not pass through one. -1.5e-7 comes back as
    // -0.00000015 because numeric prints no exponent, and 250 milliseconds come back as .25
    // because the server drops trailing zeros.
    const BindCase cases[] = {
        {"float is numeric, shortest text", [](db::Param& p) { p.asFloat(0.1); }, "numeric", "0.1"},
        {"float keeps 2.675", [](db::Param& p) { p.asFloat(2.675); }, "numeric", "2.675"},
        {"float whole", [](db::Param& p) { p.asFloat(12); }, "numeric", "12"},
        {"float negative tiny", [](db::Param& p) { p.asFloat(-1.5e-7); }, "numeric", "-0.00000015"},
        {"integer is int8", [](db::Param& p) { p.asInteger(9007199254740993LL); }, "bigint", "9007199254740993"},
        {"text is resolved by context", [](db::Param& p) { p.asString("olá 'x'"); }, "text", "olá 'x'"},
        {"date is timestamp at midnight", [](db::Param& p) { p.asDate(QDate(2024, 2, 29)); },
         "timestamp without time zone", "2024-02-29 00:00:00"},
        {"date-time keeps milliseconds",
         [](db::Param& p) { p.asDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 250))); },
         "timestamp without time zone", "2023-12-31 23:59:58.25"},
        {"float array is numeric[]", [](db::Param& p) { p.asFloatArray({1, 0.1, -2.5e-7, 12}); },
         "numeric[]", "{1,0.1,-0.00000025,12}"},
        {"empty float array", [](db::Param& p) { p.asFloatArray({}); }, "numeric[]", "{}"},
        {"null", [](db::Param& p) { p.clear(); }, "text", nullptr},
    };
    // One query serves all cases, so the parameter's type changes between openings. Each open()
    // has to send the current type and value, with nothing kept from the case before.
    db::Query q;
    q.setSql(kProbe);
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.bind(q.paramByName("P"));
        q.open();
        EXPECT_EQ(q.fieldByName("TYPE").asString().toStdString(), c.type);
        if (c.value) {
            EXPECT_EQ(q.fieldByName("value").asString(), QString::fromUtf8(c.value));
        } else {
            EXPECT_TRUE(q.fieldByName("value").isNull());
        }
    }
}

TEST_F(Binding, FloatsAddUpExactlyOnTheServer)
{
    auto q = std::make_unique<db::Query>();
    // Both operands need a declared type, since PostgreSQL cannot choose a + operator for two
    // parameters of unknown type.
    q->setSql("select :a + :b as s");
    q->paramByName("a").asFloat(0.1);
    q->paramByName("b").asFloat(2.675);
    q->open();
    EXPECT_EQ(q->fieldByName("S").asString(), "2.775");  // float8 would give 2.7750000000000004
}

TEST_F(Binding, TextComparesWithANumericColumn)
{
    db::Query q;
    // The text is sent without a fixed type, so the server reads it as numeric because of n. That
    // is why 12 finds 12.00; compared as text the two would differ.
    q.sql() << "select n from (values (12.00::numeric), (13), (120)) v(n)" << "where n = :p";
    q.paramByName("p").asString("12");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("N").asString(), "12.00");

    // The statement is the same, but this word is no number; the conversion fails on the server
    // and not in the library.
    q.paramByName("p").asString("doze");
    EXPECT_THAT([&] { q.open(); },
                Throws<db::DatabaseError>(AllOf(
                    testing::Property(&std::exception::what, HasSubstr("invalid input syntax for type numeric")),
                    SqlState("22P02"))));
    EXPECT_FALSE(q.active());
}

TEST_F(Binding, NullInAFunctionCall)
{
    db::Query q;
    // The parameter appears twice and gets one value for both places. The untyped null takes its
    // type from the 5 next to it, so coalesce yields 5; after binding 7 the same statement yields
    // 7.
    q.setSql("select coalesce(:p, 5) as v, :p is null as isnull");
    q.paramByName("p").clear();
    q.open();
    EXPECT_EQ(q.fieldByName("V").asInteger(), 5);
    EXPECT_TRUE(q.fieldByName("ISNULL").asBoolean());
    q.paramByName("p").asInteger(7);
    q.open();
    EXPECT_EQ(q.fieldByName("V").asInteger(), 7);
}

TEST_F(Binding, VariantsPickTheirBinding)
{
    // setParam picks the binding from the type held by the QVariant: bool travels as bigint like
    // an int, a plain date becomes a timestamp, and an invalid variant becomes null.
    struct Case {
        const char* name;
        QVariant value;
        const char* type;
    };
    const Case cases[] = {
        {"double", QVariant(12.5), "numeric"},
        {"int", QVariant(3), "bigint"},
        {"bool", QVariant(true), "bigint"},
        {"string", QVariant(QString("x")), "text"},
        {"date", QVariant(QDate(2024, 1, 5)), "timestamp without time zone"},
        {"date-time", QVariant(QDateTime(QDate(2024, 1, 5), QTime(8, 0))), "timestamp without time zone"},
        {"invalid is null", QVariant(), "text"},
    };
    db::Query q;
    q.setSql(kProbe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.setParam("p", c.value);
        q.open();
        EXPECT_EQ(q.fieldByName("TYPE").asString().toStdString(), c.type);
    }
    // This reads the row still open from the last case, so the null case must stay at the end of
    // the table.
    EXPECT_TRUE(q.fieldByName("VALUE").isNull());
    // QSize has no matching binding and is refused when it is set, before any statement is sent.
    EXPECT_THROW(q.setParam("p", QVariant(QSize(1, 2))), db::UsageError);
}

TEST_F(Binding, OneValuePerNameWithoutCase)
{
    db::Query q;
    // Three spellings make one parameter, listed in upper case, while the name in the literal and
    // the one in the comment do not count. With 3 bound, the result is 3 + 3 * 3 = 12.
    q.setSql("select :Valor + :VALOR * :valor as v, ':valor' as lit -- :outro");
    EXPECT_EQ(q.paramNames(), QStringList({"VALOR"}));
    q.paramByName("vAlOr").asInteger(3);
    q.open();
    EXPECT_EQ(q.fieldByName("V").asInteger(), 12);
    EXPECT_EQ(q.fieldByName("LIT").asString(), ":valor");
}

TEST_F(Binding, ValuesSurviveEditsOfTheStatement)
{
    db::Query q;
    q.setSql("select :k as a");
    q.paramByName("K").asInteger(4);
    q.open();
    q.close();
    // clear() empties the text but not the values by name, so the 4 bound earlier is used again
    // and gives 4 * 2 = 8.
    q.clear();
    q.addLine("select :k * 2 as a");
    q.open();
    EXPECT_EQ(q.fieldByName("A").asInteger(), 8);
}

TEST_F(Binding, UnknownAndUnsetParametersAreNamed)
{
    db::Query q;
    q.setSql("select :empresa, :data_inicial");
    // An unknown name fails at once, and the message lists the names the statement does have.
    EXPECT_THAT([&] { q.paramByName("codigo"); },
                ThrowsMessage<db::UsageError>(AllOf(HasSubstr("codigo"), HasSubstr("EMPRESA, DATA_INICIAL"))));
    // With EMPRESA set, DATA_INICIAL is the one left without a value, and open() must name it. A
    // parameter never set is an error; null has to be asked for with clear().
    q.paramByName("EMPRESA").asFloat(1);
    EXPECT_THAT([&] { q.open(); }, ThrowsMessage<db::UsageError>(testing::StrEq("Parameter DATA_INICIAL has no value.")));
    EXPECT_THROW(q.paramByName("x").asFloat(std::nan("")), db::UsageError);
    // One infinite element is enough to refuse the whole array, and the message tells which
    // parameter it was meant for.
    EXPECT_THAT([&] { q.paramByName("EMPRESA").asFloatArray({1, INFINITY}); },
                ThrowsMessage<db::UsageError>(HasSubstr("EMPRESA")));
}

TEST_F(Binding, ParameterFreeTextIsLeftAlone)
{
    // Colons in a literal, a quoted name, a dollar-quoted text, a cast and a comment are not
    // parameters. Had one been taken for a parameter, open() would fail for want of a value.
    auto q = openQuery("select 'a:b' as \"x:y\", $$ :c $$ as d, 1::numeric as e /* :f */");
    EXPECT_EQ(q->fieldByName("X:Y").asString(), "a:b");
    EXPECT_EQ(q->fieldByName("D").asString(), " :c ");
}

TEST_F(Binding, ExecSqlReportsRowsAffected)
{
    db::Query q;
    q.setSql("create temp table t_exec (n numeric, s varchar(10), d date)");
    // A statement that creates a table touches no rows, so the count is 0 and not an error.
    EXPECT_EQ(q.execSql(), 0);
    q.setSql("insert into t_exec select g, :s, :d from generate_series(1, :n) g");
    q.paramByName("s").asString("abc");
    q.paramByName("d").asDate(QDate(2024, 3, 1));
    q.paramByName("n").asInteger(3);
    EXPECT_EQ(q.execSql(), 3);
    EXPECT_FALSE(q.active());
    // The name n is used again with another type: it was an integer for generate_series and is now
    // text that the server compares as numeric.
    q.setSql("delete from t_exec where n = :n");
    q.paramByName("n").asString("2");
    EXPECT_EQ(q.execSql(), 1);
    // A temporary table is visible only to its own session, so reading it over host shows that the
    // query ran on the host's connection. Three rows inserted and one deleted leave 2.
    EXPECT_EQ(testsupport::rawValue(host, "select count(*) from t_exec where d = '2024-03-01'"), "2");
}

TEST_F(Binding, ServerErrorCarriesItsText)
{
    db::Query q;
    // asFloat sends numeric, so this is a decimal division: 1 / 4 gives 0.25 further down, where
    // integers would give 0.
    q.setSql("select 1 / :zero as x");
    q.paramByName("zero").asFloat(0);
    EXPECT_THAT([&] { q.open(); },
                Throws<db::DatabaseError>(AllOf(testing::Property(&std::exception::what, testing::StrEq("division by zero")),
                                                SqlState("22012"), FullMessageHas("division by zero"))));
    EXPECT_FALSE(q.active());
    // The host's session goes on.
    q.paramByName("zero").asFloat(4);
    // The failed open left the query closed but usable, and a new value is all it needs.
    q.open();
    EXPECT_EQ(q.fieldByName("X").asFloat(), 0.25);
}

TEST_F(Binding, EmptyStatementIsAUsageError)
{
    db::Query q;
    EXPECT_THROW(q.open(), db::UsageError);
    // A text of only blanks and a comment counts as empty too and is refused before it reaches the
    // server.
    q.setSql("  -- nothing\n");
    EXPECT_THROW(q.open(), db::UsageError);
}

}  // namespace
