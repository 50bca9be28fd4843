// standby_bench --dir DIR [--month YYYY-MM] [--format pdf|csv] [--rounds R] [--parallel 1,2,4,8]
//
// DIR is a primary with its streaming standby from `scripts/pg-throwaway start --standby`
// (demo rows loaded). For each N it starts N statement-print processes at once against the
// standby, a month's statement by customer each, R rounds one after the other, and prints:
// the wall time, the statements per minute, and the CPU seconds the primary's processes and
// the standby's processes used meanwhile (read from /proc: the postmaster, its living
// children, and the children it has reaped). The primary should stay idle; the last line is
// primary_cpu_share=<primary CPU seconds / standby CPU seconds> over every N.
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
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The /proc/PID/stat fields after the command name: [0] is field 3 (state).
QStringList statFields(qint64 pid)
{
    const QString stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(QLatin1Char(')'));
    return close < 0 ? QStringList() : stat.mid(close + 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// CPU seconds of a postmaster and everything under it: its own time, the time of the
// children it has waited for, and the time of the children still running.
double clusterCpuSeconds(qint64 postmaster)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QStringList own = statFields(postmaster);
    if (own.size() < 15)
        return -1;
    // utime, stime, cutime, cstime are fields 14 to 17.
    double ticks = own[11].toDouble() + own[12].toDouble() + own[13].toDouble() + own[14].toDouble();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == postmaster)
            continue;
        const QStringList f = statFields(pid);
        if (f.size() > 12 && f[1].toLongLong() == postmaster)  // field 4: parent
            ticks += f[11].toDouble() + f[12].toDouble();
    }
    return ticks / tick;
}

qint64 postmasterPid(const QString& dataDir)
{
    return readFile(dataDir + QStringLiteral("/postmaster.pid")).section(QLatin1Char('\n'), 0, 0).trimmed().toLongLong();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Parallel statement-print runs against a standby."));
    p.addHelpOption();
    p.addOption({"dir", "folder of `pg-throwaway start --standby`", "DIR"});
    p.addOption({"month", "month YYYY-MM", "M", "2026-03"});
    p.addOption({"format", "pdf or csv", "F", "pdf"});
    p.addOption({"rounds", "rounds per N", "R", "2"});
    p.addOption({"parallel", "the Ns, comma-separated", "LIST", "1,2,4,8"});
    p.addOption({"statement-print", "the program", "PATH", QStringLiteral(STATEMENT_PRINT)});
    p.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QString dir = p.value("dir");
    const QString standby = readFile(dir + "/standby-conninfo").trimmed();
    const qint64 primaryPid = postmasterPid(dir + "/data");
    const qint64 standbyPid = postmasterPid(dir + "/standby");
    if (standby.isEmpty() || primaryPid <= 0 || standbyPid <= 0 || clusterCpuSeconds(primaryPid) < 0) {
        err << "standby_bench: " << dir << " holds no running primary and standby (pg-throwaway start --standby)\n";
        return 2;
    }
    const QDate first = QDate::fromString(p.value("month") + "-01", "yyyy-MM-dd");
    if (!first.isValid()) {
        err << "standby_bench: --month needs YYYY-MM\n";
        return 2;
    }
    const QString format = p.value("format");
    const int rounds = std::max(1, p.value("rounds").toInt());
    QTemporaryDir files;

    out << "statement-print --variant sintetico-cliente --" << format << ", " << first.toString("yyyy-MM")
        << ", against " << standby << "\n";
    out << "N  statements  wall_s  per_minute  primary_cpu_s  standby_cpu_s\n";
    double primaryTotal = 0, standbyTotal = 0;
    for (const QString& nText : p.value("parallel").split(',', Qt::SkipEmptyParts)) {
        const int n = nText.toInt();
        if (n <= 0)
            continue;
        const double primaryBefore = clusterCpuSeconds(primaryPid);
        const double standbyBefore = clusterCpuSeconds(standbyPid);
        QElapsedTimer clock;
        clock.start();
        int done = 0;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<QProcess>> running;
            for (int i = 0; i < n; ++i) {
                auto proc = std::make_unique<QProcess>();
                proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                proc->start(p.value("statement-print"),
                            {"--conninfo", standby, "--from", first.toString(Qt::ISODate), "--to",
                             first.addMonths(1).addDays(-1).toString(Qt::ISODate), "--warehouse", "1", "--variant",
                             "sintetico-cliente", "--" + format,
                             files.filePath(QStringLiteral("n%1-%2.%3").arg(n).arg(i).arg(format))});
                running.push_back(std::move(proc));
            }
            for (auto& proc : running) {
                proc->waitForFinished(-1);
                if (proc->exitStatus() != QProcess::NormalExit || proc->exitCode() != 0) {
                    err << "standby_bench: statement-print failed with status " << proc->exitCode() << "\n";
                    return 1;
                }
                ++done;
            }
        }
        const double wall = clock.elapsed() / 1000.0;
        const double primaryCpu = clusterCpuSeconds(primaryPid) - primaryBefore;
        const double standbyCpu = clusterCpuSeconds(standbyPid) - standbyBefore;
        primaryTotal += primaryCpu;
        standbyTotal += standbyCpu;
        out << QString::asprintf("%-2d %11d %7.1f %11.1f %14.2f %14.2f\n", n, done, wall, done * 60.0 / wall,
                                 primaryCpu, standbyCpu);
        out.flush();
    }
    out << QString::asprintf("primary_cpu_share=%.4f\n", standbyTotal > 0 ? primaryTotal / standbyTotal : 0.0);
    return 0;
}
