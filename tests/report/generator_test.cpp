// Generation: positions, groups, aggregates, page breaks, passes and handlers.
#include "layout_fixture.h"

#include <QBuffer>
#include <QImage>
#include "report/text_metrics.h"

using namespace report;
using reporttest::findText;
using reporttest::allTexts;

namespace {

// Tolerance for positions and sizes, in millimetres.
constexpr double tol = 0.01;

class Generation : public reporttest::ReportTest {};

TEST_F(Generation, ElementsLandAtTheirPositions)
{
    MemoryRows rows({"NAME", "VALUE"}, {{"Ana", 10.5}, {"Bia", 20.25}, {"Caio", -3.0}});
    Report r;
    // The order is left, top, right, bottom. Bands therefore start at x 10, and the first detail
    // at y 12 + 20 = 32.
    r.page.margins = QMarginsF(10, 12, 10, 15);
    Pipeline& p = r.addPipeline("Q", &rows);
    r.setPipeline(&p);
    Band& header = r.pageHeader(20);
    header.addLabel("lblTitle", {5, 3, 100, 6}, "Vendas", Font{"Arial", 14, true});
    header.addLine("ruleTop", {0, 18, 190, 1}, 0.75);
    Band& detail = r.detail(5);
    detail.addText("txtName", {0, 1, 40, 4}, &p, "NAME");
    detail.addText("txtValue", {150, 1, 30, 4}, &p, "VALUE", "#,0.00;-#,0.00", {}, Qt::AlignRight);
    r.pageFooter(8).addSystemVariable("sysPage", {170, 2, 20, 4}, SystemKind::PageNumber, {}, {}, Qt::AlignRight);

    const Document doc = r.generate();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NEAR(doc.paperSize.width(), 210, tol);
    EXPECT_NEAR(doc.paperSize.height(), 297, tol);

    // Band offsets are added to the margins: x is 10 + 5 and y is 12 + 3, both 15.
    const Command* title = findText(doc, "Vendas").command;
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->x, 15, tol);
    EXPECT_NEAR(title->y, 15, tol);
    EXPECT_NEAR(title->w, 100, tol);
    // For a text command, style is an index into the document's fonts.
    EXPECT_EQ(doc.fonts[size_t(title->style)], (Font{"Arial", 14, true}));

    struct Expect {
        const char* text;
        double x, y, w;
        Qt::Alignment align;
    };
    // Texts sit 1 mm into 5 mm rows, hence y 33, 38 and 43. The footer is placed from the bottom
    // edge: 297 less the 15 mm margin and its own 8 mm, plus the 2 mm offset, is 276.
    const Expect expected[] = {
        {"Ana", 10, 33, 40, Qt::AlignLeft},     {"10,50", 160, 33, 30, Qt::AlignRight},
        {"Bia", 10, 38, 40, Qt::AlignLeft},     {"20,25", 160, 38, 30, Qt::AlignRight},
        {"Caio", 10, 43, 40, Qt::AlignLeft},    {"-3,00", 160, 43, 30, Qt::AlignRight},
        {"1", 180, 297 - 15 - 8 + 2, 20, Qt::AlignRight},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.text);
        const Command* c = findText(doc, e.text).command;
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->x, e.x, tol);
        EXPECT_NEAR(c->y, e.y, tol);
        EXPECT_NEAR(c->w, e.w, tol);
        // The mask leaves out the vertical flags, which this table does not check.
        EXPECT_EQ(c->align & Qt::AlignHorizontal_Mask, e.align);
    }

    const auto& commands = doc.pages[0].commands;
    auto rule = std::find_if(commands.begin(), commands.end(),
                             [](const Command& c) { return c.kind == Command::Kind::Line; });
    ASSERT_NE(rule, commands.end());
    EXPECT_NEAR(rule->x, 10, tol);
    // The weight is in points and the command's y is the middle of the stroke: 0.75 pt is 0.265
    // mm, so the line lies 0.132 mm below the top of its box, at 30.132.
    EXPECT_NEAR(rule->y, 12 + 18 + 0.75 * 25.4 / 72 / 2, tol);
    EXPECT_NEAR(rule->w, 190, tol);
    EXPECT_NEAR(rule->weight, 0.75, tol);
}

