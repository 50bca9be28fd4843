// Scanner for named parameters.
//
// One pass over the text, copying it to the output. The scanner knows just enough of
// PostgreSQL's lexical rules to tell where a colon is text: it skips over string literals,
// quoted identifiers, comments and dollar-quoted bodies as whole units, and treats `::` as
// one token. Everything else is copied as it stands, so the server sees exactly the caller's
// text with `:name` replaced by `$n`.
#include "db/sql_parameters.h"

#include <QHash>

namespace db {
namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Identifier characters of PostgreSQL, to tell `E'..'` and `$tag$` from names ending in E or $.
bool isIdentChar(QChar c) { return isNameChar(c) || c == QLatin1Char('$'); }

// End (one past) of a quoted run starting at `start` (the opening quote), where a doubled
// quote stands for one. With backslashEscapes a backslash also escapes the next character.
qsizetype skipQuoted(const QString& s, qsizetype start, QChar quote, bool backslashEscapes)
{
    const qsizetype n = s.size();
    qsizetype i = start + 1;
    while (i < n) {
        const QChar c = s[i];
        if (backslashEscapes && c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;  // unterminated: the rest is the literal; the server will complain
}

qsizetype skipBlockComment(const QString& s, qsizetype start)
{
    const qsizetype n = s.size();
    int depth = 0;
    qsizetype i = start;
    while (i < n) {
        if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            ++depth;
            i += 2;
        } else if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return n;
}

// A dollar-quote opening at `start`: returns the tag ("$$" or "$tag$"), or empty when the
// dollar sign does not open one (for example `$1`).
QString dollarTag(const QString& s, qsizetype start)
{
    const qsizetype n = s.size();
    qsizetype i = start + 1;
    if (i < n && s[i] != QLatin1Char('$')) {
        if (!(s[i].isLetter() || s[i] == QLatin1Char('_')))
            return {};
        while (i < n && isNameChar(s[i]))
            ++i;
    }
    if (i < n && s[i] == QLatin1Char('$'))
        return s.mid(start, i - start + 1);
    return {};
}

}  // namespace

ParsedStatement parseParameters(const QString& sql)
{
    ParsedStatement out;
    QHash<QString, int> numbers;  // upper-cased name -> $n
    const qsizetype n = sql.size();
    out.text.reserve(n + 16);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar prev = i > 0 ? sql[i - 1] : QChar();
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'')) {
            const bool escapes = (prev == QLatin1Char('E') || prev == QLatin1Char('e')) &&
                                 !(i >= 2 && isIdentChar(sql[i - 2]));
            end = skipQuoted(sql, i, c, escapes);
        } else if (c == QLatin1Char('"')) {
            end = skipQuoted(sql, i, c, false);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            end = skipBlockComment(sql, i);
        } else if (c == QLatin1Char('$') && !isIdentChar(prev)) {
            const QString tag = dollarTag(sql, i);
            if (!tag.isEmpty()) {
                const qsizetype close = sql.indexOf(tag, i + tag.size());
                end = close < 0 ? n : close + tag.size();
            }
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            end = i + 2;
        } else if (c == QLatin1Char(':') && isNameChar(next)) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            int number = numbers.value(name, 0);
            if (number == 0) {
                out.names.append(name);
                number = int(out.names.size());
                numbers.insert(name, number);
            }
            out.text += QLatin1Char('$') + QString::number(number);
            i = j;
            continue;
        }
        out.text += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return out;
}

}  // namespace db
