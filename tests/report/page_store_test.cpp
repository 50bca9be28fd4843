// The page store: pages on disk read back as generated, the page count pending until a pass
// ends, a later pass replacing pages, cancelling.
#include "layout_fixture.h"

#include "report/page_store.h"

#include <QImage>

using namespace report;

namespace {

// Generates a small numbered report into a PageStore and compares what the store hands back with a
// Document generated from an equal report. Texts are read through storedTexts, which fills in the
// page total as it is known at that moment, so the same stored page can read differently during
// and after generation. Some tests look only at the finished store; others act while it fills,
// through a sink that forwards to it, a listener, or handlers on the bands. The fixture adds
// nothing to its base, which pins the locale.
class PageStoreTest : public reporttest::ReportTest {};

// 40 rows, 5 mm each, under a 10 mm header and over a 10 mm footer: several pages.
struct NumberedReport {
    // The pipeline is given the address of rows, so a NumberedReport must stay where it was built.
    // Being declared before r, rows is also destroyed after it.
    MemoryRows rows{{"N"}};
    Report r;

    // At 52 rows a page the default 160 rows make four pages: three full ones hold 156 and the
    // last holds 4.
    explicit NumberedReport(int count = 160, int passes = 2)
    {
        for (int i = 1; i <= count; ++i)
            rows.append({i});
        r.passes = passes;
        Pipeline& p = r.addPipeline("Q", &rows);
        r.setPipeline(&p);
        r.pageHeader(10).addLabel("lblPasso", {0, 0, 100, 5}, "cabeçalho");
        r.detail(5).addText("txtN", {0, 0, 30, 4}, &p, "N", "000");
        r.pageFooter(10).addSystemVariable("sysPagina", {100, 2, 60, 5}, SystemKind::PageNOfM);
    }
};

QStringList storedTexts(const PageStore& store, int number)
{
    QStringList out;
    // Page numbers start at 1 here, while Document::texts counts from 0. The lambda fills out by
    // reference, and printedText uses count for a total that is still pending in the command.
    store.withPage(number, [&](const Page& page, const Document&, int count) {
        for (const Command& c : page.commands)
            if (c.kind == Command::Kind::Text)
                out << printedText(c, count);
    });
    return out;
}

TEST_F(PageStoreTest, PagesReadBackAsTheDocumentHasThem)
{
    NumberedReport a;
    const Document doc = a.r.generate();
    ASSERT_GE(doc.pageCount(), 3);
    // A second, equal report feeds the store, so neither run can lean on state left by the other.
    NumberedReport b;
    PageStore store;
    b.r.generate(store);
    EXPECT_EQ(store.pageCount(), doc.pageCount());
    EXPECT_EQ(store.knownPageCount(), doc.pageCount());
    EXPECT_EQ(store.currentPass(), 2);
    for (int i = 1; i <= doc.pageCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(storedTexts(store, i), doc.texts(i - 1));
    }
    EXPECT_TRUE(storedTexts(store, 2).contains(QStringLiteral("Página 2 de %1").arg(doc.pageCount())));
    // The last valid number is the page count itself, so the first one past it has to throw.
    EXPECT_THROW(store.withPage(doc.pageCount() + 1, [](const Page&, const Document&, int) {}), std::out_of_range);
}

TEST_F(PageStoreTest, EncodingKeepsEveryField)
{
    Page page;
    Command text;
    text.text = QStringLiteral("Página %1 de %2 — ação");
    text.pending = Command::Pending::PageNOfM;
    text.align = quint16(Qt::AlignRight | Qt::AlignVCenter);
    text.style = 3;
    // These numbers have exact binary forms, so the rectangles can be compared for equality after
    // the round trip.
    text.setRect({1.5, 2.25, 30, 4});
    text.color = qRgb(1, 2, 3);
    Command box;
    box.kind = Command::Kind::CheckBox;
    box.checked = true;
    box.weight = 0.5f;
    box.fill = qRgba(9, 8, 7, 6);
    page.commands = {text, box, Command{}};
    const Page back = decodePage(encodePage(page));
    // An assertion, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(back.commands.size(), page.commands.size());
    for (size_t i = 0; i < page.commands.size(); ++i) {
        SCOPED_TRACE(i);
        const Command& a = page.commands[i];
        const Command& b = back.commands[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.pending, b.pending);
        EXPECT_EQ(a.checked, b.checked);
        EXPECT_EQ(a.align, b.align);
        EXPECT_EQ(a.style, b.style);
        EXPECT_EQ(a.rect(), b.rect());
        EXPECT_EQ(a.weight, b.weight);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.fill, b.fill);
        EXPECT_EQ(a.text, b.text);
    }
    // Cut to 30 bytes, the data ends before the three commands do, and decoding must throw instead
    // of returning part of a page.
    EXPECT_THROW(decodePage(encodePage(page).left(30)), std::runtime_error);