// Region / client groups with headers, footers and aggregates of each level.
struct GroupedReport {
    // Rows must come sorted by region and then client, because groups break when the value changes
    // from one row to the next. The sums are easy to check: Norte 35, Sul 7, total 42.
    MemoryRows rows{{"REGIAO", "CLIENTE", "VALOR"},
                    {{"Norte", "A", 10.0}, {"Norte", "A", 20.0}, {"Norte", "B", 5.0},
                     {"Sul", "C", 1.0}, {"Sul", "C", 2.0}, {"Sul", "D", 4.0}}};
    Report r;

    GroupedReport()
    {
        Pipeline& p = r.addPipeline("Q", &rows);
        r.setPipeline(&p);
        // The order of the addGroup calls sets the nesting: the region added first is the outer
        // group, the client the inner one.
        Group& region = r.addGroup("grpRegiao", "REGIAO");
        Group& client = r.addGroup("grpCliente", "CLIENTE");
        // Asking for a band a second time returns the one already made, so these calls add two
        // elements to a single header.
        region.header(5).addLabel("lblHR", {0, 0, 10, 4}, "HR");
        region.header(5).addText("txtHR", {10, 0, 30, 4}, &p, "REGIAO");
        client.header(5).addLabel("lblHC", {0, 0, 10, 4}, "HC");
        client.header(5).addText("txtHC", {10, 0, 30, 4}, &p, "CLIENTE");
        r.detail(5).addText("txtValor", {50, 0, 30, 4}, &p, "VALOR", "0.00");
        Band& fc = client.footer(5);
        fc.addLabel("lblFC", {0, 0, 10, 4}, "FC");
        fc.addText("txtFC", {10, 0, 30, 4}, &p, "CLIENTE");
        // The group passed here is the scope of the aggregate, which starts again with each
        // client; nullptr in the summary means the whole report.
        fc.addCalc("sumCliente", {50, 0, 30, 4}, CalcKind::Sum, &p, "VALOR", &client, "0.00");
        fc.addCalc("countCliente", {90, 0, 30, 4}, CalcKind::Count, &p, "VALOR", &client);
        Band& fr = region.footer(5);
        fr.addLabel("lblFR", {0, 0, 10, 4}, "FR");
        fr.addText("txtFR", {10, 0, 30, 4}, &p, "REGIAO");
        fr.addCalc("sumRegiao", {50, 0, 30, 4}, CalcKind::Sum, &p, "VALOR", &region, "0.00");
        fr.addCalc("avgRegiao", {90, 0, 30, 4}, CalcKind::Average, &p, "VALOR", &region, "0.00");
        Band& summary = r.summary(5);
        summary.addLabel("lblS", {0, 0, 10, 4}, "S");
        summary.addCalc("sumTotal", {50, 0, 30, 4}, CalcKind::Sum, &p, "VALOR", nullptr, "0.00");
        summary.addCalc("avgTotal", {90, 0, 30, 4}, CalcKind::Average, &p, "VALOR", nullptr, "0.00");
    }
};

TEST_F(Generation, GroupsBreakInOrderWithTheirAggregates)
{
    GroupedReport g;
    const Document doc = g.r.generate();
    // Inner footers print before outer ones, and a new region opens a new client group as well.
    // Averages are taken over rows, not over the clients' sums: 35 / 3 is 11,67 for Norte, 7 / 3
    // is 2,33 for Sul and 42 / 6 is 7,00 overall.
    const QStringList expected = {
        "HR", "Norte", "HC", "A", "10,00", "20,00", "FC", "A", "30,00", "2",
        "HC", "B", "5,00", "FC", "B", "5,00", "1",
        "FR", "Norte", "35,00", "11,67",
        "HR", "Sul", "HC", "C", "1,00", "2,00", "FC", "C", "3,00", "2",
        "HC", "D", "4,00", "FC", "D", "4,00", "1",
        "FR", "Sul", "7,00", "2,33",
        "S", "42,00", "7,00"};
    EXPECT_EQ(allTexts(doc), expected);
}

