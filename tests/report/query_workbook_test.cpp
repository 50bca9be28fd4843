// The spreadsheet exports read back from the file they wrote.
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "report/query_workbook.h"
#include "report/xlsx_workbook.h"
#include "data_base.h"
#include "xlsx_reader.h"

using testxlsx::Cell;

namespace {

// The descending order on the first column puts 1.5 in sheet row 2 and -2.25 in row 3, below the
// header. The ten columns fall on A to J; the nulls of the first row are F, G and H. Codigo is
// text that looks like a number, then like a date.
const char* kRows = R"(
SELECT * FROM (VALUES
  (1.5::numeric, 42::int4, 'abc'::varchar, date '2024-01-05', timestamp '2024-01-05 10:30:00',
   NULL::numeric, NULL::date, NULL::varchar, '0123'::varchar, 'um texto bem comprido'::varchar),
  (-2.25, 7, 'd', date '1999-12-31', timestamp '2000-01-01 00:00:00',
   3, date '2024-02-29', 'x', '05/01/2024', 'y')
) AS t("Valor", "Qtde", "Nome", "Data", "Momento", "Nulo", "DataNula", "TextoNulo", "Codigo",
       "Descrição do produto")
ORDER BY 1 DESC)";

class QueryWorkbook : public ::testing::Test {
protected:
    testsupport::DataBase db;
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

struct Expected {
    const char* ref;
    Cell::Kind kind;
    const char* text;  // Text cells
    double number;     // Number and Date cells
};

// A missing cell ends this helper at the ASSERT, so the cases after it are not checked, but the
// calling test goes on. The field of Expected that a kind does not use is only a filler and is
// never compared.
void expectCells(const testxlsx::Sheet& sheet, std::initializer_list<Expected> cases)
{
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.ref);
        ASSERT_TRUE(sheet.has(QString::fromLatin1(e.ref)));
        const Cell cell = sheet.cells.value(QString::fromLatin1(e.ref));
        EXPECT_EQ(int(cell.kind), int(e.kind));
        if (e.kind == Cell::Kind::Text)
            EXPECT_EQ(cell.text.toStdString(), e.text);
        else
            EXPECT_DOUBLE_EQ(cell.number, e.number);
    }
}

}  // namespace

