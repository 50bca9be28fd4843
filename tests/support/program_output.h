#pragma once
// The standard output of a helper program the tests read files with (pdftotext, pdffonts,
// pdfinfo, ...); empty when it does not finish within 30 s.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString programOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace testsupport
