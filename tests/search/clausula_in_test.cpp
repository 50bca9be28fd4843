// Keyed lists on the real server: the column by value type, clearing by key.
#include "search/clausula_in.h"

#include <QDate>
#include <gtest/gtest.h>

#include "search_fixture.h"
#include "matchers.h"

using namespace testsupport;  // Throws, ThrowsMessage, HasSubstr, SqlState ...

using searchtest::column;

namespace {

// The lists live in a server table, so SetUp clears keys 2, 3, 4, 5 and 9 before a test runs and
// no test depends on rows left under them; a test that writes another key has to add it there.
// rows() renders a stored row as numero|data|caracter with '-' for null, so one string shows both
// the column that was filled and the two left empty.
class ClausulaIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        searchtest::scratch();
        for (int key : {2, 3, 4, 5, 9})
            LimpaClausulaIn(key);
    }
    // Sorted by the rendered text under the server's collation, not by insertion.
    static QStringList rows(int key)
    {
        return column(QStringLiteral("SELECT concat_ws('|', coalesce(numero::text, '-'), "
                                     "coalesce(to_char(data, 'DD/MM/YYYY'), '-'), coalesce(caracter, '-')) "
                                     "FROM quira.clausula_in WHERE chave = %1 ORDER BY 1")
                          .arg(key));
    }
};

TEST_F(ClausulaIn, ValueTypeChoosesTheColumn)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so that case fails if the integer
    // passes through one. The date-time case checks just the day, because the rendering drops the
    // time.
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
        // Without this the previous case's row would still be listed and the one-element
        // comparison would fail.
        LimpaClausulaIn(9);
        InsereClausulaIn(9, c.value);
        EXPECT_EQ(rows(9), QStringList{QString::fromUtf8(c.row)});
    }
}

TEST_F(ClausulaIn, OtherTypesAreRefusedAndInsertNothing)
{
    // The last value has the string type but is null, so a matching type alone does not get it
    // accepted.
    const QVariant refused[] = {QVariant(), QVariant(true), QVariant(QStringList{"a"}),
                                QVariant(QTime(10, 0)), QVariant(QMetaType(QMetaType::QString))};
    for (const QVariant& value : refused) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        EXPECT_THAT([&] { InsereClausulaIn(9, value); },
                    ThrowsMessage<std::invalid_argument>(testing::StrEq("Tipo de dado inválido!")));
    }
    EXPECT_TRUE(rows(9).isEmpty());
}

TEST_F(ClausulaIn, ClearingRemovesOnlyItsKey)
{
    InsereClausulaIn(KeyedList::Companies, 1.0);
    InsereClausulaIn(KeyedList::Companies, 2.0);
    InsereClausulaIn(KeyedList::ProductLines, QStringLiteral("L1"));
    InsereClausulaIn(KeyedList::ProductLines, 40.0);
    LimpaClausulaIn(KeyedList::Companies);
    EXPECT_TRUE(rows(KeyedList::Companies).isEmpty());
    EXPECT_EQ(rows(KeyedList::ProductLines), (QStringList{"-|-|L1", "40|-|-"}));
}

}  // namespace
