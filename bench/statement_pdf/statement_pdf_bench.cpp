// statement_pdf_bench --conninfo '<libpq conninfo>' [--month YYYY-MM] [--year YYYY] [--warehouse N]
//                     [--bench-pages N] [--runs N]
//
// Statement pages to PDF per second, as statement-print writes them: from its queries open
// (the run's steps done, query time printed apart) to its PDF written (generated and written
// side by side, as statement-print does). Cases: the analytic
// and the by-customer month, the by-customer year, and that year again with its charts page;
// every company, filter mode in the national currency. Each case runs in a process of its own (this program with --child and
// statement-print's own arguments), so its peak memory is its own, and right before it
// report_bench writes N pages of its bare engine report (--child pdf N), so that each ratio
// compares two figures of the same moment on this shared machine.
//
// Pages per second are by CPU seconds of the process, as report_bench counts them. Per case:
// pages, query seconds, statement pages/s, engine pages/s, their ratio, peak memory (also as a
// multiple of the largest query result's server text). The last
// line, statement_pdf_ratio=<worst ratio>, is statement pages/s over engine pages/s; the line
// before it, charts_pdf_cpu_share=<share>, what the charts page adds to the by-customer year's
// CPU seconds from queries open to PDF written (its series query read on the way included),
// and before that charts_pdf_wall_share=<share>, the same in wall seconds (the server's work
// on the series query included; on a shared machine the noisier figure).
//
// Before those, pdf_over_query=<ratio> for the analytic month and the by-customer year: wall
// seconds from the queries open to the PDF written over the wall seconds of the variant's
// main query (Q_Relatorio, Q_RelatorioSinteticoCliente) inside the run.
//
//   statement_pdf_bench --child <statement-print arguments>   one statement alone
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <libpq-fe.h>
#include <vector>

#include "core/language.h"
#include "db/database.h"
#include "print_arguments.h"
#include "process_figures.h"
#include "report/layout.h"
#include "report/page_store.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/queries/statement_query_set.h"
#include "statement/queries/statement_sql.h"
#include "statement/run/statement_output.h"
#include "statement/run/statement_run.h"

