// Keyed lists on the real server: the column by value type, clearing by key.
#include "data/clausula_in.h"

#include <QDate>
#include <gtest/gtest.h>

#include "data_base.h"
#include "matchers.h"

using namespace testsupport;  // Throws, ThrowsMessage, HasSubstr, SqlState ...

using testsupport::column;

namespace {

// Writes values into quira.clausula_in under numeric keys and reads the rows back to see which
// column each value landed in and which keys a clear or a rewrite touched. The tests share one
// database for the whole run, so SetUp empties the keys they use and a test can count on starting
// without rows. The first tests use the untyped insert and clear routines, while the last one uses
// the typed lists, whose enumerator value serves as the key.
class ClausulaIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A function-local static is built at the first SetUp and lives until the program exits,
        // so rows outlast a test and need the clearing below.
        static testsupport::DataBase database;
        for (int key : {2, 3, 4, 5, 6, 9})
            LimpaClausulaIn(key);
    }
    static QStringList rows(int key)
    {
        // concat_ws skips NULL arguments, so each column is turned into '-' first; otherwise the
        // number 12 and the text 12 would both read "12". Sorting by the joined text makes the
        // result independent of insertion order.
        return column(QStringLiteral("SELECT concat_ws('|', coalesce(numero::text, '-'), "
                                     "coalesce(to_char(data, 'DD/MM/YYYY'), '-'), coalesce(caracter, '-')) "
                                     "FROM quira.clausula_in WHERE chave = %1 ORDER BY 1")
                          .arg(key));
    }
};

TEST_F(ClausulaIn, ValueTypeChoosesTheColumn)
{
    // Expected rows read numero|data|caracter. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so a detour through double would show up as a different last digit.
    struct Case {
        const char* name;
        QVariant value;
        const char* row;
    } cases[] = {
        {"double 12", QVariant(12.0), "12|-|-"},
        {"text 12", QVariant(QStringLiteral("12")), "-|-|12"},
        {"double with fraction", QVariant(2.675), "2.675|-|-"},
        {"int", QVariant(int(7)), "7|-|-"},
        {"int64", QVariant(qlonglong(9007199254740993LL)), "9007199254740993|-|-"},
        {"short", QVariant::fromValue<short>(3), "3|-|-"},
        {"byte", QVariant::fromValue<uchar>(255), "255|-|-"},
        {"float", QVariant(1.5f), "1.5|-|-"},
        {"date", QVariant(QDate(2024, 1, 5)), "-|05/01/2024|-"},
        {"date-time", QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59))), "-|31/12/2024|-"},
        {"text with quote and backslash", QVariant(QStringLiteral("d'a\\b")), "-|-|d'a\\b"},
        {"bytes as text", QVariant(QByteArray("Pão")), "-|-|Pão"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison below expects exactly one row, so the previous case's value has to go
        // first.
        LimpaClausulaIn(9);
        InsereClausulaIn(9, c.value);
        EXPECT_EQ(rows(9), QStringList{QString::fromUtf8(c.row)});
    }
}

TEST_F(ClausulaIn, OtherTypesAreRefusedAndInsertNothing)
{
    // The last entry has the type QString, which is otherwise accepted, but holds no value; it is
    // refused for being null.
    const QVariant refused[] = {QVariant(), QVariant(true), QVariant(QStringList{"a"}),
                                QVariant(QTime(10, 0)), QVariant(QMetaType(QMetaType::QString))};
    for (const QVariant& value : refused) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        EXPECT_THAT([&] { InsereClausulaIn(9, value); },
                    ThrowsMessage<std::invalid_argument>(testing::StrEq("Tipo de dado inválido!")));
    }
    // Checked once after the loop: a row left by any of the refused values would still be here.
    EXPECT_TRUE(rows(9).isEmpty());
}

TEST_F(ClausulaIn, ClearingRemovesOnlyItsKey)
{
    InsereClausulaIn(2, 1.0);
    InsereClausulaIn(2, 2.0);
    InsereClausulaIn(9, QStringLiteral("L1"));
    InsereClausulaIn(9, 40.0);
    LimpaClausulaIn(2);
    EXPECT_TRUE(rows(2).isEmpty());
    EXPECT_EQ(rows(9), (QStringList{"-|-|L1", "40|-|-"}));
}

// Each list takes one element type, which decides its column; writing replaces the list and
// leaves the others alone.
TEST_F(ClausulaIn, EachListHoldsOneElementType)
{
    writeKeyedList<KeyedList::Companies>({3, 1});
    writeKeyedList<KeyedList::PriceTables>({9007199254740993LL});
    writeKeyedList<KeyedList::ProductLines>({40});
    writeKeyedList<KeyedList::PriceTableLines>({QStringLiteral("12"), QStringLiteral("x'1")});
    writeKeyedList<KeyedList::ProductLineCodes>({QStringLiteral("07")});
    // The second write to the same list: 3 and 1 must be gone, leaving only 5.
    writeKeyedList<KeyedList::Companies>({5});
    struct Case {
        KeyedList list;
        QStringList rows;
    } cases[] = {
        {KeyedList::Companies, {"5|-|-"}},
        {KeyedList::PriceTables, {"9007199254740993|-|-"}},
        {KeyedList::ProductLines, {"40|-|-"}},
        {KeyedList::PriceTableLines, {"-|-|12", "-|-|x'1"}},
        {KeyedList::ProductLineCodes, {"-|-|07"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.list));
        EXPECT_EQ(rows(int(c.list)), c.rows);
    }
    // The element types are checked at compile time: codes are text, which is how "07" keeps its
    // leading zero, and lines are 64-bit integers.
    static_assert(std::is_same_v<KeyedElement<KeyedList::ProductLineCodes>, QString>);
    static_assert(std::is_same_v<KeyedElement<KeyedList::ProductLines>, qint64>);
    clearKeyedList(KeyedList::PriceTableLines);
    EXPECT_TRUE(rows(int(KeyedList::PriceTableLines)).isEmpty());
    EXPECT_EQ(rows(int(KeyedList::ProductLineCodes)), QStringList{"-|-|07"});
}

}  // namespace
