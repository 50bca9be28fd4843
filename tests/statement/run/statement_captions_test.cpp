// The run's captions and currency column in the real layouts, and page generation that
// reports each band and stops between two of them.
#include <gtest/gtest.h>

#include "report/layout.h"
#include "run_fixture.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/queries/statement_query_set.h"
#include "statement/run/statement_output.h"
#include "statement/run/statement_page_progress.h"
#include "statement/run/statement_run.h"

namespace {

// Each test goes through prepare(), then applyStatementCaptions(), then generates pages from the
// shared layouts and looks at their texts.
class Captions : public ::testing::Test {
protected:
    void SetUp() override { runtest::database(); }

    quira::StatementRunResult prepare(const quira::StatementOptions& o)
    {
        quira::StatementRunNotices silent;
        auto r = quira::prepareStatementRun(o, queries, silent);
        // Kept whatever the status is, so tests assert Ready before they apply captions from it.
        state = r.state;
        return r;
    }
    report::Label& label(const char* name) { return layouts.element<report::Label>(QString::fromLatin1(name)); }

    quira::StatementQuerySet queries;
    quira::StatementRunState state;
    // Must stay declared after queries and state: members are built in declaration order, and this
    // one is built from both.
    quira::StatementLayouts layouts{queries, state};
};

const quira::StatementLayoutId kAllLayouts[] = {
    quira::StatementLayoutId::ResultadoVenda,      quira::StatementLayoutId::ResultadoVendaSintetico,
    quira::StatementLayoutId::ResultadoVendaSinteticoCliente, quira::StatementLayoutId::ResultadoVendaResumo,
    quira::StatementLayoutId::DevAnalitico,        quira::StatementLayoutId::DevSintetico,
    quira::StatementLayoutId::DevSinteticoCliente};

TEST_F(Captions, HeaderCaptionsReachEveryLayout)
{
    quira::StatementOptions o = runtest::januaryOptions();
    // Two values are expected joined as "1 - 3", while the single line "L1" stands without a
    // separator.
    o.empresas = {"1", "3"};
    o.linhasProduto = {"L1"};
    o.tabelasPreco = {"10", "20"};
    ASSERT_EQ(prepare(o).status, quira::StatementRunStatus::Ready);
    quira::applyStatementCaptions(layouts, state);
    // One prepared run serves all the layouts, not just the one its options select, since the
    // captions are applied to the whole set.
    for (quira::StatementLayoutId id : kAllLayouts) {
        SCOPED_TRACE(quira::statementLayoutName(id).toStdString());
        const QStringList page = layouts.layout(id).generate().texts(0);
        // On a string list, contains() compares whole texts, so "10 - 20" must be a complete
        // printed text and not part of a longer one.
        for (const char* caption : {"1 - 3", "L1", "10 - 20"})
            EXPECT_TRUE(page.contains(QLatin1String(caption))) << caption;
    }
}

TEST_F(Captions, CurrencyColumnOrPriceTable)
{
    // The detail column's lower heading reads "Moeda" or "Preço"; the page has one "Preço" of
    // its own ("Preço Venda") and one "Moeda" (the product-line grid's).
    struct Case {
        const char* name;
        bool priceTable;
        // The column heading adds one to either word's fixed single occurrence: 1 and 1+1 with the
        // currency, 1+1 and 1 with the price table.
        int precoHeadings, moedaHeadings;
        const char* value;  // of the synthetic detail line
    } cases[] = {
        {"currency symbol", false, 1, 2, "R$"},
        {"price table", true, 2, 1, "10"},
        {"back to the currency", false, 1, 2, "R$"},
    };
    // The cases share one set of layouts, so their order matters: the third repeats the first to
    // show that the price table's heading and value do not stick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quira::StatementOptions o = runtest::januaryOptions();
        o.exibirTabelaPreco = c.priceTable;
        const auto r = prepare(o);
        ASSERT_EQ(r.status, quira::StatementRunStatus::Ready);
        quira::applyStatementCaptions(layouts, state);
        const QStringList page = layouts.layout(r.layout).generate().texts(0);
        EXPECT_EQ(page.count(QStringLiteral("Preço")), c.precoHeadings);
        EXPECT_EQ(page.count(QStringLiteral("Moeda")), c.moedaHeadings);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.value)));
    }
}

// Counts bands; cancels at the band `stopAt`.
struct CountingProgress : quira::StatementPageProgress {
    int bands = 0;
    // The default -1 never matches, because bands counts up from 1.
    int stopAt = -1;
    int lastPage = 0;
    void page(int page) override
    {
        lastPage = page;
        // Counts before comparing: with stopAt 3 the first two calls return and the third throws,
        // leaving bands at 3. The exception is what ends the generation.
        if (++bands == stopAt)
            throw quira::StatementCancelled();
    }
};

TEST_F(Captions, GenerationReportsBandsAndStopsBetweenThem)
{
    quira::StatementOptions o = runtest::januaryOptions();
    const auto r = prepare(o);
    ASSERT_EQ(r.status, quira::StatementRunStatus::Ready);
    quira::applyStatementCaptions(layouts, state);
    // The same report object serves every generation below, so a handler left behind by one of
    // them would show in the counts of a later one.
    report::Report& report = layouts.layout(r.layout);

    CountingProgress counting;
    const report::Document whole = quira::generatePages(report, &counting);
    ASSERT_GE(whole.pageCount(), 1);
    // More than three bands are needed for the stop at the third one below to interrupt the work
    // before its end.
    EXPECT_GT(counting.bands, 3);
    // Page numbers count from 1, and the last band reported lies on the last page.
    EXPECT_EQ(counting.lastPage, whole.pageCount());
    EXPECT_TRUE(whole.texts(0).contains(QStringLiteral("( 01) ALFA ALIMENTOS"))) << whole.texts(0).join('|').toStdString();

    CountingProgress stopping;
    stopping.stopAt = 3;
    EXPECT_THROW(quira::generatePages(report, &stopping), quira::StatementCancelled);
    // No further band was reported once the exception was thrown.
    EXPECT_EQ(stopping.bands, 3);

    // The layout's own handlers are back: the next generation gives the same pages, and only
    // its own progress hears of it.
    const int heardBefore = counting.bands;
    CountingProgress next;
    const report::Document again = quira::generatePages(report, &next);
    ASSERT_EQ(again.pageCount(), whole.pageCount());
    EXPECT_EQ(again.texts(0), whole.texts(0));
    // As many bands as the first full run, so the cancelled run in between neither lost nor added
    // any.
    EXPECT_EQ(next.bands, heardBefore);
    EXPECT_EQ(counting.bands, heardBefore);
    EXPECT_EQ(stopping.bands, 3);
    // A null progress generates without reporting; the count of the previous listener must stand
    // still, which shows it was detached after a normal end too.
    const report::Document plain = quira::generatePages(report, nullptr);
    EXPECT_EQ(next.bands, heardBefore);
}

}  // namespace
