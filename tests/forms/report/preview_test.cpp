// The preview window driven as a person would: page field, keys, zoom list, menu shortcuts.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <climits>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/report/f_preview.h"
#include "forms/report/page_viewer.h"
#include "forms/report/report_devices.h"
#include "full_disk.h"
#include "report/devices.h"
#include "sample_report.h"
#include "waits.h"

namespace {

// The expected texts spell this number out ("Página 1 de 5", "Página 3 de 5"), so they have to
// change along with it. Several tests also use page 3 as one with pages on both sides.
constexpr int kPages = 5;

// Every test here works from inside a dialog hook: Execute asks the hook about its modal window,
// and the hook drives the window before it answers. The sample report, the window and the list of
// reported errors are shared between the hook, the test body and the error handler.
class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Errors that reach the common handler are kept as text, so a test can check how many
        // there were as well as what they say.
        quira::setExceptionHandler([this](std::exception_ptr e) { failures.push_back(quira::exceptionText(e)); });
        sample = testreport::sampleReport(kPages);
        preview = std::make_unique<TF_Preview>();
    }
    // The handler captures this fixture and must be replaced before the fixture goes.
    void TearDown() override { quira::setExceptionHandler({}); }

    // Runs `actions` while the preview is open (through the dialog hook), then closes it
    // unless the actions did.
    void run(const std::function<void()>& actions, const quira::DialogHook& others = {})
    {
        // Set on the first request for this window, so the actions run only once, and checked
        // after Execute, so a window that never opened fails the test instead of passing with
        // nothing checked.
        bool ran = false;
        quira::DialogHookScope hook([&](const quira::DialogRequest& r) -> quira::DialogAnswer {
            if (r.kind == quira::DialogKind::ModalWindow && r.window == preview.get() && !ran) {
                ran = true;
                // A widget only has the keyboard focus while its window is active, so the focus
                // checks in the actions depend on this and on the wait below.
                QApplication::setActiveWindow(preview.get());
                EXPECT_TRUE(testsupport::waitForWindowActive(preview.get()));
                // Pages generate while the window is already open. Waiting for Executed gives the
                // actions the final page count; a test that needs the time before that has to
                // install its own hook.
                EXPECT_TRUE(testsupport::waitFor([&] { return preview->Executed; }));
                actions();
                return quira::DialogAnswer{};
            }
            // A dialog opened by the actions, such as the print dialog, comes back into this same
            // hook while actions() is still running. That is why `ran` is set before the call.
            return others ? others(r) : quira::DialogAnswer{};
        });
        preview->Execute(*sample.report);
        EXPECT_TRUE(ran);
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys go straight to the page field, whichever widget has the focus. The scrolling and
        // closing keys therefore also show that they work from that field.
        QTest::keyClick(preview->pageField, Qt::Key(k), mods);
    }
    int page() const { return preview->viewer->absolutePageNo(); }
    QScrollBar* vbar() const { return preview->viewer->verticalScrollBar(); }
    void chooseZoom(const QString& item)
    {
        // An ASSERT in a helper leaves only the helper. A text missing from the list is recorded
        // as a failure, the zoom stays as it was and the caller goes on.
        const int index = preview->zoomList->findText(item);
        ASSERT_GE(index, 0);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand to stand for the click.
        preview->zoomList->setCurrentIndex(index);
        emit preview->zoomList->activated(index);
    }

    // Members are destroyed in reverse order, so the window goes before the report it was executed
    // with.
    testreport::SampleReport sample;
    std::unique_ptr<TF_Preview> preview;
    std::vector<std::string> failures;
};

