// A long session through the host's path: one window, 50 statements (every variant; most
// previewed, each preview paged to its last page and closed, some closed while pages are
// still coming; some printed into a PDF file; the language changed along the way), then
// LibExit. Memory stays flat, no descriptor or temporary file is left, and the
// host's connection is idle and usable. Prints its figures; the pass condition is the leak,
// never a time.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <unistd.h>

#include "core/guard.h"
#include "core/language.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/report/f_preview.h"
#include "forms/report/page_viewer.h"
#include "plugin/application.h"
#include "plugin/plugin_core.h"
#include "report/layout.h"
#include "scratch_database.h"
#include "test_database.h"
#include "statement/window/date_field.h"
#include "statement/window/statement_window.h"
#include "waits.h"

namespace {

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the program holds on the heap (every arena, and blocks mapped on their own): what a
// leak grows. Resident memory also holds what the allocator and the thread library keep
// cached for reuse, which varies with how the threads met (the same 50 runs read 1.5 % to
// 12 % apart under load while this figure stayed within 0.1 %); it is printed, not bounded.
long heldKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

// Each open descriptor with what it refers to ("7 -> /tmp/x (deleted)"), so a failure names
// the descriptor that was left.
QStringList openDescriptors()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    QStringList out;
    for (const QString& n : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[512] = {};
        const ssize_t size = ::readlink(QFile::encodeName(fds.filePath(n)).constData(), target, sizeof target - 1);
        out << n + QStringLiteral(" -> ") + (size > 0 ? QString::fromLocal8Bit(target, int(size)) : QString());
    }
    return out;
}

QString added(const QStringList& before, const QStringList& after)
{
    QStringList extra;
    for (const QString& d : after)
        if (!before.contains(d))
            extra << d;
    return extra.join(QStringLiteral(", "));
}

// While armed, holds the generation of each preview shown at its start (the report's
// before-print, on the worker) until the preview starts to hide: a preview closed then is
// closed while its pages are still coming, however the threads are scheduled.
class GenerationHold : public QObject {
public:
    GenerationHold() { qApp->installEventFilter(this); }
    ~GenerationHold() override
    {
        qApp->removeEventFilter(this);
        m_hiding = true;
    }

    bool armed = false;
    // The worker waits in the hold now.
    bool holding() const { return m_holding; }
    // Puts back the report's own before-print (once its worker stopped).
    void restore()
    {
        if (m_report)
            m_report->beforePrint = m_own;
        m_report = nullptr;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* preview = qobject_cast<TF_Preview*>(watched);
        if (!preview || !armed)
            return false;
        if (event->type() == QEvent::Show && preview->report()) {
            m_report = preview->report();
            m_own = m_report->beforePrint;
            m_holding = false;
            m_hiding = false;
            m_report->beforePrint = [this, own = m_own] {
                if (own)
                    own();
                m_holding = true;
                while (!m_hiding)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
        } else if (event->type() == QEvent::Hide) {
            m_hiding = true;
        }
        return false;
    }

private:
    report::Report* m_report = nullptr;
    report::Handler m_own;
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_hiding{false};
};

// Pages to the end or closes while generating, as the run asks; prints into a PDF file in
// `printFolder`.
class PreviewHandler {
public:
    bool closeWhileGenerating = false;
    GenerationHold hold;
    int previews = 0;
    int lastPage = 0;
    int closedWhileGenerating = 0;
    QString printFolder;
    QStringList printed;

