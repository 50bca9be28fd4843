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

}  // namespace
