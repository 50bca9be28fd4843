// The run's captions and currency column in the real layouts, and page generation that
// reports each band and stops between two of them.
#include <gtest/gtest.h>

#include "report/layout.h"
#include "run_fixture.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/queries/statement_query_set.h"
#include "statement/run/statement_output.h"
#include "statement/run/statement_progress.h"
#include "statement/run/statement_run.h"

using quira::StatementCaptionElements;

namespace {

class Captions : public ::testing::Test {
protected:
    void SetUp() override { runtest::database(); }

    quira::StatementRunResult prepare(const quira::StatementOptions& o)
    {
        quira::StatementRunNotices silent;
        auto r = quira::prepareStatementRun(o, queries, silent);
        state = r.state;
        return r;
    }
    report::Label& label(const char* name) { return layouts.element<report::Label>(QString::fromLatin1(name)); }

    quira::StatementQuerySet queries;
    quira::StatementRunState state;
    quira::StatementLayouts layouts{queries, state};
};

TEST_F(Captions, HeaderCaptionsReachEveryLayout)
{
    quira::StatementOptions o = runtest::januaryOptions();
    o.empresas = {"1", "3"};
    o.linhasProduto = {"L1"};
    o.tabelasPreco = {"10", "20"};
    ASSERT_EQ(prepare(o).status, quira::StatementRunStatus::Ready);
    quira::applyStatementCaptions(layouts, state);
    for (const char* name : StatementCaptionElements::companyLabels)
        EXPECT_EQ(label(name).caption, QStringLiteral("1 - 3")) << name;
    for (const char* name : StatementCaptionElements::lineLabels)
        EXPECT_EQ(label(name).caption, QStringLiteral("L1")) << name;
    for (const char* name : StatementCaptionElements::priceTableLabels)
        EXPECT_EQ(label(name).caption, QStringLiteral("10 - 20")) << name;
}

TEST_F(Captions, CurrencyColumnOrPriceTable)
{
    struct Case {
        const char* name;
        bool priceTable;
        bool upperVisible;
        const char* heading;
        const char* field;
    } cases[] = {
        {"currency symbol", false, false, "Moeda", "CIFRA_CONVERSAO"},
        {"price table", true, true, "Preço", "NUMERO_TABELA"},
        {"back to the currency", false, false, "Moeda", "CIFRA_CONVERSAO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quira::StatementOptions o = runtest::januaryOptions();
        o.exibirTabelaPreco = c.priceTable;
        ASSERT_EQ(prepare(o).status, quira::StatementRunStatus::Ready);
        quira::applyStatementCaptions(layouts, state);
        for (const char* name : StatementCaptionElements::upperHeadings)
            EXPECT_EQ(label(name).visible, c.upperVisible) << name;
        for (const char* name : StatementCaptionElements::lowerHeadings)
            EXPECT_EQ(label(name).caption, QString::fromUtf8(c.heading)) << name;
        for (const char* name : StatementCaptionElements::dataTexts)
            EXPECT_EQ(layouts.element<report::DBText>(QString::fromLatin1(name)).field, QString::fromLatin1(c.field))
                << name;
    }
}

// Counts bands; cancels at the band `stopAt`.
struct CountingProgress : quira::StatementPageProgress {
    int bands = 0;
    int stopAt = -1;
    int lastPage = 0;
    void page(int page) override
    {
        lastPage = page;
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
    report::Report& report = layouts.layout(r.layout);

    CountingProgress counting;
    const report::Document whole = quira::generatePages(report, &counting);
    ASSERT_GE(whole.pageCount(), 1);
    EXPECT_GT(counting.bands, 3);
    EXPECT_EQ(counting.lastPage, whole.pageCount());
    EXPECT_TRUE(whole.texts(0).contains(QStringLiteral("( 01) ALFA ALIMENTOS"))) << whole.texts(0).join('|').toStdString();

    CountingProgress stopping;
    stopping.stopAt = 3;
    EXPECT_THROW(quira::generatePages(report, &stopping), quira::StatementCancelled);
    EXPECT_EQ(stopping.bands, 3);

    // The layout's own handlers are back: the next generation gives the same pages, and only
    // its own progress hears of it.
    const int heardBefore = counting.bands;
    CountingProgress next;
    const report::Document again = quira::generatePages(report, &next);
    ASSERT_EQ(again.pageCount(), whole.pageCount());
    EXPECT_EQ(again.texts(0), whole.texts(0));
    EXPECT_EQ(next.bands, heardBefore);
    EXPECT_EQ(counting.bands, heardBefore);
    EXPECT_EQ(stopping.bands, 3);
    const report::Document plain = quira::generatePages(report, nullptr);
    EXPECT_EQ(next.bands, heardBefore);
}

}  // namespace
