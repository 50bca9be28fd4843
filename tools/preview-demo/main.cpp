// preview-demo: a small report window around the preview, printing and export operations.
//
//   preview-demo [--pages N] [--conninfo C]      the window; Visualiza previews, Imprime prints,
//                                                Exportar opens the export dialog
//   preview-demo --screenshot FILE [--zoom ITEM] [--page N]
//                                                opens the preview, saves a picture of it, exits
//   preview-demo --bench [--pages N]             prints how long generating and drawing take,
//                                                the first page's wait and peak memory
//
// With --conninfo the export dialog's Excel format writes a query on that database;
// without it only PDF has something to export.
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sys/resource.h>

#include "db/database.h"
#include "db/query.h"
#include "demo_report.h"
#include "core/guard.h"
#include "forms/base/numedit.h"
#include "forms/report/f_preview.h"
#include "forms/report/f_print_form5.h"
#include "forms/report/page_viewer.h"
#include "report/devices.h"
#include "report/page_store.h"

namespace {

// Builds a demo report of the requested size and shows it in a print form window, times it, or
// saves a picture of a window and quits. DemoWindow makes a fresh report for each print, preview
// or export click and keeps it in m_demo, since those calls take it by reference or pointer. bench
// does without that window and times the rows, the generation and then a live preview. In main the
// mode options are tested in a fixed order and the first one set decides. The picture modes queue
// their timers before entering the event loop, which then drives them.
class DemoWindow : public TF_Print_Form5 {
public:
    explicit DemoWindow(int pages, db::Query* query)
        : m_query(query)
    {
        setWindowTitle(QStringLiteral("Demonstração de Relatório"));
        setClientSize(481, 120);
        auto* label = new QLabel(QStringLiteral("Páginas"), clientArea());
        label->setGeometry(16, 24, 60, 21);
        edtPaginas = new TNumEdit(clientArea());
        edtPaginas->setObjectName(QStringLiteral("edtPaginas"));
        edtPaginas->setDecimals(0);
        edtPaginas->setMinValue(1);
        edtPaginas->setMaxValue(5000);
        edtPaginas->setGeometry(80, 24, 80, 21);
        edtPaginas->setValue(pages);
        B_Exportar->show();
        // Export has no click handler overridden here, so it gets its own connection. Exceptions
        // must not leave a Qt slot, hence quira::guarded around the work.
        connect(B_Exportar, &QToolButton::clicked, this, [this] {
            quira::guarded([this] {
                m_demo = makeDemoReport(int(edtPaginas->Value()));
                exportar_relatorio(m_query, m_demo.report.get(), 0);
            });
        });
    }

