// statement_run_bench --conninfo '<libpq conninfo>' [--month YYYY-MM] [--year YYYY] [--runs N]
//                     [--case PERIOD:VARIANT ...] [--once]
//
// Times a click on the statement window's preview button up to the preview window holding
// its first page: the run (checks, lists, the variant's queries), the captions, every
// page generated, the preview shown. Every company, the first warehouse, filter mode in the
// national currency; analytic, synthetic and synthetic by customer; one month and one year
// (--case month:analitico, year:sintetico-cliente, ... runs only the cases given). Each case
// runs with the progress dialog shown from the start and with a dialog that never appears
// (the window still waits for the server through the same loop): progress_ratio=<median shown /
// median hidden>. Each case also opens its variant's main query alone (Q_RelatorioSintetico,
// Q_RelatorioSinteticoCliente) with the run's parameters, and divides the time to page 1 by
// it (the query alone is timed before and after the clicks; the program's first click, which
// also loads fonts, is not timed); the last line gives the worst case:
// first_page_ratio=<max of page 1 / main query>. The analytic case also opens the returns
// query alone (Q_Devolucoes, which the layout reads after page 1, or at the first date's net
// line if page 1 holds it) and prints its time over the main query's (returns_share=).
//
// --once: one click of the case given, nothing else (no warm-up, no query alone); the process
// ends as soon as page 1 is painted (cancelling whatever statement the window started after
// it), so that a whole-process timer measures a person's click to page 1 (start-up and
// connection included, alike for any two builds compared).
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <vector>

#include "db/database.h"
#include "forms/base/dialogs.h"
#include "forms/report/f_preview.h"
#include "forms/report/page_viewer.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_query_set.h"
#include "statement/run/statement_run.h"
#include "statement/preview/statement_runner.h"
#include "variant_names.h"

namespace {

using bench::variantName;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Notes when the watched viewer first paints while it has a page.
class PaintClock : public QObject {
public:
    explicit PaintClock(const QElapsedTimer& clock) : m_clock(clock) {}
    void watch(quira::PageViewer* viewer)
    {
        m_viewer = viewer;
        firstPageMs = -1;
        pagesAtFirstPaint = 0;
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_viewer && firstPageMs < 0 && m_viewer->pageCount() > 0
            && (object == m_viewer || object == m_viewer->viewport())) {
            firstPageMs = m_clock.elapsed();
            pagesAtFirstPaint = m_viewer->pageCount();
            if (onFirstPage)
                QTimer::singleShot(0, onFirstPage);  // once this paint is done
        }
        return false;
    }
    qint64 firstPageMs = -1;
    int pagesAtFirstPaint = 0;
    std::function<void()> onFirstPage;

private:
    const QElapsedTimer& m_clock;
    quira::PageViewer* m_viewer = nullptr;
};

struct Period {
    const char* name;
    QDate from, to;
};

