/*
 * Expands SQL text line by line: ordinary lines are copied while the enclosing branches keep them,
 * and directive lines steer the copying. An include runs the same expansion on the named file and
 * splices the result in place. It passes on only the flags written on the including line, so flags
 * don't reach a nested file by themselves. Each call has its own stack of open branches, so an @if
 * has to be closed in the file that opened it.
 */
#include "statement/queries/sql_expander.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace quira {
namespace {

constexpr int kMaxDepth = 16;

[[noreturn]] void fail(const QString& origin, int line, const QString& why)
{
    throw SqlExpansionError(QStringLiteral("%1:%2: %3").arg(origin).arg(line).arg(why).toStdString());
}

QString readFile(const QString& path, const QString& origin, int line)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(origin, line, QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

QString expand(const QString& text, const QString& origin, const QString& includeDir,
               const QStringList& flags, int depth)
{
    // The top file runs at depth 0, so sixteen nested includes pass and the seventeenth throws. A
    // cycle is not recognised as such; it ends by reaching this limit.
    if (depth > kMaxDepth)
        fail(origin, 1, QStringLiteral("includes nest deeper than %1 (a cycle?)").arg(kMaxDepth));
    // The name allows no folder: "sub/x.sql" is malformed. The second group keeps the blanks
    // before each flag, which is why the split further down skips empty parts.
    static const QRegularExpression include(
        QStringLiteral("^--\\s*@include\\s+([A-Za-z0-9_]+\\.sql)((?:\\s+[A-Za-z0-9_]+)*)$"));
    static const QRegularExpression condition(QStringLiteral("^--\\s*@if\\s+([A-Za-z0-9_]+)$"));

    // One open @if. parentKeeps records whether the surrounding text was kept when the block
    // opened, so looking at the innermost entry is enough at any nesting.
    struct Branch {
        bool parentKeeps;
        bool taken;
        bool inElse;
        int line;
    };
    std::vector<Branch> branches;
    QSet<QString> tested;
    const auto keeping = [&] {
        // With the flag on, the part before @else is kept (true != false) and the part after it
        // dropped (true != true); with the flag off it is the reverse. Where parentKeeps is false,
        // neither part is kept.
        return branches.empty() || (branches.back().parentKeeps && branches.back().taken != branches.back().inElse);
    };

    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty piece; without this the output would gain a blank
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the final newline
    QString out;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString trimmed = lines[i].trimmed();
        const bool directive = trimmed.startsWith(QLatin1String("--")) &&
                               trimmed.mid(2).trimmed().startsWith(QLatin1Char('@'));
        if (!directive) {
            if (keeping())
                out += lines[i] + QLatin1Char('\n');
            continue;
        }
        const QString word = trimmed.mid(2).trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
        if (word == QLatin1String("@include")) {
            const QRegularExpressionMatch m = include.match(trimmed);
            if (!m.hasMatch())
                fail(origin, lineNo, QStringLiteral("malformed include \"%1\"; expected -- @include NAME.sql [FLAG ...]").arg(trimmed));
            // Comes after the syntax check and before the file lookup: in a dropped branch a
            // malformed include still fails, while one naming an absent file passes.
            if (!keeping())
                continue;
            const QString name = m.captured(1);
            const QStringList given = m.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            const QString path = includeDir + QLatin1Char('/') + name;
            if (!QFile::exists(path))
                fail(origin, lineNo, QStringLiteral("unresolved include %1: no file %2").arg(name, path));
            out += expand(readFile(path, origin, lineNo), path, includeDir, given, depth + 1);
        } else if (word == QLatin1String("@if")) {
            const QRegularExpressionMatch m = condition.match(trimmed);
            if (!m.hasMatch())
                fail(origin, lineNo, QStringLiteral("malformed \"%1\"; expected -- @if FLAG").arg(trimmed));
            // Recorded even inside a dropped branch, so a flag tested only there still counts as
            // tested in the check at the end.
            tested.insert(m.captured(1));
            branches.push_back({keeping(), flags.contains(m.captured(1)), false, lineNo});
        } else if (word == QLatin1String("@else") && trimmed.mid(2).trimmed() == word) {
            if (branches.empty() || branches.back().inElse)
                fail(origin, lineNo, QStringLiteral("@else without @if"));
            branches.back().inElse = true;
        } else if (word == QLatin1String("@endif") && trimmed.mid(2).trimmed() == word) {
            if (branches.empty())
                fail(origin, lineNo, QStringLiteral("@endif without @if"));
            branches.pop_back();
        } else {
            fail(origin, lineNo, QStringLiteral("unknown directive \"%1\"").arg(trimmed));
        }
    }
    if (!branches.empty())
        fail(origin, branches.back().line, QStringLiteral("@if without @endif"));
    for (const QString& flag : flags)
        if (!tested.contains(flag))
            fail(origin, 1, QStringLiteral("flag %1 is given but the file never tests it").arg(flag));
    return out;
}

}  // namespace

QString expandSql(const QString& text, const QString& origin, const QString& includeDir, const QStringList& flags)
{
    return expand(text, origin, includeDir, flags, 0);
}

QString expandSqlFile(const QString& path, const QString& includeDir)
{
    return expandSql(readFile(path, path, 0), path, includeDir);
}

}  // namespace quira
