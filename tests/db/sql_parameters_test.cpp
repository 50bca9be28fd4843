// The named-parameter scanner on statements where a colon is and is not a parameter.
#include <gtest/gtest.h>

#include "db/sql_parameters.h"

namespace {

// text and names belong together: the name at index 0 is bound to $1, the next to $2, and so on.
struct Case {
    const char* name;
    const char* sql;
    const char* text;  // expected statement sent to the server
    // Upper-cased, in order of first appearance and without repeats: :p, :P and :p give the single
    // name P and share $1.
    QStringList names;
};

const Case kCases[] = {
    {"plain", "select * from t where a = :a and b = :Bee", "select * from t where a = $1 and b = $2",
     {"A", "BEE"}},
    {"numeric name", "select x from dual where k = :1", "select x from dual where k = $1", {"1"}},
    {"repeated name takes one number", "where a = :p or b = :P or c = :p", "where a = $1 or b = $1 or c = $1",
     {"P"}},
    {"literal with doubled quote and colons", "select 'it''s :x o''clock :y' from t where a = :z",
     "select 'it''s :x o''clock :y' from t where a = $1", {"Z"}},
    {"escape string with backslash quote", "select E'a\\' :x' , :y", "select E'a\\' :x' , $1", {"Y"}},
    {"name ending in e opens no escape string", "select nome'a\\' , :x", "select nome'a\\' , $1", {"X"}},
    {"quoted identifier", "select \"a::b :c\" from t where d = :d", "select \"a::b :c\" from t where d = $1",
     {"D"}},
    {"quoted identifier with doubled quote", "select \"x\"\":y\" , :z", "select \"x\"\":y\" , $1", {"Z"}},
    {"line comment", "select 1 -- :nope\nwhere a = :yes", "select 1 -- :nope\nwhere a = $1", {"YES"}},
    {"block comment nested", "select /* :a /* :b */ :c */ :d", "select /* :a /* :b */ :c */ $1", {"D"}},
    {"dollar quote", "do $$ begin x := :y; end $$; select :z", "do $$ begin x := :y; end $$; select $1",
     {"Z"}},
    {"tagged dollar quote", "select $fn$ :a $$ :b $fn$, :c", "select $fn$ :a $$ :b $fn$, $1", {"C"}},
    {"positional parameter is no dollar quote", "select $1, :a", "select $1, $1", {"A"}},
    {"cast", "select :v::numeric, x::text", "select $1::numeric, x::text", {"V"}},
    {"cast without parameter", "select CAST(a AS numeric)::int", "select CAST(a AS numeric)::int", {}},
    {"colon at the end", "select a from t where b = 1 :", "select a from t where b = 1 :", {}},
    {"colon before a blank", "select : x", "select : x", {}},
    {"underscore and digits", ":p_data_inicial :p_data_final :x1", "$1 $2 $3",
     {"P_DATA_INICIAL", "P_DATA_FINAL", "X1"}},
    {"accented name", "where a = :código", "where a = $1", {"CÓDIGO"}},
    {"unterminated literal swallows the rest", "select 'abc :x", "select 'abc :x", {}},
    {"markers of the search dialog", "SELECT * FROM (\nselect :k\n)\n/* Clausula WHERE */\nWHERE \"Nome\" LIKE '%:a%' ",
     "SELECT * FROM (\nselect $1\n)\n/* Clausula WHERE */\nWHERE \"Nome\" LIKE '%:a%' ", {"K"}},
};

TEST(SqlParameters, TableOfStatements)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Decoding as UTF-8 matters for :código, whose accented letter has to count as part of the
        // name.
        const db::ParsedStatement p = db::parseParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text.toStdString(), std::string(c.text));
        EXPECT_EQ(p.names, c.names);
    }
}

}  // namespace