namespace {

using bench::cpuSeconds;
using bench::peakKb;

// Wall seconds of each query the run opens, from its notice to the next notice or the end.
class QueryClock : public quira::StatementRunNotices {
public:
    void querying(const QString& queryName) override
    {
        stop();
        m_name = queryName;
        m_timer.start();
    }
    void stop()
    {
        if (!m_name.isEmpty())
            m_seconds[m_name] += m_timer.nsecsElapsed() / 1e9;
        m_name.clear();
    }
    double seconds(const QString& queryName) const { return m_seconds.value(queryName); }

private:
    QString m_name;
    QElapsedTimer m_timer;
    QHash<QString, double> m_seconds;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One statement, as statement-print writes it, timed in phases.
int child(QApplication& app)
{
    QCommandLineParser parser;
    statementprint::declareOptions(parser);
    QStringList args = app.arguments();
    args.removeAll(QStringLiteral("--child"));
    if (!parser.parse(args)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    statementprint::Arguments a;
    try {
        a = statementprint::readArguments(parser);
    } catch (const statementprint::BadArguments& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 2;
    }
    quira::languageDispatcher().setActiveLanguage(a.language);
    PGconn* conn = PQconnectdb(a.conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    PQsetClientEncoding(conn, "UTF8");
    int status = 0;
    {
        db::Database base;
        base.adoptHandle(conn);
        try {
            QElapsedTimer wall;
            wall.start();
            const double cpu0 = cpuSeconds();
            QStringList warnings;
            const quira::StatementOptions options = statementprint::resolveOptions(a, warnings);
            QueryClock notices;
            quira::StatementQuerySet queries;
            const quira::StatementRunResult r = quira::prepareStatementRun(options, queries, notices);
            notices.stop();
            if (r.status != quira::StatementRunStatus::Ready)
                throw std::runtime_error(r.message.text.toStdString());
            const double queryWall = wall.nsecsElapsed() / 1e9;
            const double mainQueryWall = notices.seconds(quira::mainQueryName(r.layout));
            qint64 largestText = 0;  // the largest result's server text
            for (const QString& name : quira::statementQueryNames()) {
                try {
                    largestText = std::max(largestText, queries.byName(name).textBytes());
                } catch (const db::UsageError&) {
                    // a query the statement's set does not hold (the composition window's own)
                }
            }
            const double queryCpu = cpuSeconds() - cpu0;
            const long queryPeak = peakKb();
            wall.restart();
            const double cpu1 = cpuSeconds();
            int pages = 0;
            {
                const quira::StatementRunState state = r.state;
                quira::StatementLayouts layouts(queries, state);
                quira::applyStatementCaptions(layouts, state);
                report::Report& report = layouts.layout(r.layout);
                report::PageStore store;
                quira::generatePdfFile(report, store, nullptr, a.output, quira::statementLayoutName(r.layout));
                pages = store.pageCount();
            }
            const double pdfCpu = cpuSeconds() - cpu1;
            const double pdfWall = wall.nsecsElapsed() / 1e9;
            std::printf("pages=%d query_s=%.3f main_query_s=%.3f query_cpu_s=%.3f query_peak_kb=%ld pdf_cpu_s=%.3f "
                        "pdf_wall_s=%.3f pages_per_s=%.1f peak_kb=%ld largest_text_kb=%lld\n",
                        pages, queryWall, mainQueryWall, queryCpu, queryPeak, pdfCpu, pdfWall,
                        pages / std::max(1e-9, pdfCpu),
                        peakKb(), largestText / 1024);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "statement_pdf_bench: %s\n", e.what());
            status = 1;
        }
        base.releaseHandle();
    }
    PQfinish(conn);
    return status;
}

// key=value figures of the last line a program printed.
QHash<QString, double> figures(const QByteArray& output)
{
    QHash<QString, double> out;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    static const QRegularExpression pair(QStringLiteral("(\\w+)=([-0-9.]+)"));
    auto it = pair.globalMatch(QString::fromUtf8(lines.isEmpty() ? QByteArray() : lines.last()));
    while (it.hasNext()) {
        const auto m = it.next();
        out.insert(m.captured(1), m.captured(2).toDouble());
    }
    return out;
}

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "statement_pdf_bench: %s failed\n", qPrintable(program));
        return {};
    }
    return p.readAllStandardOutput();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--child")))
        return child(app);

    QCommandLineParser p;
    p.addOption({"conninfo", "libpq conninfo", "C"});
    p.addOption({"month", "month YYYY-MM", "M", "2026-06"});
    p.addOption({"year", "year YYYY", "Y", "2026"});
    p.addOption({"warehouse", "cost warehouse", "N", "1"});
    p.addOption({"bench-pages", "pages of report_bench's report", "N", "1000"});
    p.addOption({"runs", "runs per case (the median is printed)", "N", "1"});
    p.process(app);
    if (p.value("conninfo").isEmpty()) {
        std::fprintf(stderr, "statement_pdf_bench: --conninfo is required\n");
        return 2;
    }
    const QString reportBench = QDir(QCoreApplication::applicationDirPath()).filePath("../report/report_bench");
    QTemporaryDir folder;
    const QDate month = QDate::fromString(p.value("month") + "-01", "yyyy-MM-dd");
    const int year = p.value("year").toInt();
    const int runs = std::max(1, p.value("runs").toInt());
    struct Case {
        const char* name;
        const char* variant;
        QDate from, to;
        QStringList more;
    } cases[] = {
        {"analytic month", "analitico", month, month.addMonths(1).addDays(-1), {}},
        {"by customer month", "sintetico-cliente", month, month.addMonths(1).addDays(-1), {}},
        {"by customer year", "sintetico-cliente", QDate(year, 1, 1), QDate(year, 12, 31), {}},
        {"by customer year with charts", "sintetico-cliente", QDate(year, 1, 1), QDate(year, 12, 31), {"--charts"}},
    };
    QHash<QString, double> pdfCpuOf;  // median CPU seconds from queries open to PDF written
    QStringList pdfOverQuery;         // "name=ratio" of the cases the goal is set for
    QHash<QString, double> pdfWallOf;  // median wall seconds of the same (the server's work included)

