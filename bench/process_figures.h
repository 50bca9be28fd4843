#pragma once
// Figures of the running process that the benchmarks print: CPU seconds (the machines are
// shared, so wall time says little) and peak resident memory.
#include <QByteArray>
#include <QFile>
#include <ctime>
#include <sys/resource.h>

namespace bench {

inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Peak resident memory in kB (VmHWM, else the rusage maximum).
inline long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace bench
