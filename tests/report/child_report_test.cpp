// Child reports inside a group footer: restricted rows, the region below, page flow.
#include "layout_fixture.h"

using namespace report;
using reporttest::allTexts;
using reporttest::findText;

namespace {

constexpr double tol = 0.01;

const QDate d1(2024, 1, 5), d2(2024, 1, 6), d3(2024, 1, 7), d4(2024, 1, 8);

class ChildReports : public reporttest::ReportTest {};

// Two ways to limit the child report to the current date: the child compares a field with the
// master pipeline, or the footer's handler filters the rows themselves. Both must print the same
// report.
enum class Restriction { MasterField, HandlerFilter };

// Sales per billing date; after each date its returns (child report) and a net line (region).
struct DatedReport {
    // The rows are grouped by date in the order given, so equal dates have to be adjacent. The
    // last date has no returns, which covers a footer whose child report prints nothing.
    MemoryRows sales{{"DATA", "VALOR"}, {{d1, 100.0}, {d1, 50.0}, {d2, 70.0}, {d4, 10.0}}};
    // The dates are deliberately out of order: x2 belongs to the first date but follows y1, so
    // picking rows must not stop at the first mismatch. The row z has a date without sales and
    // must never be printed.
    MemoryRows returns{{"DATA", "ITEM", "VALOR"}, {{d1, "x1", 1.0}, {d2, "y1", 5.0}, {d1, "x2", 2.0}, {d3, "z", 9.0}}};
    // The report keeps pointers to the two row sets above, and the handler set in the constructor
    // captures this. An object of this type must therefore stay where it was built and not be
    // copied or moved.
    Report r;
    Pipeline* ps;
    Pipeline* pr;
    Group* date;
    SubReport* sub;
    Region* region;