    QTextStream out(stdout);
    double worst = -1;
    for (const Case& c : cases) {
        std::vector<double> engine, statement, query, mainQuery, pdfWall, pdfCpu;
        QHash<QString, double> last;
        double peak = 0;
        for (int i = 0; i < runs; ++i) {
            const QHash<QString, double> e =
                figures(run(reportBench, {"--child", "pdf", p.value("bench-pages"), folder.path()}));
            const QString pdf = folder.filePath(QStringLiteral("statement.pdf"));
            const QHash<QString, double> s = figures(run(
                QCoreApplication::applicationFilePath(),
                QStringList{"--child", "--conninfo", p.value("conninfo"), "--from", c.from.toString(Qt::ISODate),
                            "--to", c.to.toString(Qt::ISODate), "--warehouse", p.value("warehouse"), "--variant",
                            c.variant, "--pdf", pdf}
                    + c.more));
            QFile::remove(pdf);
            if (!e.contains("pdf_pages_per_s") || !s.contains("pages_per_s"))
                return 1;
            engine.push_back(e.value("pdf_pages_per_s"));
            statement.push_back(s.value("pages_per_s"));
            query.push_back(s.value("query_s"));
            mainQuery.push_back(s.value("main_query_s"));
            pdfWall.push_back(s.value("pdf_wall_s"));
            pdfCpu.push_back(s.value("pdf_cpu_s"));
            peak = std::max(peak, s.value("peak_kb"));
            last = s;
        }
        pdfCpuOf.insert(QString::fromLatin1(c.name), median(pdfCpu));
        if (c.more.isEmpty() && (QByteArray(c.name) == "analytic month" || QByteArray(c.name) == "by customer year"))
            pdfOverQuery << QStringLiteral("%1: pdf_over_query=%2 (PDF %3 s over main query %4 s, wall)")
                                .arg(QString::fromLatin1(c.name))
                                .arg(median(pdfWall) / std::max(1e-9, median(mainQuery)), 0, 'f', 3)
                                .arg(median(pdfWall), 0, 'f', 2)
                                .arg(median(mainQuery), 0, 'f', 2);
        pdfWallOf.insert(QString::fromLatin1(c.name), median(pdfWall));
        const double ratio = median(statement) / std::max(1e-9, median(engine));
        if (c.more.isEmpty())  // the statements themselves; the charts case has its own line
            worst = worst < 0 ? ratio : std::min(worst, ratio);
        out << c.name << ": " << int(last.value("pages")) << " pages; queries " << QString::number(median(query), 'f', 2)
            << " s (wall; client peak " << QString::number(last.value("query_peak_kb") / 1024, 'f', 0)
            << " MB); queries open to PDF written " << QString::number(median(pdfWall), 'f', 2) << " s wall, "
            << QString::number(median(statement), 'f', 1) << " pages/s (CPU); engine "
            << QString::number(median(engine), 'f', 1) << " pages/s (CPU); ratio " << QString::number(ratio, 'f', 2)
            << "; peak " << QString::number(peak / 1024, 'f', 0) << " MB, "
            << QString::number(peak / std::max(1.0, last.value("largest_text_kb")), 'f', 2)
            << "x the largest result's text\n";
        out.flush();
    }
    for (const QString& line : pdfOverQuery)
        out << line << '\n';
    const double plainWall = pdfWallOf.value(QStringLiteral("by customer year"));
    out << "charts_pdf_wall_share="
        << QString::number((pdfWallOf.value(QStringLiteral("by customer year with charts")) - plainWall)
                               / std::max(1e-9, plainWall),
                           'f', 3)
        << '\n';
    const double plain = pdfCpuOf.value(QStringLiteral("by customer year"));
    out << "charts_pdf_cpu_share="
        << QString::number((pdfCpuOf.value(QStringLiteral("by customer year with charts")) - plain) / std::max(1e-9, plain),
                           'f', 3)
        << '\n';
    out << "statement_pdf_ratio=" << QString::number(worst, 'f', 3) << '\n';
    return 0;
}