    TNumEdit* edtPaginas;

protected:
    // Serves both buttons: B_Imprime as sender prints, any other sender previews. The page count
    // is read at the click, so an edited value takes effect at once.
    void B_VisualizaClick(QObject* sender) override
    {
        m_demo = makeDemoReport(int(edtPaginas->Value()));
        if (sender == B_Imprime)
            printReport(*m_demo.report);
        else
            Preview(sender, *m_demo.report);
    }
    // Passes sender on unchanged, because B_VisualizaClick tells printing from previewing by it.
    void B_ImprimeClick(QObject* sender) override { B_VisualizaClick(sender); }

private:
    // Not owned, and null without --conninfo; main declares the query before the window, so it
    // outlives this pointer.
    db::Query* m_query;
    DemoReport m_demo;
};

// Milliseconds per call of `step` over `count` calls.
double perCall(int count, const std::function<void(int)>& step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        step(i);
    // Nanoseconds to milliseconds, then divided by the calls: 50,000,000 ns over 100 calls is 0.5
    // ms. count must be above zero.
    return double(timer.nsecsElapsed()) / 1e6 / count;
}

// High-water mark of resident memory for the whole process, in kilobytes on Linux. It never falls,
// so bench reads it last.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int bench(int pages)
{
    QElapsedTimer timer;
    timer.start();
    DemoReport demo = makeDemoReport(pages);
    std::printf("rows: %lld ms\n", timer.elapsed());
    timer.restart();
    {
        // The store lives only in this block, so it is gone before the preview generates the same
        // report again.
        report::PageStore store;
        demo.report->generate(store);
        // Read once before printing, so output time is not counted. The std::max below keeps a
        // report of no pages from dividing by zero.
        const qint64 generateMs = timer.elapsed();
        std::printf("generate: %d pages in %lld ms (%.3f ms/page)\n", store.pageCount(), generateMs,
                    double(generateMs) / std::max(1, store.pageCount()));
    }

    // The preview itself: open it, then zoom, page and scroll as a person would.
    TF_Preview preview;
    preview.resize(1280, 900);
    int status = 0;
    timer.restart();
    // Queued before Execute, which runs the preview modally: the timer fires inside that loop and
    // drives the preview from there. The locals captured by reference stay alive because bench is
    // still waiting in Execute.
    QTimer::singleShot(0, &preview, [&] {
        quira::PageViewer* viewer = preview.viewer;
        // qWaitFor keeps handling events while it waits, so generation can go on. After 60 s
        // without a page the preview is closed and bench returns 1.
        if (!QTest::qWaitFor([&] { return viewer->pageCount() > 0; }, 60000)) {
            status = 1;
            preview.close();
            return;
        }
        viewer->currentPageImage();
        std::printf("preview open to first page drawn: %lld ms\n", timer.elapsed());
        if (!QTest::qWaitFor([&] { return preview.Executed; }, 600000)) {
            status = 1;
            preview.close();
            return;
        }
        std::printf("preview open to every page generated: %lld ms\n", timer.elapsed());

        // A fixed seed repeats the same page sequence for reports of equal length, so runs can be
        // compared.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(1, viewer->pageCount());
        std::printf("zoom change, page redrawn: %.2f ms\n", perCall(27, [&](int i) {
            const int index = i % preview.zoomList->count();
            preview.zoomList->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt keeps for user choices, so it is
            // emitted by hand to apply the zoom.
            emit preview.zoomList->activated(index);
            // grab paints at once, so the redraw falls inside the measured call instead of in a
            // later paint event.
            viewer->viewport()->grab();
        }));
        preview.zoomList->setCurrentIndex(0);
        emit preview.zoomList->activated(0);  // page width, as the preview opens
        std::printf("page change to a random page, rendered: %.2f ms\n", perCall(100, [&](int) {
            viewer->gotoPage(pick(random));
            viewer->currentPageImage();
        }));
        std::printf("page change to a random page, rendered and painted: %.2f ms\n", perCall(100, [&](int) {
            viewer->gotoPage(pick(random));
            viewer->viewport()->grab();
        }));
        // Cycles through pages 1 to 8: i = 7 gives page 8 and i = 8 gives page 1 again, so from
        // the ninth call on the pages are repeats.
        std::printf("page change to a page seen before, painted: %.2f ms\n", perCall(100, [&](int i) {
            viewer->gotoPage(1 + i % 8);
            viewer->viewport()->grab();
        }));
        QScrollBar* bar = viewer->verticalScrollBar();
        std::printf("scroll step, repainted: %.3f ms\n", perCall(400, [&](int i) {
            // Steps of 37 wrap within 0 to maximum: with a maximum of 100, i = 2 gives 74 and i =
            // 3 gives 111 % 101 = 10. A maximum of 0 always gives 0.
            bar->setValue((i * 37) % (bar->maximum() + 1));
            viewer->viewport()->grab();
        }));
        preview.close();
    });
    preview.Execute(*demo.report);
    std::printf("peak memory: %ld KB\n", peakKb());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers and dates as the plug-in's users see them.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"pages", "Pages of the demo report.", "N", "12"});
    parser.addOption({"conninfo", "Database for the Excel export.", "CONNINFO"});
    parser.addOption({"screenshot", "Save a picture of the preview and exit.", "FILE"});
    parser.addOption({"window-screenshot", "Save a picture of the report window and exit.", "FILE"});
    parser.addOption({"export-screenshot", "Save a picture of the export dialog and exit.", "FILE"});
    parser.addOption({"zoom", "Zoom item for the screenshot.", "ITEM"});
    parser.addOption({"page", "Page for the screenshot.", "N", "1"});
    parser.addOption({"bench", "Print generation and drawing times."});
    parser.process(app);
    const int pages = parser.value("pages").toInt();
    if (parser.isSet("bench"))
        return bench(pages);

    // Locals are destroyed in reverse order: the window first, then the query, then the database.
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> query;
    if (parser.isSet("conninfo")) {
        database = std::make_unique<db::Database>();
        database->setParams({QStringLiteral("SERVER NAME=") + parser.value("conninfo")});
        database->open();
        query = std::make_unique<db::Query>();
        // Makes 200 rows without needing a table: n = 37 gives a date 7 days back, 1369 % 1000 / 7
        // = 52.71 and 'Cliente 11'.
        query->setSql(QStringLiteral("SELECT n AS \"Nota\", current_date - n % 30 AS \"Data\", "
                                     "round((n * 37 % 1000) / 7.0, 2) AS \"Valor\", "
                                     "'Cliente ' || (n % 13) AS \"Cliente\" FROM generate_series(1, 200) AS n"));
        query->open();
    }

    DemoWindow window(pages, query.get());
    window.runFormCreate();
    window.show();

    if (parser.isSet("window-screenshot")) {
        QTimer::singleShot(500, &window, [&] {
            window.grab().save(parser.value("window-screenshot"));
            app.quit();
        });
        return app.exec();
    }
    if (parser.isSet("export-screenshot")) {
        const QString file = parser.value("export-screenshot");
        QTimer::singleShot(300, &window, [&] { window.B_Exportar->click(); });
        auto* poll = new QTimer(&window);
        // Looks for the dialog by class name on each tick. poll and file are copied into the
        // lambda, and only app is held by reference.
        QObject::connect(poll, &QTimer::timeout, [=, &app] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->inherits("TF_RelatorioExportar") || !top->isVisible())
                    continue;
                // Stopped first, so later ticks cannot schedule a second picture during the 500 ms
                // given for painting.
                poll->stop();
                QTimer::singleShot(500, top, [=, &app] {
                    top->grab().save(file);
                    top->close();
                    // Quits from a later event, so the dialog's close can unwind first.
                    QTimer::singleShot(0, &app, &QApplication::quit);
                });
                return;
            }
        });
        poll->start(100);
        return app.exec();
    }
    if (parser.isSet("screenshot")) {
        const QString file = parser.value("screenshot");
        const QString zoom = parser.value("zoom");
        const int page = parser.value("page").toInt();
        QTimer::singleShot(300, &window, [&] { window.B_Visualiza->click(); });
        // The preview runs modally; this timer fires inside its loop.
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, [=, &app] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<TF_Preview*>(top);
                // Executed is set once generation has ended, so the requested page is not looked
                // for too early.
                if (!preview || !preview->isVisible() || !preview->Executed)
                    continue;
                poll->stop();
                if (!zoom.isEmpty()) {
                    const int index = preview->zoomList->findText(zoom);
                    preview->zoomList->setCurrentIndex(index);
                    emit preview->zoomList->activated(index);
                }
                preview->viewer->gotoPage(page);
                QTimer::singleShot(700, preview, [=, &app] {
                    preview->grab().save(file);
                    preview->close();
                    QTimer::singleShot(0, &app, &QApplication::quit);
                });
                return;
            }
        });
        poll->start(100);
        return app.exec();
    }
    return app.exec();
}