    explicit DatedReport(Restriction how)
    {
        // With margins of 10 and a page header of 10, the first band on a page starts at 20, the
        // base for the positions checked below.
        r.page.margins = QMarginsF(10, 10, 10, 10);
        ps = &r.addPipeline("Q_Vendas", &sales);
        pr = &r.addPipeline("Q_Devolucoes", &returns);
        r.setPipeline(ps);
        r.pageHeader(10).addLabel("lblCab", {0, 0, 30, 5}, "CAB");
        r.pageFooter(10);
        date = &r.addGroup("grpData", "DATA");
        date->header(5).addText("txtData", {0, 0, 30, 4}, ps, "DATA", "dd/mm/yyyy");
        r.detail(5).addText("txtValor", {50, 0, 30, 4}, ps, "VALOR", "0.00");

        Band& footer = date->footer(12);
        // The 12 mm are only the designed height; the footer has to grow with the number of
        // returns printed inside it.
        footer.stretch = true;
        footer.addLabel("lblTD", {0, 1, 30, 4}, "TD");
        footer.addCalc("sumData", {50, 1, 30, 4}, CalcKind::Sum, ps, "VALOR", date, "0.00");
        sub = &footer.addSubReport("subDevolucoes", {5, 6, 180, 0});
        ChildReport& child = sub->child();
        child.setPipeline(pr);
        child.title(5).addLabel("lblDev", {0, 0, 30, 4}, "DEV");
        child.detail(4).addText("txtItem", {0, 0, 30, 4}, pr, "ITEM");
        child.summary(5).addCalc("sumDev", {45, 0, 30, 4}, CalcKind::Sum, pr, "VALOR", nullptr, "0.00");
        region = &footer.addRegion("rgnLiquido", {0, 7, 190, 5});
        // The region is designed 1 mm below the child report (7 against 6) and moves down by as
        // much as the child grows, so that distance stays.
        region->shiftRelativeTo = sub;
        region->addLabel("lblNet", {0, 0, 30, 4}, "NET");
        region->addVariable("vLiquido", {50, 0, 30, 4}, VariableType::Float, "0.00");

        if (how == Restriction::MasterField)
            child.restrictTo("DATA", ps, "DATA");
        // Runs before the footer prints, which is early enough to filter the rows for the child
        // report and to fill in the net value that the region shows.
        footer.beforePrint = [this, how] {
            const QVariant day = ps->value("DATA");
            if (how == Restriction::HandlerFilter)
                returns.setFilter("DATA", day);
            // Adds up the returns of the current date by comparing each row, so the result is the
            // same whether or not a filter is set. For the first date it is 1 + 2 = 3, and the net
            // value is 150 - 3 = 147.
            double back = 0;
            for (returns.first(); !returns.eof(); returns.next())
                if (sameValue(returns.value("DATA"), day))
                    back += returns.value("VALOR").toDouble();
            // The loop leaves the rows at their end, and the child report reads this same object,
            // so it is set back to the first row.
            returns.first();
            const double sold = r.find<DBCalc>("sumData").result().toDouble();
            r.find<Variable>("vLiquido").setValue(sold - back);
        };
    }
};

TEST_F(ChildReports, ChildReportPrintsItsRowsAndPushesTheRegion)
{
    for (Restriction how : {Restriction::MasterField, Restriction::HandlerFilter}) {
        SCOPED_TRACE(how == Restriction::MasterField ? "restricted by master field" : "filtered by handler");
        DatedReport dr(how);
        const Document doc = dr.r.generate();
        const QStringList expected = {
            "CAB",
            "05/01/2024", "100,00", "50,00", "TD", "150,00", "DEV", "x1", "x2", "3,00", "NET", "147,00",
            "06/01/2024", "70,00", "TD", "70,00", "DEV", "y1", "5,00", "NET", "65,00",
            "08/01/2024", "10,00", "TD", "10,00", "NET", "10,00"};
        EXPECT_EQ(allTexts(doc), expected);

        // Child bands are indented by the child report's left edge.
        EXPECT_NEAR(findText(doc, "x1").command->x, 10 + 5, tol);
        // The region keeps its 1 mm distance below the child report's last band.
        const Command* sumDev = findText(doc, "3,00").command;
        const Command* net = findText(doc, "NET").command;
        // The total stands at the top of the child's 5 mm summary band, so the region starts 5 mm
        // lower plus its distance of 1 mm.
        EXPECT_NEAR(net->y, sumDev->y + 5 + 1, tol);
        // A date without returns: the region follows the footer's top part directly.
        QList<const Command*> tds, nets;
        for (const Command& c : doc.pages[0].commands) {
            if (c.text == "TD")
                tds << &c;
            if (c.text == "NET")
                nets << &c;
        }
        ASSERT_EQ(tds.size(), 3);
        ASSERT_EQ(nets.size(), 3);
        // The label TD sits 1 mm below the footer's top, hence the -1. Adding 6 for the child's
        // place and 1 for the distance gives the region's designed position, because an empty
        // child takes up no height.
        EXPECT_NEAR(nets[2]->y, tds[2]->y - 1 + 6 + 1, tol);
        // The next date starts below the grown footer (region bottom 5 mm below its top).
        EXPECT_NEAR(findText(doc, "06/01/2024").command->y, nets[0]->y + 5, tol);
    }
}

TEST_F(ChildReports, ChildReportFlowsOverPagesWithTheRegionAfterIt)
{
    DatedReport dr(Restriction::MasterField);
    // Together with x1 and x2 this makes 82 rows of 4 mm, or 328 mm, more than a page can hold.
    // The returns add up to 1 + 2 + 80 = 83.
    for (int i = 0; i < 80; ++i)
        dr.returns.append({d1, QStringLiteral("r%1").arg(i, 2, 10, QChar(u'0')), 1.0});
    const Document doc = dr.r.generate();
    ASSERT_GE(doc.pageCount(), 2);
    for (int p = 0; p < doc.pageCount(); ++p)
        EXPECT_EQ(doc.texts(p).first(), "CAB");
    const auto last = findText(doc, "r79");
    const auto sum = findText(doc, "83,00");
    const auto net = findText(doc, "NET");
    ASSERT_TRUE(last.command && sum.command && net.command);
    EXPECT_GT(last.page, 0);
    // The region must follow the child's end onto its page and not stay on the page where the
    // footer began.
    EXPECT_EQ(net.page, sum.page);
    EXPECT_NEAR(net.command->y, sum.command->y + 6, tol);
    EXPECT_EQ(findText(doc, "67,00").page, net.page);  // 150 - 83
}

TEST_F(ChildReports, KeepTogetherChildMovesWhole)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept together" : "split");
        DatedReport dr(Restriction::MasterField);
        // 46 more rows on the first date: its footer starts at 20 + 5 + 48 * 5 = 265, the
        // child report at 271 and needs 18 mm of the 6 left above the page footer.
        for (int i = 0; i < 46; ++i)
            dr.sales.append({d1, 1.0});
        // Sorted input: move the d1 rows to the front.
        MemoryRows sorted({"DATA", "VALOR"});
        std::vector<std::vector<QVariant>> all;
        for (dr.sales.first(); !dr.sales.eof(); dr.sales.next())
            all.push_back({dr.sales.value("DATA"), dr.sales.value("VALOR")});
        // A stable sort leaves rows of the same date in their order, so only the dates move.
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a[0].toDate() < b[0].toDate(); });
        for (auto& row : all)
            sorted.append(row);
        // The pipeline is pointed at the sorted rows after the report was built, so they have to
        // live until generate has finished.
        dr.ps->setSource(&sorted);
        dr.sub->keepTogether = keep;
        const Document doc = dr.r.generate();
        const auto dev = findText(doc, "DEV");
        ASSERT_TRUE(dev.command);
        if (keep) {
            EXPECT_EQ(dev.page, 1);
            // Page numbers count from zero, and 20 is the first position below the page header on
            // the second page.
            EXPECT_NEAR(dev.command->y, 20, tol);
        } else {
            EXPECT_EQ(dev.page, 0);
            // The child report needs 5 + 2 * 4 + 5 = 18 mm. When it may split, its 5 mm title
            // still fits into the remaining 6 mm at 265 + 6 = 271, and the items go over to the
            // next page.
            EXPECT_NEAR(dev.command->y, 271, tol);
            EXPECT_EQ(findText(doc, "x2").page, 1);
        }
    }
}

}  // namespace

