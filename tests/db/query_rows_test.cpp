// Rows of an open query: field types and reads, repeated names, navigation, the client-side
// filter and in-memory edits.
#include <QLocale>
#include <functional>
#include <vector>

#include "data_base.h"
#include "matchers.h"

using namespace testsupport;  // Throws, ThrowsMessage, HasSubstr, SqlState ...

namespace {

using Rows = testsupport::DataBaseTest;

// Pins the default locale for one test.
struct LocaleScope {
    // The default locale is global to the process, so it holds for any code that formats with a
    // default-constructed QLocale while this object lives.
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    // Puts back the C locale rather than the one found at construction, so after the scope the
    // default is C whatever stood there before.
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// One row holds a column for each server type under test. The table checks the type, both texts
// and the number of most columns, and the lines after the loop check the typed reads. Lookups in
// upper case against lower-case aliases also show that names match without regard to case.
TEST_F(Rows, FieldTypesAndReads)
{
    // A locale with a decimal comma is what separates the two texts: numeric 12.50 must give
    // "12.50" from asString() but "12,50" from displayText(). It has to outlive the reads below.
    LocaleScope pt(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto q = openQuery(
        "select 7::int2 as i2, 70000::int4 as i4, 9007199254740993::int8 as i8,"
        " 12.50::numeric(12,2) as num, 2.5::float8 as f8, 'olá'::text as txt, 'ab'::varchar(5) as vc,"
        " 'x'::char(3) as ch, date '2024-01-05' as d, timestamp '2024-01-05 13:14:15' as ts,"
        " timestamp '2024-01-05 00:00:00' as midnight, true as b, '\\x00ff41'::bytea as blob,"
        " null::numeric as nothing, '2024-03-04'::text as datetext, '12,5'::text as numtext");
    struct Case {
        const char* field;
        db::FieldType type;
        const char* asString;
        const char* display;
        // A negative number means asFloat() is not compared for that column. Zero is compared:
        // NOTHING is null and must read as 0.
        double asFloat;
    };
    // I8 is 2^53 + 1, which a double cannot hold, so its text stays exact while asFloat() gives
    // the neighbour ending in 992. CH keeps the two blanks with which char(3) pads 'x'.
    const Case cases[] = {
        {"I2", db::FieldType::Integer, "7", "7", 7},
        {"i4", db::FieldType::Integer, "70000", "70000", 70000},
        {"I8", db::FieldType::Integer, "9007199254740993", "9007199254740993", 9007199254740992.0},
        {"NUM", db::FieldType::Float, "12.50", "12,50", 12.5},
        {"F8", db::FieldType::Float, "2.5", "2,5", 2.5},
        {"TXT", db::FieldType::String, "olá", "olá", -1},
        {"VC", db::FieldType::String, "ab", "ab", -1},
        {"CH", db::FieldType::String, "x  ", "x  ", -1},
        {"D", db::FieldType::DateTime, "05/01/2024", "05/01/2024", -1},
        {"TS", db::FieldType::DateTime, "05/01/2024 13:14:15", "05/01/2024 13:14:15", -1},
        {"MIDNIGHT", db::FieldType::DateTime, "05/01/2024 00:00:00", "05/01/2024 00:00:00", -1},
        {"B", db::FieldType::Boolean, "True", "True", 1},
        {"NOTHING", db::FieldType::Float, "", "", 0},
        {"NUMTEXT", db::FieldType::String, "12,5", "12,5", 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const db::Field& f = q->fieldByName(c.field);
        EXPECT_EQ(f.type(), c.type);
        EXPECT_EQ(f.asString(), QString::fromUtf8(c.asString));
        EXPECT_EQ(f.displayText(), QString::fromUtf8(c.display));
        if (c.asFloat >= 0) {
            EXPECT_EQ(f.asFloat(), c.asFloat);
        }
    }
    EXPECT_EQ(q->fieldByName("I8").asInteger(), 9007199254740993LL);  // exact beyond a double
    EXPECT_EQ(q->fieldByName("NUM").asInteger(), 13);                 // 12.5 half away from zero
    EXPECT_EQ(q->fieldByName("D").asDateTime(), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_EQ(q->fieldByName("TS").asDateTime(), QDateTime(QDate(2024, 1, 5), QTime(13, 14, 15)));
    // A text column is converted by its content, so a date in ISO form inside text reads as that
    // day at midnight.
    EXPECT_EQ(q->fieldByName("DATETEXT").asDateTime(), QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    // The length is passed explicitly because the first byte is zero; without it the expected
    // array would end there and be empty.
    EXPECT_EQ(q->fieldByName("BLOB").asBlob(), QByteArray("\x00\xff\x41", 3));
    EXPECT_EQ(q->fieldByName("BLOB").type(), db::FieldType::Blob);
    EXPECT_TRUE(q->fieldByName("NOTHING").isNull());
    // Null comes out differently by read: an invalid QVariant and an invalid date here, but an
    // empty text and 0 in the table above.
    EXPECT_FALSE(q->fieldByName("NOTHING").value().isValid());
    EXPECT_FALSE(q->fieldByName("NOTHING").asDateTime().isValid());
    // value() carries the column's own kind: a double for numeric, a 64-bit integer for int4, a
    // QString for text.
    EXPECT_EQ(q->fieldByName("NUM").value(), QVariant(12.5));
    EXPECT_EQ(q->fieldByName("I4").value(), QVariant(qlonglong(70000)));
    EXPECT_EQ(q->fieldByName("TXT").value(), QVariant(QString("olá")));
    EXPECT_EQ(q->fieldByName("TS").value().metaType().id(), QMetaType::QDateTime);
    // Text that is neither a number nor a date throws instead of reading as 0, unlike NUMTEXT,
    // whose '12,5' converts to 12.5.
    EXPECT_THROW(q->fieldByName("TXT").asFloat(), db::UsageError);
    EXPECT_THROW(q->fieldByName("TXT").asDateTime(), db::UsageError);
}

// Names are folded to upper case and then made unique with a numeric suffix. The suffix skips
// names already taken: the second "a" cannot become A_1, since a column of that name stands before
// it, so it becomes A_2. CÓDIGO differs from CODIGO by its accent and gets no suffix.
TEST_F(Rows, NamesPositionsAndRepeatedColumns)
{
    auto q = openQuery("select 1 as codigo, 2 as Codigo, 3 as \"CODIGO\", 4 as \"Código\", 5 as codigo_1x,"
                       " 6 as a, 7 as a_1, 8 as a");
    EXPECT_EQ(q->fieldNames(),
              QStringList({"CODIGO", "CODIGO_1", "CODIGO_2", "CÓDIGO", "CODIGO_1X", "A", "A_1", "A_2"}));
    EXPECT_EQ(q->fieldCount(), 8);
    EXPECT_EQ(q->fieldByName("codigo_2").asInteger(), 3);
    // Case folding has to cover accented letters too, not just ASCII.
    EXPECT_EQ(q->fieldByName("código").asInteger(), 4);
    EXPECT_EQ(q->fieldByName("CÓDIGO").serverName(), "Código");
    EXPECT_EQ(q->fieldByName("CÓDIGO").label(), "Código");
    EXPECT_EQ(q->fieldByName("A_2").asInteger(), 8);
    EXPECT_EQ(q->field(1).name(), "CODIGO_1");
    // name() is the unique name, while serverName() is what the server sent. The server had
    // already folded the unquoted Codigo to lower case.
    EXPECT_EQ(q->field(1).serverName(), "codigo");
    EXPECT_EQ(q->field(7).asInteger(), 8);
    // A missing name gives nullptr from findField() but an exception carrying the name from
    // fieldByName(). Positions count from 0, so with eight columns field(8) is the first one
    // refused.
    EXPECT_EQ(q->findField("nope"), nullptr);
    EXPECT_THROW(q->field(8), db::UsageError);
    EXPECT_THAT([&] { q->fieldByName("DESCONTO_GERAL"); }, ThrowsMessage<db::UsageError>(HasSubstr("DESCONTO_GERAL")));
}

// The cursor has a place before the first row and one after the last, besides the rows themselves.
// Reading a field at either place throws rather than returning a value from the nearest row.
TEST_F(Rows, NavigationAndReadingOutsideTheRows)
{
    auto q = openQuery("select g as n from generate_series(1, 5) g order by g");
    EXPECT_EQ(q->recordCount(), 5);
    EXPECT_EQ(q->recNo(), 1);
    QList<qint64> seen;
    for (q->first(); !q->eof(); q->next())
        seen << q->fieldByName("N").asInteger();
    EXPECT_EQ(seen, QList<qint64>({1, 2, 3, 4, 5}));
    // Past the end the record number is 0, although recordCount() is still 5.
    EXPECT_EQ(q->recNo(), 0);
    EXPECT_THAT([&] { q->fieldByName("N").asInteger(); },
                ThrowsMessage<db::UsageError>(HasSubstr("past the last row")));
    q->next();  // stays past the end
    // One step back lands on row 5 even after the extra next(), so the position past the end does
    // not move further out.
    q->prior();
    EXPECT_EQ(q->fieldByName("N").asInteger(), 5);

    seen.clear();
    for (q->last(); !q->bof(); q->prior())
        seen << q->fieldByName("N").asInteger();
    EXPECT_EQ(seen, QList<qint64>({5, 4, 3, 2, 1}));
    // Before the first row even isNull() throws; answering true would pass off a missing row as a
    // null cell.
    EXPECT_THROW(q->fieldByName("N").isNull(), db::UsageError);

    q->setRecNo(3);
    EXPECT_EQ(q->fieldByName("N").asInteger(), 3);
    // Record numbers run from 1 to recordCount(), so both 6 and 0 are out of range.
    EXPECT_THROW(q->setRecNo(6), db::UsageError);
    EXPECT_THROW(q->setRecNo(0), db::UsageError);

    // Closing drops the fields along with the rows: the lookup itself throws now, not just the
    // read.
    q->close();
    EXPECT_FALSE(q->active());
    EXPECT_EQ(q->recordCount(), 0);
    EXPECT_THROW(q->fieldByName("N"), db::UsageError);
}

// A result without rows is still open and still has its columns. It stands at both ends at once,
// so loops in either direction run zero times.
TEST_F(Rows, EmptyResult)
{
    auto q = openQuery("select 1 as n where false");
    EXPECT_TRUE(q->active());
    EXPECT_TRUE(q->eof());
    EXPECT_TRUE(q->bof());
    EXPECT_TRUE(q->isEmpty());
    EXPECT_EQ(q->recNo(), 0);
    // Moving within no rows must do nothing. The read after it then finds the field and fails with
    // "no rows", a different message from the one for running past the end.
    q->last();
    q->first();
    EXPECT_THAT([&] { q->fieldByName("N").asFloat(); }, ThrowsMessage<db::UsageError>(HasSubstr("no rows")));
    EXPECT_THROW(q->setFieldValue("N", 1), db::UsageError);
}

// The four rows are built to tell comparison by value from comparison by text: 12.50 and 12.5 are
// equal numbers with different digits, and rows 1 and 2 share a day but not a time. Row 4 holds a
// quote in its text and nulls elsewhere.
class Filtered : public testsupport::DataBaseTest {
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        q = openQuery(
            "select * from (values"
            " (1, 'a', 12.50::numeric, timestamp '2024-01-05 00:00:00', date '2024-01-05'),"
            " (2, 'b', 3, timestamp '2024-01-05 10:30:00', date '2024-01-06'),"
            " (3, 'a', 12.5, timestamp '2024-01-06 00:00:00', date '2024-01-05'),"
            " (4, 'o''k', null, null, null)) v(id, letra, valor, data_faturamento, dia) order by id");
    }
    // Walks the visible rows from the first to the end and so leaves the query past the last row.
    // Move the cursor before reading a field after this call.
    QList<qint64> ids()
    {
        QList<qint64> out;
        for (q->first(); !q->eof(); q->next())
            out << q->fieldByName("ID").asInteger();
        return out;
    }
    std::unique_ptr<db::Query> q;
};

TEST_F(Filtered, OnlyMatchingRowsAreVisible)
{
    struct Case {
        const char* filter;
        QList<qint64> ids;
    };
    // The literal is compared according to the column's type. VALOR = '12.5' finds row 1, sent as
    // 12.50, as well as row 3. A date without a time means midnight, so '05/01/2024' finds row 1
    // but not row 2 at 10:30. Text is compared with case, so 'A' finds nothing, and a blank filter
    // hides no row.
    const Case cases[] = {
        {"LETRA = 'a'", {1, 3}},
        {"letra='a'", {1, 3}},
        {"\"LETRA\" = 'b'", {2}},
        {"LETRA = 'o''k'", {4}},
        {"LETRA = 'A'", {}},
        {"VALOR = '12.5'", {1, 3}},
        {"VALOR = 12.50", {1, 3}},
        {"VALOR = '3'", {2}},
        {"data_faturamento = '05/01/2024'", {1}},
        {"DATA_FATURAMENTO = '05/01/2024 10:30:00'", {2}},
        {"DATA_FATURAMENTO = '2024-01-06'", {3}},
        {"DIA = '05/01/2024 00:00:00'", {1, 3}},
        {"ID = '2'", {2}},
        {"  ", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Filtering is switched off first because a new text takes effect at once while it is on;
        // this way each case goes through setFiltered(true).
        q->setFiltered(false);
        q->setFilter(c.filter);
        q->setFiltered(true);
        EXPECT_EQ(q->recordCount(), c.ids.size());
        EXPECT_EQ(ids(), c.ids);
    }
}

TEST_F(Filtered, NavigationStaysInsideAndSurvivesReopen)
{
    q->setFilter("LETRA = 'a'");
    q->setFiltered(true);
    q->last();
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 3);
    // The record number counts visible rows: ID 3 is the third row of the result but the second
    // that passes the filter.
    EXPECT_EQ(q->recNo(), 2);
    q->prior();
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 1);
    q->prior();
    EXPECT_TRUE(q->bof());

    q->setFilter("LETRA = 'b'");  // changing the text while on refilters
    EXPECT_EQ(ids(), QList<qint64>({2}));

    q->open();  // reopened: still filtered
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 2);

    q->setFiltered(false);
    EXPECT_EQ(q->recordCount(), 4);
    // Removing the filter moves to the first row instead of keeping the current one, which was ID
    // 2 and would have been record 2.
    EXPECT_EQ(q->recNo(), 1);
}

TEST_F(Filtered, MalformedFilterIsRefusedClearly)
{
    // Each text breaks the one accepted form, a field, an equals sign and a literal: missing sign,
    // open quote, no field, a second condition, a bare word, another operator.
    const char* bad[] = {"LETRA 'a'", "LETRA = 'a", "= 'a'", "LETRA = 'a' and ID = '1'", "LETRA = abc",
                         "LETRA >= 'a'"};
    for (const char* f : bad) {
        SCOPED_TRACE(f);
        q->setFiltered(false);
        // While filtering is off the text is stored without complaint; the fault shows when
        // filtering is turned on, which must then stay off with all four rows visible.
        q->setFilter(f);
        EXPECT_THROW(q->setFiltered(true), db::UsageError);
        EXPECT_FALSE(q->filtered());
        EXPECT_EQ(q->recordCount(), 4);
    }
    // This one is well formed but names a column the result does not have, so the refusal must
    // carry that name.
    q->setFilter("NOPE = 'a'");
    EXPECT_THAT([&] { q->setFiltered(true); }, ThrowsMessage<db::UsageError>(HasSubstr("NOPE")));
    q->setFilter("LETRA = 'a'");
    q->setFiltered(true);
    // With filtering on, a bad text is refused by setFilter() itself, and the earlier text and its
    // two visible rows must stay in force.
    EXPECT_THROW(q->setFilter("LETRA ="), db::UsageError);
    EXPECT_EQ(q->filter(), "LETRA = 'a'");
    EXPECT_EQ(q->recordCount(), 2);
}

// Rows are copied as they arrive: many rows over several blocks of memory, a row wider than
// the short offsets reach, nulls beside empty texts, and a failure after rows were sent.
TEST_F(Rows, LargeAndWideResultsReadBackExactly)
{
    auto q = openQuery(
        "select g as n, repeat(chr(65 + g % 26), 300) as t, case when g % 3 = 0 then null"
        " when g % 3 = 1 then '' else 'x' end as maybe from generate_series(1, 30000) g");
    ASSERT_EQ(q->recordCount(), 30000);
    // The numbers 1 to 30000 take 9 + 180 + 2,700 + 36,000 + 100,005 = 138,894 digits, and a third
    // of the rows add one 'x'. Nulls and empty texts count for nothing.
    EXPECT_EQ(q->textBytes(), qint64(30000) * 300 + 138894 + 10000);  // digits of 1..30000, the x's
    // Rows 1, 2 and 3 cover the empty text, the 'x' and the null; the others probe the middle and
    // the end.
    for (int n : {1, 2, 3, 14000, 29999, 30000}) {
        SCOPED_TRACE(n);
        q->setRecNo(n);
        EXPECT_EQ(q->fieldByName("N").asInteger(), n);
        EXPECT_EQ(q->fieldByName("T").asString(), QString(300, QChar(u'A' + n % 26)));
        EXPECT_EQ(q->fieldByName("MAYBE").isNull(), n % 3 == 0);
        // asString() gives "" for a null and for an empty text alike, so only the isNull() check
        // above tells them apart.
        EXPECT_EQ(q->fieldByName("MAYBE").asString(), n % 3 == 2 ? "x" : "");
    }

    q = openQuery("select null::text as a, repeat('w', 40000) as wide, 'end' as z, null::int as n");
    EXPECT_TRUE(q->fieldByName("A").isNull());
    EXPECT_EQ(q->fieldByName("WIDE").asString(), QString(40000, QLatin1Char('w')));
    // Z and the null after it lie behind the wide cell, so they come out wrong if its length or
    // the offsets after it are mishandled.
    EXPECT_EQ(q->fieldByName("Z").asString(), "end");
    EXPECT_TRUE(q->fieldByName("N").isNull());

    db::Query failing;
    // Row 5000 divides by zero, after 4,999 good rows. open() must throw and leave the query
    // closed, not open on the rows before the failure.
    failing.setSql("select 1 / (5000 - g) as x from generate_series(1, 100000) g");
    EXPECT_THROW(failing.open(), db::DatabaseError);
    EXPECT_FALSE(failing.active());
    q = openQuery("select 2 as two");  // the connection is idle again
    EXPECT_EQ(q->fieldByName("TWO").asInteger(), 2);
}

// Each cell's place in a row is found from the offset of every 16th cell and the lengths
// between: a table of lengths around the one-byte limits (252 fits, 253 and more are long),
// nulls beside empty texts and numbers, in 41 columns so that every stride has each kind, and
// rows over 64 KB, must read back exactly as the server sent them.
TEST_F(Rows, EveryCellOfManyColumnsReadsBackAtItsPlace)
{
    const int lengths[] = {0, 1, 9, 252, 253, 254, 255, 300, 4096};
    // Nine lengths make 11 kinds: 0 to 8 index the lengths, 9 is a null and 10 a number.
    const int kinds = int(std::size(lengths)) + 2;  // plus null and a number
    const int columns = 41;
    const int rows = 600;
    QStringList lengthList;
    for (int n : lengths)
        lengthList << QString::number(n);
    const QString K = QString::number(kinds);
    QStringList select;
    for (int c = 0; c < columns; ++c) {
        const QString C = QString::number(c);
        // The kind moves by one with each row and column. In row 1, column 8 is null, column 9 is
        // the number 9/8 = 1.125 and column 10 wraps round to the empty text.
        const QString kind = "(g + " + C + ") % " + K;
        // PostgreSQL arrays count from 1, hence the + 1 on the index into the lengths.
        select << "case " + kind + " when " + QString::number(kinds - 2) + " then null when " +
                      QString::number(kinds - 1) + " then ((g * " + C + ")::numeric / 8)::text else repeat(chr(97 + (g + " +
                      C + ") % 26), (array[" + lengthList.join(u',') + "])[" + kind + " + 1]) end as c" + C;
    }
    // Every 50th row also carries 70,000 bytes, past what two-byte offsets reach.
    auto q = openQuery("select " + select.join(QStringLiteral(", ")) +
                       ", case when g % 50 = 0 then repeat('w', 70000) end as wide, g from generate_series(1, " +
                       QString::number(rows) + ") g");
    ASSERT_EQ(q->recordCount(), rows);
    for (int g = 1; g <= rows; ++g) {
        q->setRecNo(g);
        // G is the last column, so in every 50th row it sits behind the 70,000 bytes; reading it
        // also proves the cursor is on the intended row.
        ASSERT_EQ(q->fieldByName("G").asInteger(), g);
        for (int c = 0; c < columns; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(g).arg(c).toStdString());
            const db::Field& f = q->field(c);
            // Must stay the same formula as the SQL above, or the expected kinds drift from the
            // ones sent.
            const int kind = (g + c) % kinds;
            if (kind == kinds - 2) {
                ASSERT_TRUE(f.isNull());
                // A null cell's raw text is a null QByteArray, not just an empty one.
                ASSERT_TRUE(f.text().isNull());
            } else if (kind == kinds - 1) {
                ASSERT_FALSE(f.isNull());
                // Eighths are exact in binary, so the expected value carries no rounding of its
                // own.
                ASSERT_DOUBLE_EQ(f.asFloat(), g * c / 8.0);
            } else {
                ASSERT_FALSE(f.isNull());  // an empty text is no null
                ASSERT_EQ(f.text(), QByteArray(lengths[kind], char('a' + (g + c) % 26)));
            }
        }
        ASSERT_EQ(q->fieldByName("WIDE").isNull(), g % 50 != 0);
        if (g % 50 == 0) {
            ASSERT_EQ(q->fieldByName("WIDE").text().size(), 70000);
        }
    }
}

// A cell equal to the same column of the row above keeps only a reference to that text. Runs
// of every kind must read back exactly: a text on every row, runs of 7, runs broken by nulls,
// the same length with a different last byte, lengths around the shortest shared text (5 is
// copied, 6 shared), long texts (copied), and an outsized row of its own chunk (5 MB) in the
// middle, with more than 4 MB of rows on each side so that references cross chunks.
TEST_F(Rows, CellsRepeatingTheRowAboveReadBackAndAreHeldOnce)
{
    const int rows = 24000;
    // The outsized column's SQL spells this number out as well, so the two must change together.
    const int outsized = 12000;
    // Each column is described twice, as SQL and as a function of the row number, and both must
    // yield the same bytes.
    struct Column {
        const char* name;
        const char* sql;                          // over g, the row number
        std::function<QByteArray(int)> expected;  // a null QByteArray for a null cell
    };
    // In runs_of_7 rows 1 to 7 give 0 and row 8 gives 1. In last_byte the digit changes at rows 3,
    // 6, 9 and so on while the length stays 13, so comparing lengths alone would merge different
    // texts. In broken_by_nulls row 6 follows a null and has no equal text directly above it.
    const std::vector<Column> columns = {
        {"every_row", "repeat('n', 40)", [](int) { return QByteArray(40, 'n'); }},
        {"runs_of_7", "'run ' || lpad(((g - 1) / 7)::text, 12, '0')",
         [](int g) { return "run " + QByteArray::number((g - 1) / 7).rightJustified(12, '0'); }},
        {"broken_by_nulls", "case when g % 5 = 0 then null else 'the same text' end",
         [](int g) { return g % 5 == 0 ? QByteArray() : QByteArray("the same text"); }},
        {"last_byte", "'same length ' || ((g / 3) % 10)::text",
         [](int g) { return "same length " + QByteArray::number((g / 3) % 10); }},
        {"five", "'12345'", [](int) { return QByteArray("12345"); }},
        {"six", "'123456'", [](int) { return QByteArray("123456"); }},
        {"empty", "''", [](int) { return QByteArray(""); }},
        {"long", "repeat('L', 300)", [](int) { return QByteArray(300, 'L'); }},
        // Unshared filler, so the rows on each side of the outsized one span several chunks.
        {"filler", "lpad(g::text, 400, 'f')",
         [](int g) { return QByteArray::number(g).rightJustified(400, 'f'); }},
        {"outsized", "case when g = 12000 then repeat('o', 5000000) end",
         [](int g) { return g == outsized ? QByteArray(5000000, 'o') : QByteArray(); }},
    };
    QStringList select;
    for (const Column& c : columns)
        select << QString::fromLatin1(c.sql) + " as " + QString::fromLatin1(c.name);
    auto q = openQuery("select " + select.join(QStringLiteral(", ")) + ", g from generate_series(1, " +
                       QString::number(rows) + ") g");
    ASSERT_EQ(q->recordCount(), rows);
    for (int g = 1; g <= rows; ++g) {
        q->setRecNo(g);
        ASSERT_EQ(q->fieldByName("G").asInteger(), g);
        for (const Column& c : columns) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(g).arg(c.name).toStdString());
            const db::Field& f = q->fieldByName(QString::fromLatin1(c.name));
            const QByteArray want = c.expected(g);
            // Qt treats a null QByteArray and an empty one as equal, so nullness is compared
            // separately before the bytes.
            ASSERT_EQ(f.isNull(), want.isNull());
            if (!want.isNull()) {
                ASSERT_EQ(f.text(), want);
            }
        }
    }