    // Hits follow the commands; a page without them is stored as it always was.
    const QByteArray plain = encodePage(page);
    page.hits = {Hit{QStringLiteral("rv_GrupoAgenteFooter"), 4, QStringLiteral("CÓDIGO"), QStringLiteral("Q_Relatório"), 17,
                     6.35f, 40.5f, 284.3f, 4.25f},
                 Hit{QString(), 0, QString(), QString(), 1, 0, 0, 0, 0},
                 Hit{QStringLiteral("rvscGraf"), 1, QString(), QString(), 0, 20.5f, 60, 7.25f, 31.5f,
                     QStringLiteral("rvscGraf_Clientes"), QStringLiteral("Empório \"Zé\" d'Ávila")}};
    const QByteArray withHits = encodePage(page);
    EXPECT_EQ(decodePage(withHits).hits, page.hits);
    EXPECT_TRUE(decodePage(plain).hits.empty());
    // The longer encoding begins with exactly the bytes of the plain one, so the hits are a tail
    // that can be absent.
    EXPECT_EQ(withHits.left(plain.size()), plain);
    // Losing the last two bytes damages only the hits, as the commands lie before them, and that
    // must throw as well.
    EXPECT_THROW(decodePage(withHits.left(withHits.size() - 2)), std::runtime_error);
}

// Each band printed from a row is recorded with that row and the rectangle it took, in one
// pass and in two; the commands are the same as without recording; off, no page holds any.
TEST_F(PageStoreTest, HitsNameTheRowEachBandPrinted)
{
    for (const int passes : {1, 2}) {
        for (const bool record : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 pass(es), recording %2").arg(passes).arg(record).toStdString());
            NumberedReport n(160, passes);
            n.r.recordHits = record;
            PageStore store;
            n.r.generate(store);
            NumberedReport plain(160, passes);
            const Document doc = plain.r.generate();
            ASSERT_EQ(store.pageCount(), doc.pageCount());
            std::vector<int> seen;
            for (int i = 1; i <= store.pageCount(); ++i)
                store.withPage(i, [&](const Page& page, const Document&, int count) {
                    // Relies on the last command of a page being a text; printedText puts the
                    // total into it before the comparison.
                    EXPECT_EQ(printedText(page.commands.back(), count), doc.texts(i - 1).back());
                    EXPECT_EQ(page.commands.size(), doc.pages[size_t(i - 1)].commands.size());
                    for (const Hit& h : page.hits) {
                        EXPECT_EQ(h.band, n.r.detailBand()->name);
                        EXPECT_EQ(h.kind, int(BandKind::Detail));
                        EXPECT_EQ(h.pipeline, QStringLiteral("Q"));
                        // The row's number is the text printed inside the rectangle.
                        QStringList inside;
                        // txtN is 4 mm high at the top of a 5 mm band, so its centre lies 2 mm
                        // down, clear of the rows above and below.
                        for (const Command& c : page.commands)
                            if (c.kind == Command::Kind::Text && h.rect().contains(c.rect().center()))
                                inside << c.text;
                        // Records count from 1, like the N values, so the rectangle of record 7
                        // must enclose the text 007 and no other.
                        EXPECT_EQ(inside, QStringList{QStringLiteral("%1").arg(h.record, 3, 10, QLatin1Char('0'))});
                        EXPECT_NEAR(h.h, 5, 1e-4);
                        seen.push_back(h.record);
                    }
                });
            // Stays empty when recording is off. With it on, the hits must run from 1 to 160 once
            // each, even after two passes, so the second pass replaces the hits of the first and
            // does not add to them.
            std::vector<int> all;
            if (record)
                for (int r = 1; r <= 160; ++r)
                    all.push_back(r);
            EXPECT_EQ(seen, all);
        }
    }
}

