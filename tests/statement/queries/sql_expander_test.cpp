// The expansion of -- @include and -- @if in the statement queries' SQL, on small files in
// a temporary folder: what each directive produces, and that every fault stops the build
// with the file and line.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "statement/queries/sql_expander.h"

namespace {

// A row with expanded set must produce exactly that SQL. A row with nullptr there must throw, and
// error must then appear inside the message, so a failing row needs a non-null error for
// HasSubstr.
struct Case {
    const char* name;
    const char* query;     // the query file's text
    const char* expanded;  // expected SQL; nullptr when expansion must fail
    const char* error;     // part of the failure's message
};

// The include folder every case shares.
const struct {
    // Written directly into the temporary folder under this name, which is the name the directives
    // in the table use.
    const char* name;
    const char* text;
} kIncludes[] = {
    {"a.sql", "a1\na2\n"},
    {"no_newline.sql", "n1"},
    {"flags.sql", "f0\n-- @if strict\nstrict\n-- @else\ntolerant\n-- @endif\nf9\n"},
    {"nested.sql", "-- @if x\nx\n-- @if y\nxy\n-- @endif\n-- @else\nnot x\n-- @endif\n"},
    {"outer.sql", "o1\n-- @include a.sql\no2\n"},
    {"cycle.sql", "-- @include cycle.sql\n"},
    {"open_if.sql", "-- @if x\nx\n"},
};

// Expected positions are those of the directive at fault: in "x\n-- @endif\n" it stands on the
// second line, hence ":2:". A fault inside an included file is reported there instead, as in
// "open_if.sql:1:", not at the query's include line.
const Case kCases[] = {
    {"no directive", "select 1\nfrom t\n", "select 1\nfrom t\n", nullptr},
    {"include", "s\n-- @include a.sql\ne\n", "s\na1\na2\ne\n", nullptr},
    {"include on a last line without newline", "s\n-- @include a.sql", "s\na1\na2\n", nullptr},
    {"include with blanks around", "s\n   -- @include a.sql  \t\ne\n", "s\na1\na2\ne\n", nullptr},
    {"included file without final newline", "-- @include no_newline.sql\ne\n", "n1\ne\n", nullptr},
    {"include inside an include", "-- @include outer.sql\n", "o1\na1\na2\no2\n", nullptr},
    {"flag on", "-- @include flags.sql strict\n", "f0\nstrict\nf9\n", nullptr},
    {"flag off", "-- @include flags.sql\n", "f0\ntolerant\nf9\n", nullptr},
    {"nested blocks", "-- @include nested.sql x y\n", "x\nxy\n", nullptr},
    {"nested blocks, outer off", "-- @include nested.sql\n", "not x\n", nullptr},
    {"ordinary comments stay", "-- include a.sql\n-- a @include mention\n", "-- include a.sql\n-- a @include mention\n", nullptr},
    {"unresolved include", "s\n-- @include missing.sql\n", nullptr, ":2: unresolved include missing.sql"},
    {"unresolved include on a last line without newline", "s\n-- @include missing.sql", nullptr,
     ":2: unresolved include missing.sql"},
    {"unresolved include with trailing blanks", "-- @include missing.sql   \n", nullptr, ":1: unresolved include"},
    {"include without .sql", "-- @include a\n", nullptr, ":1: malformed include"},
    {"include of a path", "-- @include ../a.sql\n", nullptr, ":1: malformed include"},
    {"flag the file never tests", "-- @include a.sql strict\n", nullptr, "flag strict is given but the file never tests it"},
    {"unknown directive", "--@inclde a.sql\n", nullptr, ":1: unknown directive"},
    {"else without if", "-- @else\n", nullptr, ":1: @else without @if"},
    {"endif without if", "x\n-- @endif\n", nullptr, ":2: @endif without @if"},
    {"if without endif", "-- @include open_if.sql\n", nullptr, "open_if.sql:1: @if without @endif"},
    {"cycle", "-- @include cycle.sql\n", nullptr, "nest deeper"},
};

TEST(SqlExpander, DirectivesExpandOrStopTheBuild)
{
    // The folder is deleted when dir goes out of scope, so it has to outlive the loop that expands
    // from it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& inc : kIncludes) {
        // f is destroyed at the end of the iteration, which flushes and closes it, so the files
        // are complete on disk before the first expansion reads them.
        QFile f(dir.filePath(QString::fromLatin1(inc.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inc.text);
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The call is wrapped so that ThrowsMessage can invoke it and catch the exception itself.
        // Called directly, expandSql would throw before the matcher ran.
        const auto run = [&] {
            return quira::expandSql(QString::fromUtf8(c.query), QStringLiteral("Q_Test.sql"), dir.path());
        };
        // The whole text is compared, so a lost or doubled newline fails too: "s\n-- @include
        // a.sql" must end in "a2\n" although the query has no final newline.
        if (c.expanded)
            EXPECT_EQ(run(), QString::fromUtf8(c.expanded));
        else
            EXPECT_THAT(run, testing::ThrowsMessage<quira::SqlExpansionError>(testing::HasSubstr(c.error)));
    }
}

}  // namespace