    // Without sharing the client would hold at least the server's text.
    auto repeated = openQuery("select repeat('n', 200) as a, 'run ' || lpad((g / 7)::text, 12, '0') as b, "
                              "current_date::text as c from generate_series(1, 100000) g");
    // A row is 200 + 16 + 10 = 226 bytes of text, about 22.6 MB in all, so the client has to hold
    // less than about 11.3 MB.
    EXPECT_LT(repeated->heldBytes(), repeated->textBytes() / 2);
}

// A statement that fails after rows arrived leaves the host's connection as the host had it:
// idle stays idle; inside the host's transaction the server aborts that transaction (the
// host's to roll back), and nothing is committed or rolled back for it.
TEST_F(Rows, FailureMidwayLeavesTheHostsTransactionToTheHost)
{
    // Created before any transaction begins, so the rollback below undoes the insert but leaves
    // the table there to be counted.
    testsupport::rawValue(host, "create temp table t_kept (n int)");
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) {
            testsupport::rawValue(host, "begin");
            testsupport::rawValue(host, "insert into t_kept values (1)");
        }
        db::Query failing;
        // Row 20000 divides by zero, after 19,999 good rows.
        failing.setSql("select g, 1 / (20000 - g) as x from generate_series(1, 40000) g");
        EXPECT_THROW(failing.open(), db::DatabaseError);
        EXPECT_FALSE(failing.active());
        // An idle status in the second pass would mean that the failed open had ended the host's
        // transaction by itself.
        EXPECT_EQ(PQtransactionStatus(host), inTransaction ? PQTRANS_INERROR : PQTRANS_IDLE);
        if (inTransaction) {
            // The rollback also has to come before the next query, because the server refuses
            // statements in an aborted transaction.
            testsupport::rawValue(host, "rollback");
            EXPECT_EQ(testsupport::rawValue(host, "select count(*) from t_kept"), "0");
        }
        auto q = openQuery("select 2 as two");
        EXPECT_EQ(q->fieldByName("TWO").asInteger(), 2);
    }
}

