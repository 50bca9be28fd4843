// Lookup routines on a real server, through "Data_Base" adopting a host connection.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <stdexcept>

#include "data/lookups.h"
#include "db/database.h"
#include "db/errors.h"
#include "scratch_database.h"

namespace {

// Runs the lookup routines against a scratch database and compares the values and types they
// return, along with their answers for missing rows, NULLs, bad names and a closed connection. The
// routines take no connection argument; they work through the database object named "Data_Base",
// which SetUp lets adopt the host's connection. Because both use one session, whatever a test
// inserts or sets through the host is visible to the routine it calls next. The tests of key text
// and of the choice between two values need no server.
class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override { base.adoptHandle(host.conn); }
    // Members are destroyed in reverse order, so base goes before the host whose connection it has
    // adopted; keep this order.
    testsupport::ScratchDatabase host;
    db::Database base{QStringLiteral("Data_Base")};
};

TEST_F(LookupsTest, BuscaValorPorChaveReturnsTheFirstColumnWithItsTypeOrNull)
{
    // Agent 8 has no uf, so the cases can tell a NULL column from a missing row (key 99); both
    // come back as a null variant.
    host.exec("insert into quira_fin.representante (codigo_representante, razao_social, uf) "
              "values (7, 'Agente Sete', 'SP'), (8, 'Agente Oito', NULL)");
    struct Case {
        const char* name;
        const char* column;
        const char* condition;
        QVariant key;
        QVariant expected;
    } cases[] = {
        {"text by a whole double key", "razao_social", "", QVariant(7.0), QVariant(QStringLiteral("Agente Sete"))},
        {"key given as text", "razao_social", "", QVariant(QStringLiteral("8")), QVariant(QStringLiteral("Agente Oito"))},
        {"numeric column comes back as a number", "codigo_representante", "", QVariant(7), QVariant(7.0)},
        {"no row is null", "razao_social", "", QVariant(99.0), QVariant()},
        {"null column is null", "uf", "", QVariant(8.0), QVariant()},
        {"extra condition filters", "razao_social", "uf = 'RJ'", QVariant(7.0), QVariant()},
        {"extra condition that holds", "razao_social", "uf = 'SP'", QVariant(7.0), QVariant(QStringLiteral("Agente Sete"))},
        {"null key matches nothing", "razao_social", "", QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant got = BuscaValorPorChave("quira_fin.representante", c.column, "codigo_representante",
                                                c.condition, c.key);
        EXPECT_EQ(got.isNull(), c.expected.isNull());
        if (!c.expected.isNull()) {
            // Comparing the variants is not enough, because QVariant treats the int 7 and the
            // double 7.0 as equal. The type check makes sure numeric columns arrive as double.
            EXPECT_EQ(got.typeId(), c.expected.typeId());
            EXPECT_EQ(got, c.expected);
        }
    }
}

// With "1" as key column and 1.0 as key the test reads 1 = $1, which holds for DUAL's row. The key
// travels as a bound parameter, so it never appears in the statement text.
TEST_F(LookupsTest, BuscaValorPorChaveSendsOneLineWithoutConditionAndTwoWithOne)
{
    // current_query() hands back the statement as the server received it.
    EXPECT_EQ(BuscaValorPorChave("DUAL", "current_query()", "1", "", 1.0).toString(),
              "SELECT current_query() FROM DUAL WHERE 1 = $1");
    // The extra condition is put in parentheses, so an OR inside it cannot widen the match beyond
    // the key.
    EXPECT_EQ(BuscaValorPorChave("DUAL", "current_query()", "1", "dummy = 'X'", 1.0).toString(),
              "SELECT current_query() FROM DUAL WHERE 1 = $1\nAND (dummy = 'X')");
}

TEST_F(LookupsTest, BuscaValorPorChaveEvaluatesServerExpressionsOnDual)
{
    // The column argument may be an expression, unlike the table and key column, which are checked
    // as names in the next test.
    EXPECT_EQ(BuscaValorPorChave("DUAL", "2 + 3", "1", "", 1.0), QVariant(5.0));
}

TEST_F(LookupsTest, BuscaValorPorChaveReportsFailures)
{
    // A well-formed name that does not exist passes the local check and is refused by the server,
    // hence the different exception type.
    EXPECT_THROW(BuscaValorPorChave("quira_fin.representante", "nao_existe", "codigo_representante", "", 1.0),
                 db::DatabaseError);
    // Names that are no names never reach the server.
    EXPECT_THROW(BuscaValorPorChave("quira_fin.representante; drop table x", "razao_social", "codigo_representante",
                                    "", 1.0),
                 std::invalid_argument);
    EXPECT_THROW(BuscaValorPorChave("quira_fin.representante", "razao_social", "codigo_representante or 1=1", "", 1.0),
                 std::invalid_argument);
}

TEST(KeyText, WritesKeysAsTheServerReadsThem)
{
    // Whole doubles lose their decimal point, so 123.0 becomes "123" and can match an integer key.
    // Other doubles use the fewest digits that read back as the same value, text keeps its blanks,
    // and dates are written year first.
    struct Case {
        const char* name;
        QVariant key;
        const char* expected;
    } cases[] = {
        {"whole double", QVariant(123.0), "123"},
        {"negative whole double", QVariant(-4.0), "-4"},
        {"fraction", QVariant(12.5), "12.5"},
        {"shortest round trip", QVariant(0.1), "0.1"},
        {"integer", QVariant(qlonglong(42)), "42"},
        {"text unchanged", QVariant(QStringLiteral(" A1 ")), " A1 "},
        {"date", QVariant(QDate(2024, 3, 5)), "2024-03-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quira::keyText(c.key), QString::fromUtf8(c.expected));
    }
}

TEST_F(LookupsTest, DataHoraServidorKeepsTheTimeOfDay)
{
    // Inside a transaction localtimestamp stands still, so the expected text and the routine's
    // reading cannot fall into different seconds. The transaction also confines the time zone set
    // below, which the rollback undoes.
    host.exec("begin");
    host.exec("set local time zone 'UTC'");
    const QString expected = host.value("select to_char(localtimestamp(0), 'YYYY-MM-DD\"T\"HH24:MI:SS')");
    const QDateTime got = DataHoraServidor();
    host.exec("rollback");
    // Wall-clock reading: date and time of day, whatever time spec the reading carries.
    EXPECT_EQ(got.toString("yyyy-MM-ddTHH:mm:ss").toStdString(), expected.toStdString());
}

TEST_F(LookupsTest, EmpresaAtualReadsNullAsZero)
{
    // A fresh session has no company, and that NULL is reported as the integer 0.
    EXPECT_EQ(EmpresaAtual(), QVariant(0));
    host.exec("select pkg_quira.set_empresa(12)");
    const QVariant company = EmpresaAtual();
    // The company is converted to int, whereas the general lookup returns numeric columns as
    // double.
    EXPECT_EQ(company.typeId(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 12);
}

TEST_F(LookupsTest, RazaoSocialMaiuscula)
{
    host.exec("insert into quira_fis.empresa (codigo_empresa, razao_social) values (3, 'Açúcar e Álcool Ltda')");
    // Upper case has to cover the accented letters as well: ç, ú and Á, not just a to z.
    EXPECT_EQ(RazaoSocialMaiuscula(3), QStringLiteral("AÇÚCAR E ÁLCOOL LTDA"));
    // An unknown positive code gives an empty string, not an error and not the "<Todas>" used for
    // codes of 0 and below.
    EXPECT_EQ(RazaoSocialMaiuscula(4), QString());
    // Codes <= 0 send no query: with no connection they still answer.
    base.close();
    EXPECT_EQ(RazaoSocialMaiuscula(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(RazaoSocialMaiuscula(-1), QStringLiteral("<Todas>"));
    // A positive code does need the query, so it fails here, which also proves that the two
    // answers above came without a connection.
    EXPECT_THROW(RazaoSocialMaiuscula(3), db::UsageError);
}

TEST_F(LookupsTest, LogotipoEmpresaIsNoneWithoutALogoAndNeverThrows)
{
    // A small picture is encoded in memory and stored as hexadecimal bytea, so the test depends on
    // no image file.
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "PNG"));
    host.exec(QStringLiteral("insert into quira_fis.empresa (codigo_empresa, razao_social, logotipo) values "
                             "(1, 'Sem logo', NULL), (2, 'Com logo', '\\x%1'::bytea), (3, 'Logo ruim', 'xyz'::bytea)")
                  .arg(QString::fromLatin1(png.toHex())));
    EXPECT_FALSE(LogotipoEmpresa().has_value()) << "no current company";
    host.exec("select pkg_quira.set_empresa(1)");
    EXPECT_FALSE(LogotipoEmpresa().has_value()) << "company without a logo";
    // The bytes 'xyz' are no image; failing to decode them counts as having no logo.
    host.exec("select pkg_quira.set_empresa(3)");
    EXPECT_FALSE(LogotipoEmpresa().has_value()) << "unreadable image";
    host.exec("select pkg_quira.set_empresa(2)");
    const std::optional<QImage> got = LogotipoEmpresa();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), QSize(4, 3));
    // PNG is lossless, so the pixel must come back as exactly the red that was filled in.
    EXPECT_EQ(got->pixelColor(1, 1), QColor(Qt::red));
    // Company 2 has just delivered its logo, so an empty result now can only come from the closed
    // connection, whose error does not reach the caller.
    base.close();
    EXPECT_FALSE(LogotipoEmpresa().has_value()) << "no connection";
}

TEST_F(LookupsTest, ValorConfiguracao)
{
    EXPECT_EQ(ValorConfiguracao("MOEDA_NACIONAL"), QVariant(1.0));
    // The setting's name is a column name and may be written in lower case; text settings come
    // back as text, numeric ones as double.
    EXPECT_EQ(ValorConfiguracao("nomenclatura_registro_exterior"), QVariant(QStringLiteral("CNPJ")));
    EXPECT_THROW(ValorConfiguracao("coluna_que_nao_existe"), db::DatabaseError);
    // Without its row the table yields a null value, while an unknown column, as above, is an
    // error.
    host.exec("delete from quira.config_quira");
    EXPECT_TRUE(ValorConfiguracao("MOEDA_NACIONAL").isNull());
}

TEST(EscolheValor, ConvertsTheConditionWithTheVariantRules)
{
    // The two results differ in type, which shows that the chosen one is returned as it was given.
    const QVariant yes(QStringLiteral("sim")), no(42);
    struct Case {
        const char* name;
        QVariant condition;
        bool expected;
    } cases[] = {
        {"true", QVariant(true), true},
        {"false", QVariant(false), false},
        {"non-zero number", QVariant(-2.5), true},
        {"zero", QVariant(0), false},
        {"text True", QVariant(QStringLiteral("TRUE")), true},
        {"text false", QVariant(QStringLiteral("false")), false},
        {"numeric text", QVariant(QStringLiteral("1")), true},
        {"numeric text zero", QVariant(QStringLiteral("0")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscolheValor(c.condition, yes, no), c.expected ? yes : no);
    }
    // Neither a null condition nor a word other than true or false counts as false; both raise an
    // error instead of picking the second value.
    EXPECT_THROW(EscolheValor(QVariant(), yes, no), std::invalid_argument);
    EXPECT_THROW(EscolheValor(QVariant(QStringLiteral("talvez")), yes, no), std::invalid_argument);
}

}  // namespace