TEST_F(QueryWorkbook, TypedExportWritesHeaderNumbersDatesAndTexts)
{
    auto q = db.query(QString::fromUtf8(kRows));
    // The header takes the field's label, so A1 reads Valor Bruto; a field given no label here
    // shows its name, as B1 does.
    q->field(0).setLabel(QStringLiteral("Valor Bruto"));
    q->last();  // the export starts from the first row whatever the position
    const QString file = path("typed.xlsx");
    quira::writeQueryWorkbook(*q, file);

    EXPECT_EQ(testxlsx::sheetNames(file), (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2")}));
    const testxlsx::Sheet sheet = testxlsx::readSheet(file, 1);
    // Dates are day counts in which 2024-01-05 is 45296 and 1999-12-31 is 36525; the time is a
    // fraction of the day, so 10:30 adds 10.5 / 24 = 0.4375.
    expectCells(sheet, {
        {"A1", Cell::Kind::Text, "Valor Bruto", 0},
        {"B1", Cell::Kind::Text, "Qtde", 0},
        {"J1", Cell::Kind::Text, "Descrição do produto", 0},
        {"A2", Cell::Kind::Number, "", 1.5},
        {"B2", Cell::Kind::Number, "", 42},
        {"C2", Cell::Kind::Text, "abc", 0},
        {"D2", Cell::Kind::Date, "", 45296},
        {"E2", Cell::Kind::Date, "", 45296.4375},
        {"I2", Cell::Kind::Text, "0123", 0},  // text stays text in the typed export
        {"A3", Cell::Kind::Number, "", -2.25},
        {"D3", Cell::Kind::Date, "", 36525},
        {"G3", Cell::Kind::Date, "", 45351},
    });
    // Nulls are blank cells: no number or date the query does not hold.
    for (const char* blank : {"F2", "G2", "H2"})
        EXPECT_FALSE(sheet.has(QString::fromLatin1(blank))) << blank;
    EXPECT_FALSE(sheet.has(QStringLiteral("A4")));
    EXPECT_TRUE(sheet.columnWidths.isEmpty());
    EXPECT_TRUE(testxlsx::readSheet(file, 2).cells.isEmpty());
}

TEST_F(QueryWorkbook, TypedExportOfAnEmptyQueryWritesTheHeaderOnly)
{
    auto q = db.query(QStringLiteral("SELECT 1::numeric AS a, 'x'::text AS b WHERE false"));
    const QString file = path("empty.xlsx");
    quira::writeQueryWorkbook(*q, file);
    const testxlsx::Sheet sheet = testxlsx::readSheet(file, 1);
    EXPECT_EQ(sheet.cells.size(), 2);
    EXPECT_EQ(sheet.cells.value("A1").text, QStringLiteral("a"));
}

TEST_F(QueryWorkbook, CellByCellDecidesByTextAndWidensColumns)
{
    auto q = db.query(QString::fromUtf8(kRows));
    const QString file = path("cells.xlsx");
    // A column count of 0 exports all the columns; 2, in a later test, keeps just A and B.
    quira::writeQueryCellByCell(*q, file, 0);

    EXPECT_EQ(testxlsx::sheetNames(file), QStringList{QStringLiteral("Sheet1")});
    const testxlsx::Sheet sheet = testxlsx::readSheet(file, 1);
    // Here Codigo changes type: 0123 loses its leading zero and becomes 123, and 05/01/2024 is
    // read day first, giving 45296, the same day as D2, not 1 May.
    expectCells(sheet, {
        {"A1", Cell::Kind::Text, "Valor", 0},
        {"A2", Cell::Kind::Number, "", 1.5},
        {"B2", Cell::Kind::Number, "", 42},
        {"C2", Cell::Kind::Text, "abc", 0},
        {"D2", Cell::Kind::Date, "", 45296},
        {"E2", Cell::Kind::Date, "", 45296.4375},
        {"I2", Cell::Kind::Number, "", 123},   // text that reads as a number
        {"I3", Cell::Kind::Date, "", 45296},   // text that reads as a date
        {"G3", Cell::Kind::Date, "", 45351},
    });
    EXPECT_FALSE(sheet.has(QStringLiteral("F2")));  // null: empty text, blank cell
    // Header longer than the default width: length + 3; a long value: length + 10.
    // The file stores a width with the cell padding (about 0.71 more).
    auto width = [&](int column) { return std::floor(sheet.columnWidths.value(column)); };
    // Column indexes start at 0, so 9 is J and 4 is E. The 21-character value in J fits the 23 the
    // header already gave, and the width stays; rounding down removes the stored padding.
    EXPECT_EQ(width(9), 20 + 3);   // "Descrição do produto"
    EXPECT_EQ(width(4), 19 + 10);  // "05/01/2024 10:30:00"
    EXPECT_FALSE(sheet.columnWidths.contains(1));              // "Qtde", "42" fit the default
}

// Under a decimal-comma locale a text decides and reads in that one locale.
TEST_F(QueryWorkbook, CellByCellReadsNumbersInTheUsersLocale)
{
    // Holds the default locale while the export runs under another. It is put back before the file
    // is read, as the default is shared by the whole process and would carry over to later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto q = db.query(QStringLiteral(
        "SELECT * FROM (VALUES (1, '1,234'::text, 1234.5::numeric), (2, '1.234', 0.1), (3, '-0,75', -3), "
        "(4, '12,5 kg', 2.675)) AS t(n, texto, valor) ORDER BY n"));
    const QString file = path("pt_BR.xlsx");
    quira::writeQueryCellByCell(*q, file, 0);
    QLocale::setDefault(saved);
    const testxlsx::Sheet sheet = testxlsx::readSheet(file, 1);
    // With a decimal comma, 1,234 is a little over one, and 1.234 stays text. The numeric column
    // would go wrong if a value were turned into text with one separator and read back with
    // another.
    expectCells(sheet, {
        {"B2", Cell::Kind::Number, "", 1.234},
        {"B3", Cell::Kind::Text, "1.234", 0},  // a group separator is no number
        {"B4", Cell::Kind::Number, "", -0.75},
        {"B5", Cell::Kind::Text, "12,5 kg", 0},
        {"C2", Cell::Kind::Number, "", 1234.5},
        {"C3", Cell::Kind::Number, "", 0.1},
        {"C4", Cell::Kind::Number, "", -3},
        {"C5", Cell::Kind::Number, "", 2.675},
    });
}

TEST_F(QueryWorkbook, CellByCellHonoursTheColumnCountAndEmptyQueries)
{
    auto q = db.query(QString::fromUtf8(kRows));
    const QString two = path("two.xlsx");
    quira::writeQueryCellByCell(*q, two, 2);
    const testxlsx::Sheet sheet = testxlsx::readSheet(two, 1);
    EXPECT_TRUE(sheet.has(QStringLiteral("B3")));
    EXPECT_FALSE(sheet.has(QStringLiteral("C1")));
    EXPECT_FALSE(sheet.has(QStringLiteral("C2")));

    auto empty = db.query(QStringLiteral("SELECT 1 AS a WHERE false"));
    const QString none = path("none.xlsx");
    quira::writeQueryCellByCell(*empty, none, 0);
    // Unlike the typed export, this one writes no header when there are no rows.
    EXPECT_TRUE(testxlsx::readSheet(none, 1).cells.isEmpty());
}

TEST(XlsxWorkbook, SavingToAFolderThatDoesNotExistThrows)
{
    quira::XlsxWorkbook book(QStringLiteral("/nonexistent-folder/x.xlsx"));
    book.addSheet();
    // The constructor and addSheet() stand outside the expectation: the failure must come from
    // save().
    EXPECT_THROW(book.save(), std::runtime_error);
}
