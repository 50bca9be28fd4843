// drill_bench --conninfo C [--month YYYY-MM] [--variant analitico|sintetico|sintetico-cliente]
//             [--rounds N] [--baseline-bench PATH] [--bench-pages N]
//
// What recording the bands' hits costs when unused and when used. A month's statement (the
// analytic one by default: it prints the most bands) is opened once and generated into the
// page store 2N times in this process, alternating hits off and on; per setting, the median
// pages per CPU second of the generation and the bytes a page takes encoded, then the ratio
// on/off. Hits are off unless the preview asks for them, so "off" is what every PDF, print
// and export pays.
//
// With --baseline-bench PATH, report_bench built from a commit before hits existed: that
// program and this build's report_bench (beside this one) each generate their own report of
// --bench-pages pages (--child pdf) N times, alternating, and the ratio of their generation
// time per page is printed: the engine with hits off against the engine without them. Times
// are CPU seconds (the machine is shared); the last line is hits_off_over_baseline= (or
// hits_on_over_off= without a baseline).
//
//   drill_bench --conninfo C --open-year YYYY [--rounds N]
//
// The wait for the "Composição" window of the year's busiest "Total Data:" (the day with
// the most sales rows in currency 1: its sales and returns) and of the period summary (the
// year's rows, returns as the period totals count them): the window built, its rows open and
// in the grid, wall milliseconds, the median of N.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "db/database.h"
#include "process_figures.h"
#include "report/layout.h"
#include "report/page_store.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/queries/statement_query_set.h"
#include "statement/preview/statement_composition_window.h"
#include "statement/run/statement_output.h"
#include "statement/run/statement_run.h"
#include "variant_names.h"