TEST_F(Generation, SecondRunStartsAggregatesAgain)
{
    GroupedReport g;
    g.r.generate();
    // The same report object is generated again. Sums left over from the first run would double
    // the total to 84,00.
    const Document doc = g.r.generate();
    EXPECT_TRUE(findText(doc, "42,00").command);
    EXPECT_FALSE(findText(doc, "84,00").command);
}

// Page 297 mm, margins 10, page header and footer 10 mm: bands fill y 20..277.
struct PagedReport {
    MemoryRows rows{{"GRUPO", "ITEM"}};
    Report r;
    Pipeline* p;
    Group* group;

    // Takes pairs of group name and row count, and names the items "G1-1", "G1-2" and so on. A
    // group fills 20 mm for its header and footer plus detailHeight for each row. The tests change
    // options through group and r before they call generate().
    PagedReport(const std::vector<std::pair<QString, int>>& groups, double detailHeight)
    {
        for (const auto& [name, count] : groups)
            for (int i = 1; i <= count; ++i)
                rows.append({name, name + "-" + QString::number(i)});
        r.page.margins = QMarginsF(10, 10, 10, 10);
        p = &r.addPipeline("Q", &rows);
        r.setPipeline(p);
        r.pageHeader(10).addLabel("lblCabecalho", {0, 0, 100, 5}, "CABEÇALHO");
        r.pageFooter(10).addSystemVariable("sysPagina", {150, 2, 40, 5}, SystemKind::PageNOfM);
        group = &r.addGroup("grp", "GRUPO");
        group->header(10).addText("txtGrupo", {0, 0, 50, 5}, p, "GRUPO");
        group->footer(10).addLabel("lblFim", {0, 0, 50, 5}, "fim");
        r.detail(detailHeight).addText("txtItem", {10, 0, 50, 5}, p, "ITEM");
    }
};

