// A report over a real db::Query: rows in order, the query's filter honoured.
#include "layout_fixture.h"

#include "db/database.h"
#include "db/query.h"
#include "report/query_pipeline.h"
#include "test_database.h"

#include <libpq-fe.h>

using namespace report;

namespace {

class QueryPipelines : public reporttest::ReportTest {};

TEST_F(QueryPipelines, QueryPipelineFeedsGroupsAndHonoursTheFilter)
{
    PGconn* host = PQconnectdb(testsupport::scratchDatabase().toUtf8().constData());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
    {
        db::Database base;
        base.adoptHandle(host);
        db::Query q;
        q.setSql("SELECT * FROM (VALUES (1, 'a', 10.125::numeric), (1, 'b', 2.25), (2, 'c', 3)) v(grp, nome, valor)\n"
                 "ORDER BY grp, nome");
        q.open();
        QueryPipeline rows(q);

        Report r;
        Pipeline& p = r.addPipeline("Q", &rows);
        r.setPipeline(&p);
        Group& g = r.addGroup("grp", "GRP");
        g.header(5).addText("txtGrp", {0, 0, 20, 4}, &p, "GRP", "000");
        r.detail(5).addText("txtNome", {0, 0, 20, 4}, &p, "NOME");
        r.detail(5).addText("txtValor", {30, 0, 20, 4}, &p, "VALOR", "#,0.00");
        g.footer(5).addCalc("sumGrp", {30, 0, 20, 4}, CalcKind::Sum, &p, "VALOR", &g, "#,0.00");

        Document doc = r.generate();
        EXPECT_EQ(reporttest::allTexts(doc),
                  (QStringList{"001", "a", "10,13", "b", "2,25", "12,38", "002", "c", "3,00", "3,00"}));
        // The summary's current row is the last one.
        EXPECT_EQ(q.fieldByName("NOME").asString(), "c");

        q.setFilter("GRP = '2'");
        q.setFiltered(true);
        doc = r.generate();
        EXPECT_EQ(reporttest::allTexts(doc), (QStringList{"002", "c", "3,00", "3,00"}));

        q.close();
        doc = r.generate();  // a closed query reads as no rows
        EXPECT_EQ(doc.pageCount(), 1);
        EXPECT_TRUE(reporttest::allTexts(doc).isEmpty());
    }
    PQfinish(host);
}

// Elements find their field's column once per opened result. Reopening the query with the
// columns in another order, a handler that points an element at another field, an edit in
// memory and a field the result lacks must all read as a lookup by name would.
TEST_F(QueryPipelines, FieldsFoundOnceFollowReopeningHandlersAndEdits)
{
    PGconn* host = PQconnectdb(testsupport::scratchDatabase().toUtf8().constData());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
    {
        db::Database base;
        base.adoptHandle(host);
        db::Query q;
        QueryPipeline rows(q);
        Report r;
        Pipeline& p = r.addPipeline("Q", &rows);
        r.setPipeline(&p);
        Group& g = r.addGroup("grp", "GRP");
        g.header(5).addText("txtGrp", {0, 0, 20, 4}, &p, "grp");  // found ignoring case
        Band& detail = r.detail(5);
        DBText& name = detail.addText("txtNome", {0, 0, 20, 4}, &p, "NOME");
        detail.addText("txtValor", {30, 0, 20, 4}, &p, "VALOR", "#,0.00");
        g.footer(5).addCalc("sumGrp", {30, 0, 20, 4}, CalcKind::Sum, &p, "VALOR", &g, "#,0.00");

        q.setSql("SELECT * FROM (VALUES (1, 'a', 10.125::numeric, 'x'), (1, 'b', NULL, 'y'),\n"
                 "  (2, 'c', -3, 'z')) v(grp, nome, valor, outro) ORDER BY grp, nome");
        q.open();
        EXPECT_EQ(reporttest::allTexts(r.generate()),
                  (QStringList{"1", "a", "10,13", "b", "10,13", "2", "c", "-3,00", "-3,00"}));

        // Same names, other columns and order; the values move with their names.
        q.setSql("SELECT * FROM (VALUES ('w', 0.5::numeric, 'd', 7), ('v', 1234.5, 'e', 7)) v(outro, valor, nome, grp)\n"
                 "ORDER BY nome");
        q.open();
        EXPECT_EQ(reporttest::allTexts(r.generate()),
                  (QStringList{"7", "d", "0,50", "e", "1.234,50", "1.235,00"}));

        // A handler changes an element's field between rows; an edit in memory is read back.
        int row = 0;
        detail.beforePrint = [&] { name.field = ++row == 2 ? QStringLiteral("OUTRO") : QStringLiteral("NOME"); };
        q.first();
        q.setFieldValue("VALOR", 2.5);
        EXPECT_EQ(reporttest::allTexts(r.generate()),
                  (QStringList{"7", "d", "2,50", "v", "1.234,50", "1.237,00"}));

        // A field the result lacks fails as a lookup by name does, also after it was found once,
        // and a later result with it reads again.
        detail.beforePrint = nullptr;
        name.field = QStringLiteral("NOME");
        q.setSql("SELECT 7 AS grp, 'f' AS nome");
        q.open();
        EXPECT_THROW(r.generate(), db::UsageError);
        q.setSql("SELECT 8 AS grp, 'g' AS nome, 1.005::numeric AS valor");
        q.open();
        EXPECT_EQ(reporttest::allTexts(r.generate()), (QStringList{"8", "g", "1,01", "1,01"}));
    }
    PQfinish(host);
}

}  // namespace