// Looks at the store while the generator fills it, as the preview does.
struct Watch : PageSink {
    PageStore& store;
    std::vector<QStringList> firstPageSeen;  // page 1's texts after each page of pass 1
    // Filled in both passes, one entry a page: eight entries for a report of four pages.
    std::vector<int> knownDuring;
    explicit Watch(PageStore& s) : store(s) {}
    void passStarted(int pass, const Document& resources) override { store.passStarted(pass, resources); }
    void pageFinished(int pass, int number, Page&& page) override
    {
        // Stored first, so that page 1 can already be read back on the very first call. The page
        // is moved from here and must not be used afterwards.
        store.pageFinished(pass, number, std::move(page));
        if (pass == 1)
            firstPageSeen.push_back(storedTexts(store, 1));
        knownDuring.push_back(store.knownPageCount());
    }
    void passFinished(int pass, int count) override { store.passFinished(pass, count); }
};

TEST_F(PageStoreTest, PageCountReadsAsAnEllipsisUntilTheFirstPassEnds)
{
    NumberedReport n;
    PageStore store;
    Watch watch(store);
    n.r.generate(watch);
    const int count = store.knownPageCount();
    ASSERT_GE(count, 3);
    // One snapshot for each page of the first pass; the second pass adds none.
    ASSERT_EQ(int(watch.firstPageSeen.size()), count);
    EXPECT_TRUE(watch.firstPageSeen.front().contains(QStringLiteral("Página 1 de \u2026")));
    // Zero stands for a total not yet known, although one page is already stored.
    EXPECT_EQ(watch.knownDuring.front(), 0);
    EXPECT_EQ(watch.knownDuring.back(), count);  // the second pass knows it
    EXPECT_TRUE(storedTexts(store, 1).contains(QStringLiteral("Página 1 de %1").arg(count)));
}

TEST_F(PageStoreTest, SecondPassReplacesPagesAndSaysWhetherTheyChanged)
{
    struct Case {
        const char* name;
        bool captionFollowsThePass;
        bool changed;
    };
    // In both cases the footer's total goes from unknown to known between the passes; the first
    // case shows that this alone does not count as a change.
    const Case cases[] = {{"same pages", false, false}, {"pages that differ", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberedReport n;
        // The handler runs again in the second pass, so the caption goes from "passo 1" to "passo
        // 2" and the stored pages differ.
        if (c.captionFollowsThePass)
            n.r.pageHeaderBand()->beforePrint = [&n] {
                n.r.find<Label>("lblPasso").caption = QStringLiteral("passo %1").arg(n.r.currentPass());
            };
        PageStore store;
        n.r.generate(store);
        // Asking clears the answer, so the next call gives false even where pages changed.
        EXPECT_EQ(store.takeReplacedChanges(), c.changed);
        EXPECT_FALSE(store.takeReplacedChanges());  // taken
        if (c.captionFollowsThePass) {
            EXPECT_EQ(storedTexts(store, 1).value(0), QStringLiteral("passo 2"));
        }
    }
}

TEST_F(PageStoreTest, CancelledStoreStopsTheGeneration)
{
    // A whole pass over 400 rows would fill eight pages: seven hold 364 and the last 36.
    NumberedReport n(400);
    int details = 0;
    n.r.detailBand()->beforePrint = [&] { ++details; };
    PageStore store;
    int pages = 0;
    store.setListener([&] {
        // Cancels on the first notification only; the counter keeps later ones from cancelling
        // again.
        if (++pages == 1)
            store.cancel();
    });
    EXPECT_THROW(n.r.generate(store), GenerationCancelled);
    // Page 1 was stored before the cancel took effect; the second page is composed but not kept.
    EXPECT_EQ(store.pageCount(), 1);
    EXPECT_LT(details, 120);  // stopped at the end of the second page (52 rows a page), not of all
    // Leaving by an exception must still put the pass number back to 0.
    EXPECT_EQ(n.r.currentPass(), 0);
}

}  // namespace