// Accepts the print dialog, printing into `pdf`; counts the dialogs in `dialogs`.
quira::DialogHook printingInto(const QString& pdf, int* dialogs = nullptr)
{
    // The path is copied into the hook, which is used after this function has returned. `dialogs`
    // stays a plain pointer, so the counter must outlive the hook.
    return [pdf, dialogs](const quira::DialogRequest& r) {
        if (r.kind != quira::DialogKind::PrintDialog)
            return quira::DialogAnswer{};
        if (dialogs)
            ++*dialogs;
        auto* dialog = qobject_cast<QPrintDialog*>(r.window);
        EXPECT_NE(dialog, nullptr);
        // Giving the dialog's own printer a file name before accepting sends the output to that
        // file, so no real printer is needed.
        if (dialog)
            dialog->printer()->setOutputFileName(pdf);
        quira::DialogAnswer answer;
        answer.result = QDialog::Accepted;
        return answer;
    };
}

}  // namespace

TEST_F(Preview, OpensAtPageWidthOnPageOneAndGeneratesOnce)
{
    // These are the values before Execute, when no report has been given to the window yet.
    EXPECT_EQ(preview->L_Status->text(), QStringLiteral("..."));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Visualização"));
    EXPECT_EQ(preview->zoomList->count(), 9);
    int generated = 0;
    sample.report->beforePrint = [&] { ++generated; };
    run([&] {
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(preview->zoomList->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(preview->pageField->Value(), 1);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(preview->viewer->pageCount(), kPages);
        EXPECT_EQ(preview->L_Status->text(), QStringLiteral("Página 1 de 5"));
        // The count so far is the baseline, because the handler may run more than once for one
        // generation. Only a rise after the focus changes would mean a second one.
        const int once = generated;
        // Leaving and entering the page field again does not generate again.
        preview->zoomList->setFocus();
        preview->pageField->setFocus();
        // Work that the focus change put into the event queue has to run before the count is
        // compared, or a second generation would go unnoticed.
        QApplication::processEvents();
        EXPECT_EQ(generated, once);
    });
    EXPECT_GT(generated, 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(Preview, TypedPageAndEnterGoesThere)
{
    run([&] {
        // Inside the lambda a failed ASSERT returns from the lambda only. run() then still answers
        // the hook and the test body goes on after it.
        ASSERT_TRUE(preview->pageField->hasFocus());
        // The field shows 1 at this point. With all of it selected the typed 3 replaces it;
        // otherwise the digits would join into another number.
        preview->pageField->selectAll();
        QTest::keyClicks(preview->pageField, QStringLiteral("3"));
        key(Qt::Key_Return);
        EXPECT_EQ(page(), 3);
        EXPECT_EQ(preview->pageField->Value(), 3);
        EXPECT_EQ(preview->L_Status->text(), QStringLiteral("Página 3 de 5"));
        // The navigation buttons write the page back into the field as well.
        preview->lastPageButton->click();
        EXPECT_EQ(preview->pageField->Value(), kPages);
        preview->priorPageButton->click();
        EXPECT_EQ(preview->pageField->Value(), kPages - 1);
        // A page the report does not have shows the nearest one.
        preview->pageField->selectAll();
        QTest::keyClicks(preview->pageField, QStringLiteral("99"));
        key(Qt::Key_Return);
        EXPECT_EQ(page(), kPages);
        // The field is corrected too: 99 typed in a report of five pages leaves both the viewer
        // and the field at 5.
        EXPECT_EQ(preview->pageField->Value(), kPages);
    });
}

TEST_F(Preview, PageKeysTurnPagesAtTheScrollLimits)
{
    run([&] {
        // Without a scroll range the view would be at both limits at once, and the first Page Down
        // could not stay on page 2 as expected below.
        ASSERT_GT(vbar()->maximum(), 0) << "the page must be taller than the view at page width";
        preview->viewer->gotoPage(2);
        key(Qt::Key_PageDown);  // within the page: ten steps down
        EXPECT_EQ(page(), 2);
        // Ten steps may pass the bottom, so the smaller value counts: with a step of 20 the bar
        // stands at 200, but at 150 if that is its maximum.
        EXPECT_EQ(vbar()->value(), std::min(vbar()->maximum(), 10 * vbar()->singleStep()));
        key(Qt::Key_End);
        EXPECT_EQ(vbar()->value(), vbar()->maximum());
        // From the bottom Page Down shows the top of the next page, and from the top Page Up shows
        // the bottom of the previous one, so reading goes on without a jump in either direction.
        key(Qt::Key_PageDown);
        EXPECT_EQ(page(), 3);
        EXPECT_EQ(vbar()->value(), 0);
        key(Qt::Key_PageUp);
        EXPECT_EQ(page(), 2);
        EXPECT_EQ(vbar()->value(), vbar()->maximum());
        key(Qt::Key_Up);
        EXPECT_EQ(vbar()->value(), vbar()->maximum() - vbar()->singleStep());
        // Pages turned by the scrolling keys are written back into the field, just as with the
        // buttons.
        EXPECT_EQ(preview->pageField->Value(), 2);
    });
}

TEST_F(Preview, HomeAndEndWithAndWithoutCtrl)
{
    run([&] {
        struct Case {
            const char* name;
            int key;
            Qt::KeyboardModifiers mods;
            int expectedPage;  // 0: unchanged
            // Read only when the page stays the same; a change of page is expected to end at the
            // top.
            bool atBottom;
        };
        // Ctrl alone goes to the first or last page. With Shift added, the keys act as if pressed
        // alone and move only within the page.
        const Case cases[] = {
            {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, kPages, false},
            {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1, false},
            {"End", Qt::Key_End, Qt::NoModifier, 0, true},
            {"Home", Qt::Key_Home, Qt::NoModifier, 0, false},
            {"Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 0, true},
            {"Ctrl+Shift+Home", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 0, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each row starts on page 3, half way down, so a move to either end or to another page
            // shows, and nothing carries over from the row before.
            preview->viewer->gotoPage(3);
            vbar()->setValue(vbar()->maximum() / 2);
            key(c.key, c.mods);
            // For "Ctrl+End" this expects page 5 and the bar at 0; for "End", whose expected page
            // is 0, it expects page 3 and the bar at its maximum.
            EXPECT_EQ(page(), c.expectedPage ? c.expectedPage : 3);
            if (c.expectedPage)
                EXPECT_EQ(vbar()->value(), 0);
            else
                EXPECT_EQ(vbar()->value(), c.atBottom ? vbar()->maximum() : 0);
        }
    });
}

TEST_F(Preview, ZoomItems)
{
    run([&] {
        // The window opens at page width, so the scale read here is the reference for choosing
        // that item again at the end.
        const double pageWidth = preview->viewer->pixelsPerMm();
        chooseZoom(QStringLiteral("Tamanho Normal"));
        const double normal = preview->viewer->pixelsPerMm();
        // Choosing a zoom gives the focus back to the page field, where the keys are handled.
        EXPECT_TRUE(preview->pageField->hasFocus());
        chooseZoom(QStringLiteral("100%"));
        EXPECT_DOUBLE_EQ(preview->viewer->pixelsPerMm(), normal);
        // An inch is 25.4 mm, so a screen of 96 dots per inch gives 96 / 25.4, about 3.78 pixels
        // per mm.
        EXPECT_NEAR(normal, preview->logicalDpiX() / 25.4, 1e-9);
        chooseZoom(QStringLiteral("50%"));
        EXPECT_DOUBLE_EQ(preview->viewer->pixelsPerMm(), normal / 2);
        chooseZoom(QStringLiteral("Página Inteira"));
        const double whole = preview->viewer->pixelsPerMm();
        EXPECT_EQ(vbar()->maximum(), 0);  // the whole page fits
        // At page width the page is taller than the view, so fitting its full height needs a
        // smaller scale.
        EXPECT_LT(whole, pageWidth);
        chooseZoom(QStringLiteral("Largura da Página"));
        EXPECT_DOUBLE_EQ(preview->viewer->pixelsPerMm(), pageWidth);
        // The page image follows the zoom.
        EXPECT_EQ(preview->viewer->currentPageImage().width(), int(std::lround(210 * pageWidth)));
    });
}

TEST_F(Preview, EscapeClosesAndCtrlPPrints)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    int printDialogs = 0;
    run(
        [&] {
            key(Qt::Key_P, Qt::ControlModifier);
            // The count is right as soon as the key call returns, since the print dialog is
            // answered by the hook within it.
            EXPECT_EQ(printDialogs, 1);
            key(Qt::Key_Escape);
            // Checked while the hook is still running, so it is Escape that hid the window and not
            // the closing that follows the hook's answer.
            EXPECT_FALSE(preview->isVisible());
        },
        printingInto(pdf, &printDialogs));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_TRUE(failures.empty());
}

// Printing into a file replaces the file whole or not at all: a write that fails (here on a
// file system that fills up) keeps the old file, leaves no temporary and is reported as an
// error naming the file and why.
TEST_F(Preview, PrintingIntoAFileReplacesItWholeOrKeepsTheOldOne)
{
    struct Case {
        const char* name;
        bool fullDisk;  // a small file system of its own, nearly full
    };
    const Case cases[] = {
        {"written", false},
        {"full file system", true},
    };
    const QByteArray old = "old contents\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not once for each row, so the error list and the
        // window are renewed here.
        failures.clear();
        preview = std::make_unique<TF_Preview>();
        QTemporaryDir dir;
        QString folder = dir.path();
        if (c.fullDisk) {
            if (!testsupport::mountSmallFileSystem(folder)) {
                // errno is read at once, before another call can change it. A machine where the
                // mount was declined by choice skips the test; another failure to mount fails it.
                const std::string why = testsupport::mountFailure(errno);
                if (testsupport::tmpfsOptedOut())
                    GTEST_SKIP() << why;
                FAIL() << why;
            }
        }
        const QString pdf = folder + QStringLiteral("/impresso.pdf");
        {
            // The inner scope closes the file, which writes out its buffer. The old contents must
            // be on disk before the space is filled up and before the print replaces them.
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        if (c.fullDisk)
            testsupport::fillUp(folder, 4 * 1024);  // the printed pages cannot fit
        run(
            [&] {
                preview->B_Imprime->click();
                // The window must still answer Escape after a print that failed.
                key(Qt::Key_Escape);
            },
            printingInto(pdf));

        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        // Hidden files are listed too, so a leftover with ".part" in its name is found even if it
        // starts with a dot.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part"));
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        if (!c.fullDisk) {
            EXPECT_TRUE(now.startsWith("%PDF-"));
            // A PDF starts with "%PDF-" and ends with "%%EOF", so checking both ends tells a whole
            // file from one cut short. trimmed() drops the line end after the last marker.
            EXPECT_TRUE(now.trimmed().endsWith("%%EOF"));
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_EQ(now, old);
            // One failed print gives one error, however many writes failed underneath.
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_NE(failures[0].find(pdf.toStdString()), std::string::npos) << failures[0];
            EXPECT_NE(failures[0].find("the disk is full"), std::string::npos) << failures[0];
            testsupport::unmountFileSystem(folder);
        }
    }
}

TEST_F(Preview, MenuShortcutsFocusTheFieldAndTheZoomList)
{
    run([&] {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(preview->zoomList->hasFocus());
        // Sent to the zoom list this time, so the shortcut is shown to work from a widget other
        // than the page field.
        QTest::keyClick(preview->zoomList, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(preview->pageField->hasFocus());
    });
}

TEST_F(Preview, ValueBeyondTheIntegersIsAConversionError)
{
    run([&] {
        // An int ends at 2147483647, so 1e20 cannot become a page number at all. Unlike 99, which
        // is brought back to the last page, it is reported as an error and the page stays where it
        // was.
        preview->pageField->setValue(1e20);
        key(Qt::Key_Return);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("1e+20"), std::string::npos);
        EXPECT_EQ(page(), 1);
    });
}

// A report that fails to generate: one error for one failure, also when the page field is
// entered again (as when the error window closes), and a status line that says so.
TEST_F(Preview, AReportThatFailsShowsOneErrorAndSaysSo)
{
    int generations = 0;
    sample.report->beforePrint = [&] {
        // Counted before the throw, so each attempt to generate shows even though none succeeds.
        ++generations;
        throw std::runtime_error("relatório sem dados");
    };
    // run() cannot be used here because it waits for Executed, which stays false when the
    // generation fails.
    bool ran = false;
    QString status;
    size_t errors = 0;
    // Starts as true, so the false expected at the end can only have been read from the window.
    bool executed = true;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) -> quira::DialogAnswer {
        if (r.kind != quira::DialogKind::ModalWindow || r.window != preview.get() || ran)
            return {};
        ran = true;
        QApplication::setActiveWindow(preview.get());
        EXPECT_TRUE(testsupport::waitForWindowActive(preview.get()));
        // Both conditions are needed: the error must have been reported and the generation must be
        // over before the focus moves, or the repeat would overlap the first failure.
        EXPECT_TRUE(testsupport::waitFor([&] { return !failures.empty() && !preview->generating(); }));
        // The focus comes back to the page field, twice.
        for (int i = 0; i < 2; ++i) {
            preview->zoomList->setFocus();
            preview->pageField->setFocus();
            // The first round of events lets a new generation start if the focus caused one, the
            // wait lets it finish, and the second round delivers its error. Only then is the error
            // count final.
            QApplication::processEvents();
            EXPECT_TRUE(testsupport::waitFor([&] { return !preview->generating(); }));
            QApplication::processEvents();
        }
        status = preview->L_Status->text();
        errors = failures.size();
        executed = preview->Executed;
        return {};
    });
    preview->Execute(*sample.report);
    ASSERT_TRUE(ran);
    EXPECT_EQ(errors, 1u);
    // The sample asks for two passes, but the exception from the first call of the handler ends
    // the generation.
    EXPECT_EQ(generations, 1);
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures[0], "relatório sem dados");
    EXPECT_EQ(status, QString::fromUtf8("Erro ao gerar o relatório"));
    EXPECT_FALSE(executed);
}

TEST(PreviewDevice, ScreenOutputShowsTheGeneratedPagesWithoutGeneratingAgain)
{
    // The screen device has to be installed before output() can show a report in the preview.
    quira::installReportDevices();
    auto sample = testreport::sampleReport(3);
    int generated = 0;
    sample.report->beforePrint = [&] { ++generated; };
    sample.report->device = report::Device::Screen;
    int shown = 0;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        // output() makes this window itself, so the test finds it by its type and has no pointer
        // to compare with.
        auto* preview = qobject_cast<TF_Preview*>(r.window);
        if (r.kind == quira::DialogKind::ModalWindow && preview) {
            ++shown;
            // The pages exist before the window opens, so the count taken here must be the same
            // once the window says it has executed.
            const int before = generated;
            EXPECT_TRUE(testsupport::waitFor([&] { return preview->Executed; }));
            EXPECT_EQ(preview->viewer->pageCount(), 3);
            EXPECT_EQ(generated, before);
        }
        return quira::DialogAnswer{};
    });
    EXPECT_TRUE(report::output(*sample.report));
    EXPECT_EQ(shown, 1);
}