TEST_F(Generation, KeepTogetherMovesAGroupThatDoesNotFit)
{
    struct Case {
        const char* name;
        bool keepTogether;
        std::vector<std::pair<QString, int>> groups;
        const char* watched;
        // Page index counted from 0, and the expected top of the watched group's header on that
        // page.
        int page;
        double y;
    };
    // Bands start at y 20 and have 257 mm. In the first two cases G1 ends at 20 + 180 = 200, so G2
    // either starts there or moves to the top of the next page.
    const Case cases[] = {
        // G1 takes 10 + 4 * 40 + 10 = 180 mm; G2 needs 140 more and 77 are left.
        {"moved to the next page", true, {{"G1", 4}, {"G2", 3}}, "G2", 1, 20},
        {"split without keep-together", false, {{"G1", 4}, {"G2", 3}}, "G2", 0, 200},
        // G2 needs 340 mm, more than an empty page holds: it starts where it is.
        {"too tall for any page stays", true, {{"G1", 2}, {"G2", 8}}, "G2", 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedReport pr(c.groups, 40);
        // The report is built anew for each case, so neither the option nor the rows carry over.
        pr.group->keepTogether = c.keepTogether;
        const Document doc = pr.r.generate();
        const auto found = findText(doc, c.watched);
        ASSERT_TRUE(found.command);
        EXPECT_EQ(found.page, c.page);
        EXPECT_NEAR(found.command->y, c.y, tol);
    }
}

TEST_F(Generation, OverflowRepeatsPageHeaderAndGroupHeader)
{
    // G1 alone needs 10 + 70 * 5 + 10 = 370 mm against 257 on a page. The first page has room for
    // its header and 49 rows, so page 2 must open in the middle of G1.
    PagedReport pr({{"G1", 70}, {"G2", 20}}, 5);
    pr.group->reprintHeader = true;
    Band& summary = pr.r.summary(40);
    summary.addLabel("lblResumo", {0, 0, 50, 5}, "RESUMO");
    const Document doc = pr.r.generate();
    ASSERT_GE(doc.pageCount(), 2);

    for (int page = 0; page < doc.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const QStringList texts = doc.texts(page);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), "CABEÇALHO");
        // The total has to be right on page 1 too, although it is known only once the last page
        // has been laid out.
        EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de %2").arg(page + 1).arg(doc.pageCount())));
        // Band positions never cross the page footer's top.
        for (const Command& c : doc.pages[size_t(page)].commands) {
            // The page number is printed inside the footer, below y 277, and is the one text the
            // limit does not apply to.
            if (c.text != QStringLiteral("Página %1 de %2").arg(page + 1).arg(doc.pageCount())) {
                EXPECT_LE(c.y + c.h, 277 + tol) << c.text.toStdString();
            }
        }
    }
    // Page 2 continues G1: its header comes back right below the page header.
    const QStringList second = doc.texts(1);
    ASSERT_GE(second.size(), 3);
    EXPECT_EQ(second[1], "G1");
    // The dash in "G1-" separates items from the reprinted group header, whose text is just "G1".
    const Command* firstItem = nullptr;
    for (const Command& c : doc.pages[1].commands)
        if (c.text.startsWith("G1-")) {
            firstItem = &c;
            break;
        }
    ASSERT_TRUE(firstItem);
    EXPECT_NEAR(firstItem->y, 30, tol);  // margin 10 + page header 10 + group header 10

    // Every row once, in order; the summary after the last detail.
    QStringList items = reporttest::textsStarting(doc, "G");
    items.removeAll("G1");
    items.removeAll("G2");
    ASSERT_EQ(items.size(), 90);
    EXPECT_EQ(items.first(), "G1-1");
    EXPECT_EQ(items.last(), "G2-20");
    const QStringList all = allTexts(doc);
    // Comparing last positions proves that no detail follows the summary, even if a text occurred
    // more than once.
    EXPECT_GT(all.lastIndexOf("RESUMO"), all.lastIndexOf("G2-20"));
    EXPECT_EQ(findText(doc, "RESUMO").page, doc.pageCount() - 1);
}