TEST_F(Rows, InMemoryEditsAreReadBackAndNeverSent)
{
    testsupport::rawValue(host, "create temp table t_sel (codigo numeric, nome text)");
    testsupport::rawValue(host, "insert into t_sel values (10, 'um'), (20, 'dois'), (30, 'três')");
    // SEL is a constant with no column behind it in the table, yet it can be edited like the
    // others.
    auto q = openQuery("select 0 as sel, codigo, nome, date '2024-01-01' as d from t_sel order by codigo");
    q->setRecNo(2);
    q->setFieldValue("SEL", 1);
    q->fieldByName("NOME").setValue(QString("DOIS"));
    q->fieldByName("D").setValue(QDate(2025, 2, 3));
    q->first();
    // An invalid QVariant sets the cell to null, which shows as the empty second part of "0||um"
    // below.
    q->fieldByName("CODIGO").setValue(QVariant());

    QStringList seen;
    for (q->first(); !q->eof(); q->next())
        seen << q->fieldByName("SEL").asString() + "|" + q->fieldByName("CODIGO").asString() + "|" +
                    q->fieldByName("NOME").asString() + "|" + q->fieldByName("D").asString();
    EXPECT_EQ(seen, QStringList({"0||um|01/01/2024", "1|20|DOIS|03/02/2025", "0|30|três|01/01/2024"}));

    q->setRecNo(2);
    EXPECT_EQ(q->fieldByName("SEL").asInteger(), 1);
    // The edit passed an int, but the value comes back as the 64-bit integer of an integer column.
    EXPECT_EQ(q->fieldByName("SEL").value(), QVariant(qlonglong(1)));
    EXPECT_EQ(q->fieldByName("D").asDateTime(), QDateTime(QDate(2025, 2, 3), QTime(0, 0)));
    q->first();
    EXPECT_TRUE(q->fieldByName("CODIGO").isNull());

    // The filter sees edited values.
    q->setFilter("SEL = '1'");
    q->setFiltered(true);
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("CODIGO").asInteger(), 20);
    // An edit has to fit the column's type: text that is no number is refused for an integer
    // column.
    EXPECT_THROW(q->fieldByName("SEL").setValue(QString("sim")), db::UsageError);
    q->setFiltered(false);

    // Read from the table itself, the rows still hold their original values, the null and the new
    // name included in neither.
    EXPECT_EQ(testsupport::rawValue(host, "select string_agg(codigo || nome, ',' order by codigo) from t_sel"),
              "10um,20dois,30três");
    q->open();  // reopened: edits gone
    q->setRecNo(2);
    EXPECT_EQ(q->fieldByName("SEL").asInteger(), 0);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "dois");
}