namespace {

// The synthetic summary's shape: a child report, a region below it, a second child report
// below the region that moves whole to the next page rather than split.
TEST_F(ChildReports, RegionAndSecondChildFollowTheFirstChild)
{
    MemoryRows sales({"VALOR"}, {{10.0}, {20.0}});
    MemoryRows returns({"ITEM"}, {{"dev1"}, {"dev2"}, {"dev3"}});
    MemoryRows lines({"LINHA"}, {{"linha A"}, {"linha B"}});
    Report r;
    r.page.margins = QMarginsF(10, 10, 10, 10);
    Pipeline& ps = r.addPipeline("Q_Vendas", &sales);
    Pipeline& pr = r.addPipeline("Q_Devolucoes", &returns);
    Pipeline& pl = r.addPipeline("Q_Linhas", &lines);
    r.setPipeline(&ps);
    r.detail(5).addText("txtValor", {0, 0, 30, 4}, &ps, "VALOR", "0.00");
    Band& summary = r.summary(30);
    summary.stretch = true;
    summary.addLabel("lblTotal", {0, 1, 30, 4}, "Total Geral:");
    // The designed height of 1 mm counts only for distances: it puts the child's designed bottom
    // at 13.7, from which the gap to the region is measured.
    SubReport& first = summary.addSubReport("subDevolucoes", {0, 12.7, 190, 1});
    first.child().setPipeline(&pr);
    first.child().detail(4).addText("txtItem", {0, 0, 30, 4}, &pr, "ITEM");
    Region& region = summary.addRegion("rgnLiquido", {0, 15, 190, 6});
    region.shiftRelativeTo = &first;
    region.addLabel("lblLiquido", {0, 1, 30, 4}, "Total Líquido:");
    SubReport& second = summary.addSubReport("subResumo", {0, 23, 190, 1});
    // The shifts form a chain: growth of the first child moves the region, and the region moves
    // this child. Without this link the second child would keep its designed place while the
    // region came down on it.
    second.shiftRelativeTo = &region;
    second.keepTogether = true;
    second.child().setPipeline(&pl);
    second.child().title(6).addLabel("lblResumo", {0, 0, 60, 5}, "Resumo por Linha");
    second.child().detail(4).addText("txtLinha", {0, 0, 30, 4}, &pl, "LINHA");

    const Document doc = r.generate();
    EXPECT_EQ(allTexts(doc), (QStringList{"10,00", "20,00", "Total Geral:", "dev1", "dev2", "dev3", "Total Líquido:",
                                          "Resumo por Linha", "linha A", "linha B"}));
    // Summary at 20; first child at 20 + 12.7; three rows of 4 mm; region 1 mm (15 - 14)
    // below; second child 2 mm (23 - 21) below the region's 6 mm.
    const double summaryTop = 20;
    EXPECT_NEAR(findText(doc, "dev1").command->y, summaryTop + 12.7, tol);
    // Three rows take 12 mm, and the designed gap is 15 - 13.7 = 1.3 mm, so the region starts at
    // 20 + 12.7 + 12 + 1.3 = 46. Its label is 1 mm lower at 47, and the second child begins at 46
    // + 6 + 2 = 54.
    const double regionTop = summaryTop + 12.7 + 12 + (15 - 13.7);
    EXPECT_NEAR(findText(doc, "Total Líquido:").command->y, regionTop + 1, tol);
    EXPECT_NEAR(findText(doc, "Resumo por Linha").command->y, regionTop + 6 + (23 - 21), tol);
}

}  // namespace