namespace {

using bench::cpuSeconds;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Generation {
    int pages = 0;
    double cpu = 0;
    qint64 bytes = 0;  // every page encoded
    qint64 hits = 0;
};

Generation generate(report::Report& report, bool hits)
{
    report.recordHits = hits;
    Generation g;
    report::PageStore store;
    const double start = cpuSeconds();
    quira::generatePages(report, store, nullptr);
    g.cpu = cpuSeconds() - start;
    g.pages = store.pageCount();
    for (int i = 1; i <= g.pages; ++i)
        store.withPage(i, [&](const report::Page& page, const report::Document&, int) {
            g.bytes += report::encodePage(page).size();
            g.hits += qint64(page.hits.size());
        });
    return g;
}

// generate_ms_per_page of report_bench --child pdf PAGES FOLDER.
double benchMsPerPage(const QString& program, const QString& pages, const QString& folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {QStringLiteral("--child"), QStringLiteral("pdf"), pages, folder});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    static const QRegularExpression figure(QStringLiteral("generate_ms_per_page=([0-9.]+)"));
    const QRegularExpressionMatch m = figure.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The composition windows of a year's busiest day and of its period summary, timed.
int openYear(int year, int rounds)
{
    quira::StatementParameters p;
    p.codigo_almoxarifado = 1;
    p.p_data_inicial = QDateTime(QDate(year, 1, 1), QTime(0, 0));
    p.p_data_final = QDateTime(QDate(year, 12, 31), QTime(0, 0));
    p.codigo_moeda = 1;
    db::Query busiest;
    busiest.setSql(QStringLiteral(
        "SELECT date_trunc('day', data_faturamento) AS dia, count(*) FROM quira_ven.v_relacao_faturamento "
        "WHERE operacao_categoria = 'V' AND situacao_nota = 'N' AND codigo_indice = 1 "
        "AND data_faturamento >= :de AND data_faturamento < :ate GROUP BY 1 ORDER BY 2 DESC, 1 LIMIT 1"));
    busiest.paramByName(QStringLiteral("de")).asDateTime(p.p_data_inicial);
    busiest.paramByName(QStringLiteral("ate")).asDateTime(p.p_data_final.addDays(1));
    busiest.open();
    if (busiest.isEmpty()) {
        std::fprintf(stderr, "drill_bench: no sales in %d\n", year);
        return 3;
    }
    const QDateTime day = busiest.field(0).asDateTime();
    struct Line {
        QString name;
        quira::CompositionKeys keys;
    } lines[] = {
        {QStringLiteral("Total Data: ") + day.date().toString(QStringLiteral("dd/MM/yyyy")),
         quira::CompositionKeys()
             .set(QStringLiteral("data"), day)
             .set(QStringLiteral("grupo"), QStringLiteral("analitico"))},
        {QStringLiteral("period summary %1").arg(year),
         quira::CompositionKeys().set(QStringLiteral("periodo")).set(QStringLiteral("grupo"), QStringLiteral("analitico"))},
    };
    for (const Line& line : lines) {
        std::vector<double> ms;
        int rows = 0;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer wall;
            wall.start();
            TF_Composicao window(nullptr, p, line.keys, line.name);
            ms.push_back(wall.nsecsElapsed() / 1e6);
            rows = window.Q_Composicao.recordCount() - 1;
        }
        std::printf("%s: %d rows, window open in %.0f ms (wall, median of %d)\n", qPrintable(line.name), rows,
                    median(ms), rounds);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({"conninfo", "libpq conninfo", "C"});
    p.addOption({"month", "month YYYY-MM", "M", "2026-03"});
    p.addOption({"variant", "analitico, sintetico or sintetico-cliente", "V", "analitico"});
    p.addOption({"rounds", "generations per setting", "N", "5"});
    p.addOption({"baseline-bench", "report_bench of a build without hits", "PATH"});
    p.addOption({"bench-pages", "pages of report_bench's report", "N", "1000"});
    p.addOption({"open-year", "time the composition windows of this year instead", "YYYY"});
    p.process(app);
    if (p.value("conninfo").isEmpty()) {
        std::fprintf(stderr, "drill_bench: --conninfo is required\n");
        return 2;
    }
    const int rounds = std::max(1, p.value("rounds").toInt());
    const QDate month = QDate::fromString(p.value("month") + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!month.isValid()) {
        std::fprintf(stderr, "drill_bench: --month takes YYYY-MM\n");
        return 2;
    }

    db::Database base;
    base.setParams({QStringLiteral("SERVER NAME=") + p.value("conninfo")});
    base.open();
    if (p.isSet("open-year"))
        return openYear(p.value("open-year").toInt(), rounds);
    quira::StatementOptions o;
    for (int company = 1; company <= 4; ++company)
        o.empresas << QString::number(company);
    o.almoxarifado = 1;
    o.dataInicialTexto = month.toString(QStringLiteral("dd/MM/yyyy"));
    o.dataFinalTexto = month.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    o.filtrarMoeda = 1;
    o.variante = bench::variantNamed(p.value("variant")).value_or(quira::StatementVariant::Analitico);
    quira::StatementQuerySet queries;
    quira::StatementRunNotices notices;
    const quira::StatementRunResult r = quira::prepareStatementRun(o, queries, notices);
    if (r.status != quira::StatementRunStatus::Ready) {
        std::fprintf(stderr, "drill_bench: %s\n", qPrintable(r.message.text));
        return 1;
    }
    quira::StatementLayouts layouts(queries, r.state);
    quira::applyStatementCaptions(layouts, r.state);
    report::Report& report = layouts.layout(r.layout);

    generate(report, false);  // warms the caches both settings share
    std::vector<double> off, on;
    Generation lastOff, lastOn;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first, so a drift of the machine's load weighs on both.
        for (const bool hits : i % 2 ? std::vector<bool>{true, false} : std::vector<bool>{false, true}) {
            const Generation g = generate(report, hits);
            (hits ? on : off).push_back(g.pages / std::max(1e-9, g.cpu));
            (hits ? lastOn : lastOff) = g;
        }
    }
    const double ratio = median(on) / std::max(1e-9, median(off));
    std::printf("%s %s: %d pages, %lld hits when on\n", qPrintable(p.value("variant")), qPrintable(p.value("month")),
                lastOff.pages, static_cast<long long>(lastOn.hits));
    std::printf("hits off: %.1f pages/s (CPU, median of %d), %.0f bytes a page encoded\n", median(off), rounds,
                double(lastOff.bytes) / std::max(1, lastOff.pages));
    std::printf("hits on:  %.1f pages/s (CPU, median of %d), %.0f bytes a page encoded\n", median(on), rounds,
                double(lastOn.bytes) / std::max(1, lastOn.pages));
    std::printf("hits on / off: %.3f (pages/s)\n", ratio);

    const QString baseline = p.value("baseline-bench");
    if (baseline.isEmpty()) {
        std::printf("hits_on_over_off=%.3f\n", ratio);
        return 0;
    }
    const QString current = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../report/report_bench"));
    QTemporaryDir folder;
    std::vector<double> now, before;
    for (int i = 0; i < rounds; ++i) {
        const double a = benchMsPerPage(current, p.value("bench-pages"), folder.path());
        const double b = benchMsPerPage(baseline, p.value("bench-pages"), folder.path());
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "drill_bench: report_bench --child pdf failed\n");
            return 1;
        }
        now.push_back(a);
        before.push_back(b);
    }
    const double speed = median(before) / std::max(1e-9, median(now));  // pages/s now over before
    std::printf("report_bench %s pages, generation: this build (hits off) %.4f ms/page, without hits %.4f ms/page\n",
                qPrintable(p.value("bench-pages")), median(now), median(before));
    std::printf("hits_on_over_off=%.3f hits_off_over_baseline=%.3f\n", ratio, speed);
    return 0;
}