TEST_F(Rows, DatabaseCloseClosesItsQueries)
{
    auto a = openQuery("select 1 as n");
    auto b = openQuery("select 2 as n");
    // The database keeps track of its queries, which is how close() below can reach both of them.
    EXPECT_EQ(base->queries().size(), 2u);
    base->close();
    EXPECT_FALSE(a->active());
    EXPECT_FALSE(b->active());
    EXPECT_THROW(a->fieldByName("N"), db::UsageError);
    b.reset();  // destroying a closed query touches no database
}

}  // namespace

namespace {

TEST_F(Rows, DatesReadUnderEverySessionDateStyle)
{
    struct Case {
        const char* style;
    };
    // The fifth of January is ambiguous by design: "SQL, DMY" sends 05/01/2024 and "SQL, MDY"
    // sends 01/05/2024. Reading the wrong order would give the first of May without any parse
    // error.
    const Case cases[] = {{"ISO, DMY"}, {"SQL, DMY"}, {"SQL, MDY"}, {"German"}, {"ISO, MDY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        db::Query set;
        set.setSql(QStringLiteral("set datestyle = '%1'").arg(c.style));
        // The setting belongs to the session and outlasts this query, so it governs the one opened
        // next until the following pass replaces it.
        set.execSql();
        auto q = openQuery("select date '2024-01-05' as d, timestamp '2024-01-05 13:14:15.5' as ts,"
                           " timestamptz '2024-01-05 13:14:15' as tz");
        EXPECT_EQ(q->fieldByName("D").asDateTime(), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
        EXPECT_EQ(q->fieldByName("TS").asDateTime(), QDateTime(QDate(2024, 1, 5), QTime(13, 14, 15, 500)));
        // The half second survives in the value above but is left out of the displayed text.
        EXPECT_EQ(q->fieldByName("TS").displayText(), "05/01/2024 13:14:15");
        EXPECT_EQ(q->fieldByName("TZ").asDateTime().date(), QDate(2024, 1, 5));
        // The filter's date stays day first whatever style the server writes in.
        q->setFilter("D = '05/01/2024'");
        q->setFiltered(true);
        EXPECT_EQ(q->recordCount(), 1);
    }
}

}  // namespace

namespace {

// One statement's rows dealt out by their first column: each part keeps its rows in the order
// they came, without that column, with the types and "same as above" texts of its own; a
// filter applies to a part as to any result; a row of no part fails the whole fetch and
// leaves the connection ready.
TEST_F(Rows, PartsOfOneStatement)
{
    db::Query shared;
    shared.setSql("select p, n, t from (values (2, 1.50, 'b'), (1, 2.25, 'a'), (2, 3.00, 'b'), (2, 4.75, null))"
                  " v(p, n, t)");
    // The first column counts parts from 1, so rows marked 2 land in parts[1]. Three parts are
    // asked for and no row is marked 3, so the last one is empty.
    std::vector<db::Query::Part> parts = shared.fetchParts(3);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_FALSE(shared.active());

    db::Query first, second, third;
    // openOn() takes the part by move, so parts[0] is not to be used again afterwards.
    first.openOn(std::move(parts[0]));
    second.openOn(std::move(parts[1]));
    third.openOn(std::move(parts[2]));
    EXPECT_EQ(first.fieldNames(), (QStringList{"N", "T"}));
    EXPECT_EQ(first.recordCount(), 1);
    EXPECT_EQ(first.fieldByName("N").asString(), "2.25");
    EXPECT_EQ(third.recordCount(), 0);
    // A part without rows still knows its columns.
    EXPECT_EQ(third.fieldNames(), (QStringList{"N", "T"}));
    QStringList seen;
    for (second.first(); !second.eof(); second.next())
        seen << second.fieldByName("N").asString() + "/" +
                    (second.fieldByName("T").isNull() ? QStringLiteral("null") : second.fieldByName("T").asString());
    // The server sent an 'a' row between the first two 'b' rows, so a text repeated from above has
    // to be resolved within the part, not in the order of arrival.
    EXPECT_EQ(seen, (QStringList{"1.50/b", "3.00/b", "4.75/null"}));
    EXPECT_EQ(second.fieldByName("N").type(), db::FieldType::Float);
    second.setFilter("T = 'b'");
    second.setFiltered(true);
    EXPECT_EQ(second.recordCount(), 2);

    db::Query stray;
    // Part 4 does not exist among three. A valid row comes first, so the refusal happens with the
    // fetch already under way.
    stray.setSql("select p from (values (1), (4)) v(p)");
    EXPECT_THAT([&] { stray.fetchParts(3); }, Throws<db::UsageError>());
    EXPECT_EQ(openQuery("select 42 as x")->field(0).asString(), "42");
}

}  // namespace