namespace {

// The preview while pages generate: a detail handler holds the worker on page 3 of the first
// pass until the test lets it go on.
class PreviewWhileGenerating : public Preview {
protected:
    // Written by the test's thread and read by the worker that runs the band handler, so both this
    // flag and the counter are atomic.
    std::atomic<bool> release{false};
    std::atomic<int> details{0};
    void holdOnPage(int page)
    {
        // The handler is set on the report that `sample` holds at this moment, so a test that
        // wants another length must replace the sample first.
        report::Report* r = sample.report.get();
        r->detailBand()->beforePrint = [this, r, page] {
            ++details;
            // With page 3 the worker finishes pages 1 and 2 and then polls every millisecond. The
            // hold applies to the first pass only, and once `release` is true no later page stops.
            while (r->currentPass() == 1 && r->pageNumber() >= page && !release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    // Lets a held worker go before the window waits for it, whatever the test did.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    };
    // Sets `flag` as `window` starts to hide, before the window's own hide handling runs.
    class HideWatch : public QObject {
    public:
        HideWatch(QWidget* window, std::atomic<bool>& flag) : m_flag(flag) { window->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide)
                m_flag = true;
            // False passes the event on, so the window still does its own work on hiding.
            return false;
        }

    private:
        std::atomic<bool>& m_flag;
    };
};

}  // namespace

TEST_F(PreviewWhileGenerating, FirstPageShowsAndALaterPageIsAwaited)
{
    sample = testreport::sampleReport(30);
    holdOnPage(3);
    Release guard{release};
    bool ran = false;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) -> quira::DialogAnswer {
        if (r.kind != quira::DialogKind::ModalWindow || r.window != preview.get() || ran)
            return {};
        ran = true;
        QApplication::setActiveWindow(preview.get());
        // Pages 1 and 2 are there; the window hears of them through its event queue.
        EXPECT_TRUE(testsupport::waitFor(
            [&] { return preview->L_Status->text() == QStringLiteral("Página 1 de 2 (gerando ...)"); }))
            << preview->L_Status->text().toStdString();
        EXPECT_FALSE(preview->Executed);
        EXPECT_TRUE(preview->generating());
        EXPECT_EQ(page(), 1);
        key(Qt::Key_End, Qt::ControlModifier);  // the last page is not there yet
        EXPECT_EQ(page(), 1);
        // The number of the last page is not known yet, so the wait is kept as INT_MAX, which
        // stands for whichever page turns out to be last.
        EXPECT_EQ(preview->viewer->awaitedPage(), INT_MAX);
        EXPECT_TRUE(preview->L_Status->text().startsWith(QStringLiteral("Gerando até a última página")))
            << preview->L_Status->text().toStdString();
        release = true;
        EXPECT_TRUE(testsupport::waitFor([&] { return preview->Executed; }));
        // The awaited page is shown without another key: after the end of the generation the view
        // has moved from page 1 to page 30 by itself.
        EXPECT_EQ(page(), 30);
        EXPECT_EQ(preview->pageField->Value(), 30);
        EXPECT_EQ(preview->L_Status->text(), QStringLiteral("Página 30 de 30"));
        preview->close();
        return {};
    });
    preview->Execute(*sample.report);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(failures.empty());
}