    quira::DialogAnswer answer(const quira::DialogRequest& r)
    {
        if (r.kind == quira::DialogKind::PrintDialog) {
            auto* dialog = qobject_cast<QPrintDialog*>(r.window);
            if (!dialog)
                return {};
            printed << printFolder + QStringLiteral("/statement%1.pdf").arg(printed.size() + 1);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(printed.back());
            quira::DialogAnswer accepted;
            accepted.result = QDialog::Accepted;
            return accepted;
        }
        if (r.kind != quira::DialogKind::ModalWindow)
            return quira::DialogAnswer::pressing(quira::MessageButton::OK);
        auto* preview = qobject_cast<TF_Preview*>(r.window);
        if (!preview)
            return {};
        ++previews;
        if (closeWhileGenerating) {
            EXPECT_TRUE(testsupport::waitFor([&] { return hold.holding(); })) << "the generation never started";
            if (preview->generating())
                ++closedWhileGenerating;
            preview->B_Sair->click();
            hold.restore();
            return {};
        }
        // Ask for the last page until it is there and no more pages are coming.
        for (;;) {
            preview->lastPageButton->click();
            const quira::PageSource* source = preview->viewer->source();
            if (source && source->complete() && preview->viewer->pageCount() > 0 &&
                preview->viewer->absolutePageNo() == preview->viewer->pageCount())
                break;
            QEventLoop wait;  // the viewer hears of new pages through events
            QTimer::singleShot(10, &wait, &QEventLoop::quit);
            wait.exec();
        }
        lastPage = preview->viewer->absolutePageNo();
        preview->B_Sair->click();
        return {};
    }
};

TEST(Soak, FiftyStatementsInOneWindowLeaveNothingBehind)
{
    // Printed PDFs go here (each checked and removed at once).
    QTemporaryDir printFolder;
    ASSERT_TRUE(printFolder.isValid());
    // Temporary files of this process only: the folder must be empty at the end.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    testsupport::ScratchDatabase host;
    const QString root = testsupport::sourceRoot();
    testsupport::runSqlFile(host.conninfo, root + QStringLiteral("/tests/statement/queries/cases/masters.sql"));
    testsupport::runSqlFile(host.conninfo, root + QStringLiteral("/tests/statement/run/run_fixture.sql"));

    quira::plugin::dbSync(host.conn);
    quira::plugin::openStatementWindow(false);
    const std::vector<QWidget*> windows = quira::LibraryApplication::instance()->windows();
    ASSERT_EQ(windows.size(), 1u);
    auto* w = qobject_cast<Window*>(windows[0]);
    ASSERT_NE(w, nullptr);
    // January 2024, warehouse 1, company 1.
    w->dbeEmpresa->setPlainText(QStringLiteral("1"));
    w->dbeAlmoxarifado->setValue(1);
    w->cxDataInicial->setDate(QDate(2024, 1, 1));
    w->cxDataFinal->setDate(QDate(2024, 1, 31));
    w->edtFiltrarMoeda->setValue(1);
    QCoreApplication::processEvents();

    PreviewHandler handler;
    handler.printFolder = printFolder.path();
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) { return handler.answer(r); });
    QStringList failures;
    quira::setExceptionHandler([&](std::exception_ptr e) { failures << QString::fromUtf8(quira::exceptionText(e)); });

    const QStringList fdsBefore = openDescriptors();
    long rssAfter10 = 0;
    long heldAfter10 = 0;
    constexpr int kRuns = 50;
    int pdfsPrinted = 0;
    int closesWhileGenerating = 0;
    for (int run = 1; run <= kRuns; ++run) {
        Window::setItemIndex(w->rdgTipoRel, run % 4);  // analytic, synthetic, by customer, summary
        // Portuguese, Spanish, English in every ten runs. Runs 10 and 50, where memory is
        // read, are alike: same variant, same language, closed while generating.
        if (run % 10 == 1 || run % 10 == 4 || run % 10 == 7)
            quira::languageDispatcher().setActiveLanguage(run % 10 / 3 + 1);
        if (run % 10 == 5) {
            const int printedBefore = int(handler.printed.size());
            w->B_Imprime->click();
            ASSERT_EQ(handler.printed.size(), printedBefore + 1) << "run " << run << ": " << failures.join('\n').toStdString();
            QFile pdf(handler.printed.back());
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "run " << run;
            EXPECT_TRUE(pdf.read(5) == "%PDF-") << "run " << run;
            pdf.close();
            pdf.remove();
            ++pdfsPrinted;
        } else {
            handler.closeWhileGenerating = run % 5 == 0;
            handler.hold.armed = handler.closeWhileGenerating;
            closesWhileGenerating += handler.closeWhileGenerating ? 1 : 0;
            const int previewsBefore = handler.previews;
            w->B_Visualiza->click();
            ASSERT_EQ(handler.previews, previewsBefore + 1) << "run " << run << ": " << failures.join('\n').toStdString();
        }
        if (run == 10) {
            rssAfter10 = residentKb();
            heldAfter10 = heldKb();
        }
    }
    const long rssAfter50 = residentKb();
    const long heldAfter50 = heldKb();
    quira::languageDispatcher().setActiveLanguage(1);
    const QStringList fdsAfterRuns = openDescriptors();
    quira::setExceptionHandler({});
    quira::plugin::libExit();
    const QStringList fdsAfterExit = openDescriptors();
    const QStringList tmpLeft = QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    const QStringList printLeft = QDir(printFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);

    const double growth = rssAfter10 > 0 ? double(rssAfter50 - rssAfter10) / double(rssAfter10) : 1.0;
    const double heldGrowth = heldAfter10 > 0 ? double(heldAfter50 - heldAfter10) / double(heldAfter10) : 1.0;
    std::printf("soak: held_after_10_kb=%ld held_after_50_kb=%ld held_growth=%.3f\n", heldAfter10, heldAfter50,
                heldGrowth);
    std::printf("soak: runs=%d rss_after_10_kb=%ld rss_after_50_kb=%ld growth=%.3f fds_before=%d fds_after_runs=%d "
                "fds_after_libexit=%d closed_while_generating=%d pdfs_printed=%d last_page_of_the_last_paged_preview=%d "
                "temporaries_left=%lld\n",
                kRuns, rssAfter10, rssAfter50, growth, int(fdsBefore.size()), int(fdsAfterRuns.size()), int(fdsAfterExit.size()),
                handler.closedWhileGenerating, pdfsPrinted, handler.lastPage, qlonglong(tmpLeft.size()));
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_GT(closesWhileGenerating, 0);
    EXPECT_EQ(handler.closedWhileGenerating, closesWhileGenerating) << "a preview closed after its pages were all there";
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps the heap itself (the figure reads nothing there); its leak
    // check at exit takes this place.
    EXPECT_LT(std::abs(heldGrowth), 0.10);
#endif
    EXPECT_LE(fdsAfterRuns.size(), fdsBefore.size()) << added(fdsBefore, fdsAfterRuns).toStdString();
    EXPECT_LE(fdsAfterExit.size(), fdsBefore.size()) << added(fdsBefore, fdsAfterExit).toStdString();
    EXPECT_TRUE(tmpLeft.isEmpty()) << tmpLeft.join(' ').toStdString();
    EXPECT_TRUE(printLeft.isEmpty()) << printLeft.join(' ').toStdString();
    EXPECT_EQ(PQtransactionStatus(host.conn), PQTRANS_IDLE);
    EXPECT_EQ(host.value("select 1"), "1");

    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

}  // namespace
