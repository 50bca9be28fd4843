// The preview's lines that open: the pointer over a band the caller accepts highlights it and
// says so, a double click or Enter on the selected band opens it, a header or an empty area
// opens nothing.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/report/f_preview.h"
#include "forms/report/page_viewer.h"
#include "sample_report.h"
#include "waits.h"

namespace {

class PreviewDrill : public ::testing::Test {
protected:
    void SetUp() override
    {
        quira::setExceptionHandler([this](std::exception_ptr e) { failures.push_back(quira::exceptionText(e)); });
        sample = testreport::sampleReport(2);
        sample.report->recordHits = true;
        preview = std::make_unique<TF_Preview>();
        // Even rows open; odd ones have nothing behind them.
        preview->lineOpenable = [](const report::Hit& h) { return h.record % 2 == 0; };
        preview->openLine = [this](const report::Hit& h) { opened.push_back(h.record); };
    }
    void TearDown() override { quira::setExceptionHandler({}); }

    void run(const std::function<void()>& actions)
    {
        bool ran = false;
        quira::DialogHookScope hook([&](const quira::DialogRequest& r) -> quira::DialogAnswer {
            if (r.kind == quira::DialogKind::ModalWindow && r.window == preview.get() && !ran) {
                ran = true;
                EXPECT_TRUE(testsupport::waitFor([&] { return preview->Executed && !preview->generating(); }));
                actions();
            }
            return quira::DialogAnswer{};
        });
        preview->Execute(*sample.report);
        EXPECT_TRUE(ran);
    }

    // A viewport point inside the page at `mm` (searched pixel by pixel down the column).
    std::optional<QPoint> pointAt(QPointF mm) const
    {
        QWidget* vp = preview->viewer->viewport();
        for (int y = 0; y < vp->height(); ++y)
            for (int x = 0; x < vp->width(); x += 2) {
                const std::optional<QPointF> at = preview->viewer->pageMmAt({x, y});
                if (at && std::abs(at->x() - mm.x()) < 1.0 && std::abs(at->y() - mm.y()) < 0.5)
                    return QPoint(x, y);
            }
        return std::nullopt;
    }
    std::optional<QPoint> pointOfRecord(int record) const
    {
        for (const report::Hit& h : preview->pageHits(preview->viewer->absolutePageNo()))
            if (h.record == record)
                return pointAt(h.rect().center());
        return std::nullopt;
    }
    void move(QPoint p) { QTest::mouseMove(preview->viewer->viewport(), p); }

    testreport::SampleReport sample;
    std::unique_ptr<TF_Preview> preview;
    std::vector<int> opened;
    std::vector<std::string> failures;
};

TEST_F(PreviewDrill, HoverHighlightsOnlyLinesThatOpen)
{
    run([&] {
        preview->viewer->setZoom({quira::ZoomMode::WholePage, 100});
        struct Case {
            const char* name;
            std::function<std::optional<QPoint>()> where;
            bool opens;
        } cases[] = {
            {"a line that opens", [&] { return pointOfRecord(2); }, true},
            {"a line without rows behind it", [&] { return pointOfRecord(3); }, false},
            {"the page header", [&] { return pointAt({20, 10}); }, false},
            {"off the page", [] { return std::optional<QPoint>(QPoint(1, 1)); }, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<QPoint> p = c.where();
            ASSERT_TRUE(p);
            move(*p);
            // The band under the pointer is highlighted when it opens (a line selected
            // before stays highlighted elsewhere).
            const std::optional<QPointF> mm = preview->viewer->pageMmAt(*p);
            EXPECT_EQ(mm && preview->viewer->highlight().contains(*mm), c.opens);
            EXPECT_EQ(preview->L_Status->text() == TF_Preview::openableStatus(), c.opens);
            EXPECT_EQ(preview->viewer->viewport()->cursor().shape() == Qt::PointingHandCursor, c.opens);
            opened.clear();
            QTest::mouseDClick(preview->viewer->viewport(), Qt::LeftButton, {}, *p);
            EXPECT_EQ(opened, c.opens ? std::vector<int>{2} : std::vector<int>{});
        }
        // A click selects a line; Enter in the page field opens it, unless a page was typed.
        opened.clear();
        const std::optional<QPoint> p4 = pointOfRecord(4);
        ASSERT_TRUE(p4);
        QTest::mouseClick(preview->viewer->viewport(), Qt::LeftButton, {}, *p4);
        ASSERT_TRUE(preview->selectedLine());
        EXPECT_EQ(preview->selectedLine()->record, 4);
        preview->pageField->setFocus();
        QTest::keyClick(preview->pageField, Qt::Key_Return);
        EXPECT_EQ(opened, std::vector<int>{4});
        preview->pageField->setValue(2);
        QTest::keyClick(preview->pageField, Qt::Key_Return);
        EXPECT_EQ(opened, std::vector<int>{4});
        EXPECT_EQ(preview->viewer->absolutePageNo(), 2);
        EXPECT_FALSE(preview->selectedLine());  // the page changed
        preview->close();
    });
    EXPECT_TRUE(failures.empty());
}

// Shown again, the preview generates new pages: what opens is read from them, not from the
// pages of the first showing.
TEST_F(PreviewDrill, ShownAgainItReadsTheLinesOfTheNewPages)
{
    run([&] {
        ASSERT_FALSE(preview->pageHits(1).empty());
        sample.report->recordHits = false;
        preview->hide();
        preview->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->Executed && !preview->generating(); }));
        EXPECT_TRUE(preview->pageHits(1).empty());
        EXPECT_FALSE(preview->selectedLine());
    });
}

}  // namespace
