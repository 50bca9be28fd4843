// CliqueTitulo on a real query: the rows come back in the new order; a name the server
// does not know goes to the error handler and the statement keeps the new clause.
#include "core/guard.h"
#include "db/database.h"
#include "db/query.h"
#include "forms/base/forms.h"
#include "test_database.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// Checks CliqueTitulo against a live PostgreSQL server, through both the rewritten statement and
// the rows it returns. SetUp lends a libpq connection to a db::Database and installs a handler
// that gathers failure texts in errors, so a test judges success by that list and not by a thrown
// exception. The tests then open a query, click a title and read the result back.
class SortQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const QString conninfo = testsupport::scratchDatabase();
        host = PQconnectdb(conninfo.toUtf8().constData());
        ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
        base = std::make_unique<db::Database>();
        base->adoptHandle(host);
        quira::setExceptionHandler(
            [this](std::exception_ptr failure) { errors << QString::fromUtf8(quira::exceptionText(failure)); });
    }
    void TearDown() override
    {
        // The handler captures this, so it goes first. PQfinish comes last because base still
        // holds the adopted handle until it is reset.
        quira::setExceptionHandler(nullptr);
        base.reset();
        PQfinish(host);
    }

    QStringList column(db::Query& query, const char* name)
    {
        QStringList values;
        for (query.first(); !query.eof(); query.next())
            values << query.fieldByName(QString::fromUtf8(name)).asString();
        return values;
    }

    PGconn* host = nullptr;
    std::unique_ptr<db::Database> base;
    QStringList errors;
};

TEST_F(SortQueryTest, SortsByTheClickedColumnEveryTime)
{
    TF_Consult_Form5 form;
    db::Query query;
    query.sql() << "SELECT * FROM (VALUES (2, 'a'), (3, 'c'), (1, 'b')) AS t(\"Código\", nome)";
    query.open();

    form.CliqueTitulo(query, QString::fromUtf8("Código"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The column is named Código, so this lookup also proves that field names match without regard
    // to case, accented letter included.
    EXPECT_EQ(column(query, "CÓDIGO"), (QStringList{"1", "2", "3"}));

    form.CliqueTitulo(query, "nome");
    form.CliqueTitulo(query, "nome");
    EXPECT_TRUE(errors.isEmpty());
    // Read before column(), which moves the cursor to the end.
    EXPECT_EQ(query.recNo(), 1);  // the grid shows the first row
    EXPECT_EQ(column(query, "NOME"), (QStringList{"a", "b", "c"}));
    // After three clicks a single marker shows that the clause is replaced, not appended.
    EXPECT_EQ(query.sql().count("/* Clausula ORDER BY */"), 1);
    EXPECT_EQ(query.sql().count("/* Clausula WHERE */"), 1);
}

TEST_F(SortQueryTest, UnknownNameGoesToTheErrorHandlerAndTheClauseStays)
{
    TF_Consult_Form5 form;
    db::Query query;
    query.sql() << "SELECT 1 AS nome";
    query.open();
    form.CliqueTitulo(query, "NOME");  // quoted, so the case must match
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("NOME")) << errors[0].toStdString();
    EXPECT_EQ(query.sql().last(), "ORDER BY \"NOME\"");
    EXPECT_FALSE(query.active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