TEST_F(PreviewWhileGenerating, ClosingStopsTheGeneration)
{
    sample = testreport::sampleReport(200);
    holdOnPage(3);
    Release guard{release};
    // Once let go, the worker waits again on page 6 until the window starts to close: the
    // close meets an unfinished first pass however the two threads are scheduled.
    std::atomic<bool> closing{false};
    // Should the window never hide, this still ends the worker's second wait when the test leaves.
    Release closingGuard{closing};
    HideWatch watch(preview.get(), closing);
    report::Report* held = sample.report.get();
    // A copy is taken because the next statement replaces the handler. The new one calls the copy
    // first, so the hold on page 3 stays in force and the hold on page 6 comes after it.
    const report::Handler heldOnPage3 = held->detailBand()->beforePrint;
    held->detailBand()->beforePrint = [heldOnPage3, held, &closing] {
        heldOnPage3();
        while (held->currentPass() == 1 && held->pageNumber() >= 6 && !closing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    bool ran = false;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) -> quira::DialogAnswer {
        if (r.kind != quira::DialogKind::ModalWindow || r.window != preview.get() || ran)
            return {};
        ran = true;
        QApplication::setActiveWindow(preview.get());
        EXPECT_TRUE(testsupport::waitFor([&] { return preview->viewer->pageCount() >= 2; }));
        release = true;  // generation goes on until the window closes
        key(Qt::Key_Escape);
        return {};
    });
    preview->Execute(*sample.report);
    EXPECT_TRUE(ran);
    // Execute returns only after the worker has stopped, so nothing uses the local flags any more
    // when they go.
    EXPECT_FALSE(preview->generating());
    EXPECT_FALSE(preview->Executed);
    // The bound is one full pass, 200 * 34 = 6800 calls, or half of both. Held on page 6, the
    // worker has made about 5 * 34 = 170 when the window starts to close.
    EXPECT_LT(details.load(), 200 * 34);  // far from both passes of 200 pages
    EXPECT_TRUE(failures.empty());
}
