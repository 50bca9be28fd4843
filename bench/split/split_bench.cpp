// split_bench --conninfo C [--month YYYY-MM] [--key agent] [--variant sintetico] [--format pdf]
//             [--rounds R]
//
// A month's statement written once unfiltered (--pdf) and once split by a key (--split-by,
// one file per value), each by its own statement-print process, the two alternating for R
// rounds so that the machine's load falls on both alike. Prints per kind the median wall
// time and the processes' CPU seconds, the number of files of the split and the load average;
// the last line is split_over_single=<median split wall time / median single wall time>.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace {

// Times child processes from outside: a stopwatch gives their wall time and the growth of this
// process's children usage counters gives their CPU time. That counter covers only children that
// have ended and been waited for, so it must be read once before a child starts and again after
// the wait. main settles the month, runs the single and the split print in turn through runPrint,
// collects the timings in four vectors and reduces them to medians at the end. Any failed print
// ends the whole bench, so the medians are of complete rounds.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes its own copy, so sorting leaves the caller's round order alone. An even count averages the
// two middle values: {4, 2} gives 3, while {9, 1, 2} gives 2. An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Keeps the first three space-separated fields, the 1, 5 and 15 minute averages, and drops the
// process counts after them.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Runs statement-print with `args`; exits the bench when it fails.
Timing runPrint(const QStringList& args)
{
    QProcess p;
    // Only stderr is passed through; the child's stdout stays captured, so it cannot mix with the
    // figures printed here.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(STATEMENT_PRINT), args);
    // -1 waits without a time limit, as a long statement is a valid result. The wait also reaps
    // the child, without which its CPU seconds would be absent from the second reading.
    p.waitForFinished(-1);
    const Timing t{double(clock.nsecsElapsed()) / 1e9, childrenCpuSeconds() - cpuBefore};
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QTextStream(stderr) << "split_bench: statement-print " << args.join(QLatin1Char(' ')) << " ended with "
                            << p.exitCode() << Qt::endl;
        std::exit(1);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"conninfo", "libpq connection string (demo data loaded).", "C"},
        {"month", "The month (default: the middle one of the billing rows).", "YYYY-MM"},
        {"key", "The split key (default agent).", "KEY", "agent"},
        {"variant", "The statement's variant (default sintetico).", "V", "sintetico"},
        {"format", "pdf, xlsx or csv (default pdf).", "F", "pdf"},
        {"rounds", "Rounds of both runs (default 3).", "R", "3"},
    });
    parser.process(app);
    const QString conninfo = parser.value("conninfo");
    if (conninfo.isEmpty()) {
        QTextStream(stderr) << "split_bench: --conninfo is required" << Qt::endl;
        return 2;
    }
    // An omitted month leaves just "-01", which is no valid date, so both a missing and a
    // malformed value lead to the query below.
    QDate month = QDate::fromString(parser.value("month") + "-01", Qt::ISODate);
    if (!month.isValid()) {
        // The middle month of the demo's billing rows.
        QProcess psql;
        // -A and -t strip alignment and headers, leaving the bare YYYY-MM. The month is the
        // midpoint between the earliest and latest date, not the median row: 2026-01-01 to
        // 2026-12-31 gives 2026-07. With no rows the result is empty and the date stays invalid.
        psql.start(QStringLiteral("psql"),
                   {conninfo, "-Atc",
                    "SELECT to_char(to_timestamp((extract(epoch FROM min(data_faturamento)) + extract(epoch FROM "
                    "max(data_faturamento))) / 2), 'YYYY-MM') FROM quira_ven.v_relacao_faturamento"});
        psql.waitForFinished(-1);
        month = QDate::fromString(QString::fromLatin1(psql.readAllStandardOutput()).trimmed() + "-01", Qt::ISODate);
        if (!month.isValid()) {
            QTextStream(stderr) << "split_bench: no billing rows to find a month in" << Qt::endl;
            return 1;
        }
    }
    // Shared by both kinds of run, so they differ only in their output arguments. The end is the
    // month's last day: 2026-02-01 plus a month less a day is 2026-02-28.
    const QStringList common{"--conninfo", conninfo,
                             "--from", month.toString(Qt::ISODate),
                             "--to", month.addMonths(1).addDays(-1).toString(Qt::ISODate),
                             "--warehouse", "1", "--variant", parser.value("variant")};
    // Text that is no number converts to 0 and so becomes one round.
    const int rounds = std::max(1, parser.value("rounds").toInt());
    const QString format = parser.value("format");

    QTemporaryDir dir;
    std::vector<double> singleWall, splitWall, singleCpu, splitCpu;
    int files = 0;
    QTextStream out(stdout);
    out << "month " << month.toString("yyyy-MM") << ", variant " << parser.value("variant") << ", split by "
        << parser.value("key") << ", " << format << ", load " << loadAverage() << Qt::endl;
    for (int round = 0; round < rounds; ++round) {
        const Timing single = runPrint(common + QStringList{"--" + format, dir.filePath("single." + format)});
        // A folder per round keeps one round's files out of the next round's count.
        const QString outDir = dir.filePath(QStringLiteral("split-%1").arg(round));
        const Timing split = runPrint(common + QStringList{"--split-by", parser.value("key"), "--out-dir", outDir,
                                                           "--format", format});
        files = int(QDir(outDir).entryList({"*." + format}, QDir::Files).size());
        singleWall.push_back(single.wall);
        singleCpu.push_back(single.cpu);
        splitWall.push_back(split.wall);
        splitCpu.push_back(split.cpu);
        out << "round " << round + 1 << ": single " << QString::number(single.wall, 'f', 2) << " s, split "
            << QString::number(split.wall, 'f', 2) << " s (" << files << " files), load " << loadAverage()
            << Qt::endl;
        // Done after both timings, so the deletion is in neither, and the disk holds one split at
        // a time.
        QDir(outDir).removeRecursively();
    }
    out << "single: median " << QString::number(median(singleWall), 'f', 2) << " s wall, "
        << QString::number(median(singleCpu), 'f', 2) << " s CPU of statement-print" << Qt::endl;
    // The file count is the last round's; the floor of 1 avoids dividing by zero. A 12 s median
    // over 24 files prints 0.500 s per file.
    out << "split:  median " << QString::number(median(splitWall), 'f', 2) << " s wall, "
        << QString::number(median(splitCpu), 'f', 2) << " s CPU of statement-print, " << files << " files ("
        << QString::number(median(splitWall) / std::max(files, 1), 'f', 3) << " s per file)" << Qt::endl;
    // A ratio of the two medians, not a median of per-round ratios: 12 s split over 8 s single
    // prints 1.50.
    out << "split_over_single=" << QString::number(median(splitWall) / median(singleWall), 'f', 2) << Qt::endl;
    return 0;
}