// Every company, the first warehouse, filter mode in the national currency.
quira::StatementOptions optionsFor(const Period& period, quira::StatementVariant variant)
{
    quira::StatementOptions o;
    o.empresas = {};
    o.almoxarifado = 1;
    o.dataInicialTexto = period.from.toString("dd/MM/yyyy");
    o.dataFinalTexto = period.to.toString("dd/MM/yyyy");
    o.filtrarMoeda = 1;
    o.variante = variant;
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({"conninfo", "libpq conninfo", "C"});
    p.addOption({"month", "month YYYY-MM", "M", "2026-06"});
    p.addOption({"year", "year YYYY", "Y", "2026"});
    p.addOption({"runs", "runs per case", "N", "1"});
    p.addOption({"case", "only this case (repeatable): month|year:analitico|sintetico|sintetico-cliente", "C"});
    p.addOption({"once", "one click per case, the process ends at page 1"});
    p.process(app);
    QTextStream out(stdout);
    const QStringList cases = p.values("case");
    const bool once = p.isSet("once");

    PGconn* conn = PQconnectdb(p.value("conninfo").toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        out << PQerrorMessage(conn);
        return 1;
    }
    PQsetClientEncoding(conn, "UTF8");
    db::Database base;
    base.adoptHandle(conn);

    const QDate month = QDate::fromString(p.value("month") + "-01", "yyyy-MM-dd");
    const int year = p.value("year").toInt();
    const Period periods[] = {
        {"month", month, month.addMonths(1).addDays(-1)},
        {"year", QDate(year, 1, 1), QDate(year, 12, 31)},
    };
    const quira::StatementVariant variants[] = {quira::StatementVariant::Analitico, quira::StatementVariant::Sintetico,
                                                quira::StatementVariant::SinteticoCliente};
    for (const QString& c : cases) {
        bool known = false;
        for (const Period& period : periods)
            for (quira::StatementVariant variant : variants)
                known = known || c == QString::fromLatin1(period.name) + ':' + variantName(variant);
        if (!known) {
            out << "statement_run_bench: unknown case " << c << Qt::endl;
            return 2;
        }
    }
    const int runs = std::max(1, p.value("runs").toInt());

    QWidget window;
    window.setWindowTitle("Demonstrativo de Resultado de Vendas");
    quira::StatementRunner runner(&window);

    double elapsedToFirstPage = 0;
    int pages = 0;
    QElapsedTimer clock;
    // Page 1 is on screen when the viewer paints with a page to show. Taken from the paint
    // itself: the window's thread goes on to read the summary data right after that paint
    // (painting meanwhile), so a check between two event-loop turns would come too late.
    PaintClock paint(clock);
    app.installEventFilter(&paint);
    if (once)
        paint.onFirstPage = [&] {
            QTextStream(stdout) << "pages_at_first_show=" << paint.pagesAtFirstPaint
                                << " seconds=" << QString::number(paint.firstPageMs / 1000.0, 'f', 2) << Qt::endl;
            // Page 1 is shown: nothing after it belongs to the click being timed. The statement
            // the window may have started since (the summary data) is stopped, so that the
            // server does not go on with it into the next process's run.
            if (PGcancel* cancel = PQgetCancel(conn)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
            std::_Exit(0);
        };
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        if (r.kind == quira::DialogKind::ModalWindow) {
            auto* preview = qobject_cast<TF_Preview*>(r.window);
            paint.watch(preview ? preview->viewer : nullptr);
            while (preview && paint.firstPageMs < 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // --once: the process ends from the paint's own turn of the event loop.
            while (once)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            elapsedToFirstPage = paint.firstPageMs / 1000.0;
            pages = paint.pagesAtFirstPaint;
            paint.watch(nullptr);
            r.window->hide();
            return quira::DialogAnswer{};
        }
        return quira::DialogAnswer::pressing(quira::MessageButton::OK);
    });

    if (once) {
        // Each click ends the process when its page 1 shows; the last case given is the one
        // timed when several are (give one).
        for (const Period& period : periods)
            for (quira::StatementVariant variant : variants) {
                if (!cases.contains(QString::fromLatin1(period.name) + ':' + variantName(variant)))
                    continue;
                const quira::StatementOptions o = optionsFor(period, variant);
                runner.setProgressDelay(0);
                clock.start();
                out << period.name << ' ' << variantName(variant) << ' ';
                out.flush();
                runner.run(o, quira::StatementRunner::Output::Preview);
                out << "no preview shown" << Qt::endl;
                return 1;
            }
        out << "statement_run_bench: --once needs --case" << Qt::endl;
        return 2;
    }

    std::vector<double> ratios;
    std::vector<double> firstPageRatios;
    quira::StatementQuerySet alone;
    bool warmedUp = false;
    for (const Period& period : periods) {
        for (quira::StatementVariant variant : variants) {
            if (!cases.isEmpty() && !cases.contains(QString::fromLatin1(period.name) + ':' + variantName(variant)))
                continue;
            const quira::StatementOptions o = optionsFor(period, variant);
            // The main query alone, as the run binds it (every company, no line or price
            // table), before and after the clicks, so that both see the server's cache alike.
            db::Query& main = variant == quira::StatementVariant::Analitico   ? alone.Q_Relatorio
                              : variant == quira::StatementVariant::Sintetico ? alone.Q_RelatorioSintetico
                                                                              : alone.Q_RelatorioSinteticoCliente;
            const quira::StatementParameters parameters = quira::statementParametersFor(o, 0, 0, 0);
            std::vector<double> queryTimes;
            std::vector<double> returnsTimes;
            const auto timeOpen = [&](db::Query& q, std::vector<double>& times) {
                clock.start();
                quira::openStatementQuery(q, parameters);
                times.push_back(clock.elapsed() / 1000.0);
                q.close();
            };
            const auto openAlone = [&] {
                for (int i = 0; i < runs; ++i) {
                    timeOpen(main, queryTimes);
                    if (variant == quira::StatementVariant::Analitico)
                        timeOpen(alone.Q_Devolucoes, returnsTimes);
                }
            };
            openAlone();
            if (!warmedUp) {
                // The first click of the program also loads fonts and builds the layouts.
                runner.setProgressDelay(INT_MAX);
                runner.run(o, quira::StatementRunner::Output::Preview);
                warmedUp = true;
            }
            double medians[2] = {0, 0};
            for (int shown = 1; shown >= 0; --shown) {
                runner.setProgressDelay(shown ? 0 : INT_MAX);
                std::vector<double> times;
                for (int i = 0; i < runs; ++i) {
                    clock.start();
                    runner.run(o, quira::StatementRunner::Output::Preview);
                    times.push_back(elapsedToFirstPage);
                }
                medians[shown] = median(times);
                out << period.name << ' ' << variantName(variant) << " progress=" << (shown ? "shown" : "hidden") << " pages_at_first_show=" << pages
                    << " seconds=" << QString::number(medians[shown], 'f', 2) << Qt::endl;
            }
            ratios.push_back(medians[1] / medians[0]);

            openAlone();
            const double query = median(queryTimes);
            const double worst = std::max(medians[0], medians[1]);
            firstPageRatios.push_back(query > 0 ? worst / query : 0);
            out << period.name << ' ' << variantName(variant) << " main_query_seconds=" << QString::number(query, 'f', 2);
            if (!returnsTimes.empty())
                out << " returns_query_seconds=" << QString::number(median(returnsTimes), 'f', 2)
                    << " returns_share=" << QString::number(query > 0 ? median(returnsTimes) / query : 0, 'f', 3);
            out << " first_page_ratio=" << QString::number(firstPageRatios.back(), 'f', 3) << Qt::endl;
        }
    }
    if (ratios.empty())
        return 2;
    out << "progress_ratio=" << QString::number(*std::max_element(ratios.begin(), ratios.end()), 'f', 3) << Qt::endl;
    out << "first_page_ratio="
        << QString::number(*std::max_element(firstPageRatios.begin(), firstPageRatios.end()), 'f', 3) << Qt::endl;
    base.releaseHandle();
    PQfinish(conn);
    return 0;
}