TEST_F(Generation, TwoPassesRunHandlersTwiceAndKeepTheLastPass)
{
    PagedReport pr({{"G1", 3}}, 100);
    pr.r.passes = 2;
    int reportCalls = 0, detailCalls = 0, headerCalls = 0;
    std::vector<int> countsSeenInPass2;
    // detail(100) returns the band PagedReport has already made, so the variable joins the
    // existing item text.
    Variable& pass = pr.r.detail(100).addVariable("vPasso", {100, 0, 20, 5}, VariableType::Integer);
    pr.r.beforePrint = [&] { ++reportCalls; };
    pr.r.pageHeaderBand()->beforePrint = [&] { ++headerCalls; };
    pr.r.detailBand()->beforePrint = [&] {
        ++detailCalls;
        // Prints the pass number on each row, which later shows which pass the kept commands come
        // from.
        pass.setValue(pr.r.currentPass());
        if (pr.r.secondPass())
            countsSeenInPass2.push_back(pr.r.pageCount());
    };
    const Document doc = pr.r.generate();

    // 10 + 3 * 100 + 10 = 320 mm of bands on 257 mm pages: two pages.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(reportCalls, 2);
    // Handlers run again in the second pass: 3 rows twice make 6 detail calls, and 2 pages twice
    // make 4 header calls.
    EXPECT_EQ(detailCalls, 6);
    EXPECT_EQ(headerCalls, 4);
    EXPECT_EQ(countsSeenInPass2, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(reporttest::textsStarting(doc, "G1-").size(), 3);
    // Only complete texts are counted, so "Página 1 de 2" does not interfere. Three times "2" and
    // no "1" mean that the first pass left nothing in the document.
    EXPECT_EQ(allTexts(doc).count("2"), 3);
    EXPECT_EQ(allTexts(doc).count("1"), 0);
    EXPECT_TRUE(findText(doc, "Página 2 de 2").command);
    // Outside generate() there is no current pass, and the number goes back to 0.
    EXPECT_EQ(pr.r.currentPass(), 0);
}

TEST_F(Generation, HandlersChangeElementsWhileGenerating)
{
    MemoryRows rows({"NOME", "APELIDO", "VALOR"}, {{"Ana", "Aninha", 2.5}, {"Bia", "Bibi", -1.0}, {"Caio", "Caiozinho", 4.0}});
    Report r;
    Pipeline& p = r.addPipeline("Q", &rows);
    r.setPipeline(&p);
    r.title(10).addLabel("lblTitulo", {0, 0, 100, 5}, "desenho");
    r.title(10).addLabel("lblEscondido", {0, 5, 100, 5}, "escondido");
    Band& detail = r.detail(5);
    detail.addText("txtNome", {0, 0, 40, 5}, &p, "NOME");
    detail.addVariable("vDobro", {50, 0, 30, 5}, VariableType::Integer, "#,0");
    // The report's handler runs before the bands are laid out, so a new caption, a hidden label
    // and even another field name take effect from the first row on.
    r.beforePrint = [&] {
        r.find<Label>("lblTitulo").caption = "Título trocado";
        r.find<Label>("lblEscondido").visible = false;
        r.find<DBText>("txtNome").field = "APELIDO";
    };
    detail.beforePrint = [&] {
        // In a detail handler the pipeline stands on the row about to be printed.
        const double v = p.value("VALOR").toDouble();
        r.find<Variable>("vDobro").setValue(v * 1.0);
        // Set for each row in both directions, because visibility stays as it was left: hiding the
        // text for Bia alone would also lose Caio.
        r.find<DBText>("txtNome").visible = v >= 0;
    };
    const Document doc = r.generate();
    // An integer variable rounds half away from zero, so 2.5 prints as 3. Hiding the name does not
    // hide the variable beside it, which still prints -1.
    EXPECT_EQ(allTexts(doc), (QStringList{"Título trocado", "Aninha", "3", "-1", "Caiozinho", "4"}));
    EXPECT_THROW(r.find<Label>("naoExiste"), LayoutError);
    EXPECT_THROW(r.find<Label>("txtNome"), LayoutError);
}

TEST_F(Generation, HiddenBandTakesNoSpace)
{
    MemoryRows rows({"V"}, {{1.0}, {-1.0}, {2.0}});
    Report r;
    r.page.margins = QMarginsF(10, 10, 10, 10);
    Pipeline& p = r.addPipeline("Q", &rows);
    r.setPipeline(&p);
    Band& detail = r.detail(5);
    detail.addText("txtV", {0, 0, 40, 5}, &p, "V", "0");
    // The handler runs even while the band is hidden; otherwise the -1.0 row would switch it off
    // for good and the last row would not print.
    detail.beforePrint = [&] { detail.visible = p.value("V").toDouble() >= 0; };
    const Document doc = r.generate();
    detail.visible = true;
    EXPECT_EQ(allTexts(doc), (QStringList{"1", "2"}));
    // The second visible row follows directly on the first, at 10 + 5 = 15; a gap left for the
    // hidden row would put it at 20.
    EXPECT_NEAR(findText(doc, "2").command->y, 15, tol);
}

TEST_F(Generation, MemoStretchesItsBandAndShiftsElementsBelow)
{
    const QString longText = QString("palavra ").repeated(40).trimmed();
    MemoryRows rows({"DESCRICAO"}, {{longText}, {"curta"}});
    Report r;
    r.page.margins = QMarginsF(10, 10, 10, 10);
    Pipeline& p = r.addPipeline("Q", &rows);
    r.setPipeline(&p);
    Band& detail = r.detail(6);
    // The band may grow with its content; its 6 mm are only the starting height.
    detail.stretch = true;
    Memo& memo = detail.addMemo("memo", {0, 1, 40, 4}, &p, "DESCRICAO", Font{"Arial", 8});
    Label& below = detail.addLabel("lblAbaixo", {0, 5, 40, 1}, "abaixo");
    // The label moves down by as much as the memo grows. The memo's designed bottom is 1 + 4 = 5,
    // the label's own top, so the gap to be kept is 0.
    below.shiftRelativeTo = &memo;
    DBText& cut = detail.addText("txtCortado", {100, 1, 40, 4}, &p, "DESCRICAO", {}, Font{"Arial", 8});
    cut.wordWrap = true;
    const Document doc = r.generate();

    int memoLines = 0;
    double lastMemoBottom = 0;
    // Each wrapped line is a command of its own. The memo stands at x 10 and the cut text at x
    // 110, so x tells apart the two copies of the same field.
    for (const Command& c : doc.pages[0].commands)
        if (c.text.startsWith("palavra") && c.x < 50) {
            ++memoLines;
            lastMemoBottom = std::max(lastMemoBottom, double(c.y + c.h));
        }
    EXPECT_GT(memoLines, 3);
    const Command* abaixo = findText(doc, "abaixo").command;
    ASSERT_TRUE(abaixo);
    EXPECT_NEAR(abaixo->y, lastMemoBottom, tol);  // design gap 0 below the memo
    // The second row starts below the grown first row (memo, then the 1 mm label); its memo
    // sits 1 mm into the band.
    const Command* second = findText(doc, "curta").command;
    ASSERT_TRUE(second);
    // Both the memo and the cut text print "curta" 1 mm into the band, so either match gives the
    // same y.
    EXPECT_NEAR(second->y, lastMemoBottom + 1 + 1, tol);
    // A word-wrapped text without stretch keeps to its box: one line fits in 4 mm.
    int cutLines = 0;
    for (const Command& c : doc.pages[0].commands)
        if (c.text.startsWith("palavra") && c.x > 100)
            ++cutLines;
    EXPECT_EQ(cutLines, 1);
}

TEST_F(Generation, GraphicElementsBecomeCommands)
{
    // Twice as wide as high, so that stretching it into a box of another shape shows.
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png, bmp;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        red.save(&b, "PNG");
        QBuffer c(&bmp);
        c.open(QIODevice::WriteOnly);
        red.save(&c, "BMP");
    }
    Report r;
    r.page.margins = QMarginsF(0, 0, 0, 0);
    Band& title = r.title(40);
    Image& logo = title.addImage("imgLogo", {3.2, 0.8, 37.6, 23.5});
    EXPECT_TRUE(logo.loadFromData(png));
    Image& logo2 = title.addImage("imgLogo2", {50, 0, 10, 10});
    EXPECT_TRUE(logo2.loadFromData(bmp));
    // Bytes that are no image are reported by the return value, without an exception; imgLogo2
    // still counts among the image commands below.
    EXPECT_FALSE(logo2.loadFromData("not an image"));
    title.addShape("shpCodigo", {100, 0, 15.9, 6}, qRgb(0xEE, 0xEE, 0xEE));
    title.addCheckBox("chkVendas", {120, 0, 3, 3}, true);
    title.addCheckBox("chkTransf", {130, 0, 3, 3}, false);
    // There is no pipeline and no detail band here: a title alone is enough for one page.
    const Document doc = r.generate();
    ASSERT_EQ(doc.pageCount(), 1);
    int images = 0, rects = 0, checked = 0, unchecked = 0;
    for (const Command& c : doc.pages[0].commands) {
        switch (c.kind) {
        case Command::Kind::Image:
            ++images;
            // Commands follow the order in which the elements were added, so the first image is
            // imgLogo. For images, style is an index into the document's images.
            if (images == 1) {
                EXPECT_NEAR(c.x, 3.2, tol);
                EXPECT_NEAR(c.w, 37.6, tol);
                EXPECT_NEAR(c.h, 23.5, tol);  // stretched, aspect not kept
                EXPECT_EQ(doc.images[size_t(c.style)].pixelColor(0, 0), QColor(Qt::red));
            }
            break;
        case Command::Kind::Rect:
            ++rects;
            // A shape turns into a filled rectangle, and its weight of 0 means that no outline is
            // asked for.
            EXPECT_EQ(c.fill, qRgb(0xEE, 0xEE, 0xEE));
            EXPECT_EQ(c.weight, 0);
            break;
        case Command::Kind::CheckBox:
            (c.checked ? checked : unchecked)++;
            EXPECT_NEAR(c.w, 3, tol);
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(images, 2);
    EXPECT_EQ(rects, 1);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(unchecked, 1);
}

TEST_F(Generation, EmptyReportPrintsOnePageWithTitleAndSummary)
{
    MemoryRows rows({"V"});
    Report r;
    Pipeline& p = r.addPipeline("Q", &rows);
    r.setPipeline(&p);
    r.title(5).addLabel("lblT", {0, 0, 40, 5}, "título");
    r.detail(5).addText("txtV", {0, 0, 40, 5}, &p, "V");
    r.summary(5).addCalc("sumV", {0, 0, 40, 5}, CalcKind::Sum, &p, "V", nullptr, "0.00");
    const Document doc = r.generate();
    EXPECT_EQ(doc.pageCount(), 1);
    // A sum over no rows prints as zero rather than blank, and the detail band leaves no trace.
    EXPECT_EQ(allTexts(doc), (QStringList{"título", "0,00"}));
}

}  // namespace

namespace {

TEST_F(Generation, BandTallerThanAPageContinuesOnTheNextPages)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("linha %1").arg(i);
    // The first row's memo holds 150 lines, far more than the 257 mm between header and footer can
    // take. The second row checks that printing carries on normally afterwards.
    MemoryRows rows({"TEXTO"}, {{lines.join('\n')}, {"depois"}});
    Report r;
    r.page.margins = QMarginsF(10, 10, 10, 10);
    Pipeline& p = r.addPipeline("Q", &rows);
    r.setPipeline(&p);
    r.pageHeader(10).addLabel("lblCab", {0, 0, 50, 5}, "CAB");
    // An empty footer still reserves its 10 mm, which puts the lower limit for bands at 297 - 10 -
    // 10 = 277.
    r.pageFooter(10);
    Band& detail = r.detail(5);
    detail.stretch = true;
    detail.addMemo("memo", {0, 0, 100, 5}, &p, "TEXTO", Font{"Arial", 10});
    const Document doc = r.generate();

    ASSERT_GE(doc.pageCount(), 2);
    QStringList printed;
    for (int page = 0; page < doc.pageCount(); ++page) {
        EXPECT_EQ(doc.texts(page).first(), "CAB");
        for (const Command& c : doc.pages[size_t(page)].commands) {
            if (c.text.startsWith("linha")) {
                printed << c.text;
                EXPECT_GE(c.y, 20 - tol);
                // Together with the lower bound this shows that the break falls between lines:
                // none is cut by the footer or runs into the header.
                EXPECT_LE(c.y + c.h, 277 + tol);
            }
        }
    }
    // Comparing the full list catches a line lost, repeated or moved at a page break.
    EXPECT_EQ(printed, lines);
    EXPECT_EQ(findText(doc, "depois").page, doc.pageCount() - 1);
}

TEST_F(Generation, AutoSizeKeepsTheAnchoredEdge)
{
    Report r;
    r.page.margins = QMarginsF(0, 0, 0, 0);
    Band& title = r.title(10);
    Label& left = title.addLabel("lblEsquerda", {10, 0, 80, 5}, "usuário", Font{"Arial", 8});
    Label& right = title.addLabel("lblDireita", {100, 0, 80, 5}, "usuário", Font{"Arial", 8}, Qt::AlignRight);
    // The box shrinks to the width of its text. Alignment decides which edge stays: x 10 for the
    // left label, 100 + 80 = 180 for the right one.
    left.autoSize = right.autoSize = true;
    const Document doc = r.generate();
    const auto& commands = doc.pages[0].commands;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_NEAR(commands[0].x, 10, tol);
    EXPECT_GT(commands[0].w, 5);
    EXPECT_LT(commands[0].w, 20);
    EXPECT_NEAR(commands[1].x + commands[1].w, 180, tol);
    // The same text in the same font must measure the same, whichever edge is held.
    EXPECT_NEAR(commands[1].w, commands[0].w, tol);
}

TEST_F(Generation, ShrinkToFitKeepsAWideFigureInsideItsBox)
{
    Report r;
    r.page.margins = QMarginsF(0, 0, 0, 0);
    Band& title = r.title(10);
    // The same font and box width serve all three labels, so only the text and the option can make
    // a difference.
    const Font five{"Arial", 5, true};
    Label& wide = title.addLabel("lblLargo", {10, 0, 11.4, 3}, "206.722.844,00", five, Qt::AlignRight);
    Label& narrow = title.addLabel("lblEstreito", {30, 0, 11.4, 3}, "2.067,44", five, Qt::AlignRight);
    title.addLabel("lblSemAjuste", {50, 0, 11.4, 3}, "206.722.844,00", five, Qt::AlignRight);
    wide.shrinkToFit = narrow.shrinkToFit = true;
    const Document doc = r.generate();
    const auto& commands = doc.pages[0].commands;
    ASSERT_EQ(commands.size(), 3u);
    // Measures text in millimetres, the unit of the boxes, so widths compare directly with 11.4.
    TextMetrics metrics;
    // The wide figure prints smaller, narrow enough for its box, and keeps its box and edge.
    const Font& shrunk = doc.fonts[size_t(commands[0].style)];
    // A smaller size needs an entry of its own in the document's fonts; the two labels below must
    // still point to the unchanged one. The size is not expected to fall under 3 pt.
    EXPECT_LT(shrunk.size, 5);
    EXPECT_GE(shrunk.size, 3);
    EXPECT_LE(metrics.width(shrunk, commands[0].text), 11.4);
    EXPECT_NEAR(commands[0].x + commands[0].w, 21.4, tol);
    // A figure that fits, and one without the option, keep the layout's size.
    EXPECT_EQ(doc.fonts[size_t(commands[1].style)], five);
    EXPECT_EQ(doc.fonts[size_t(commands[2].style)], five);
    // Confirms that the text really is too wide at 5 pt; without this the shrinking above would
    // prove nothing.
    EXPECT_GT(metrics.width(five, commands[2].text), 11.4);
}

TEST_F(Generation, PaperSizesFollowTheOrientation)
{
    struct Case {
        Paper paper;
        Orientation orientation;
        double width, height;
    };
    // Landscape swaps width and height of the same paper. The two sides differ in each format, so
    // a missing swap is noticed.
    const Case cases[] = {{Paper::A4, Orientation::Portrait, 210, 297}, {Paper::A4, Orientation::Landscape, 297, 210},
                          {Paper::Letter, Orientation::Portrait, 215.9, 279.4},
                          {Paper::Letter, Orientation::Landscape, 279.4, 215.9}};
    for (const Case& c : cases) {
        Report r;
        r.page.paper = c.paper;
        r.page.orientation = c.orientation;
        // A footer alone is enough to produce a page, and its position depends directly on the
        // paper height.
        r.pageFooter(10).addLabel("lblRodape", {0, 0, 10, 5}, "rodapé");
        const Document doc = r.generate();
        EXPECT_NEAR(doc.paperSize.width(), c.width, tol);
        EXPECT_NEAR(doc.paperSize.height(), c.height, tol);
        // No margins are set, so the default of 6.35 mm applies: the 10 mm footer starts at 280.65
        // on upright A4 and at 193.65 on its side.
        EXPECT_NEAR(findText(doc, "rodapé").command->y, c.height - 6.35 - 10, tol);
    }
}

}  // namespace
