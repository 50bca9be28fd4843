/*
 * Splits a filter text into field name and literal in one left-to-right scan, with an index
 * marking how far it has read; the first departure from the expected form throws UsageError
 * quoting the whole filter.
 */
#include "db/row_filter.h"

#include "db/cell.h"
#include "db/errors.h"

namespace db {

RowFilter parseRowFilter(const QString& filter)
{
    const auto malformed = [&](const char* why) {
        return UsageError(QStringLiteral("Malformed filter \"%1\": %2; expected FIELD = 'text'.")
                              .arg(filter, QString::fromUtf8(why)));
    };
    const QString s = filter.trimmed();
    qsizetype i = 0;
    RowFilter out;
    if (s.startsWith(QLatin1Char('"'))) {
        const qsizetype close = s.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            throw malformed("unterminated field name");
        out.field = s.mid(1, close - 1);
        i = close + 1;
    } else {
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_')))
            ++i;
        out.field = s.left(i);
    }
    // An empty filter, a leading '=' and an empty pair of quotes all end up here.
    if (out.field.isEmpty())
        throw malformed("no field name");
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (i >= s.size() || s[i] != QLatin1Char('='))
        throw malformed("no '=' after the field name");
    ++i;
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (i >= s.size())
        throw malformed("no value after '='");
    if (s[i] == QLatin1Char('\'')) {
        ++i;
        for (;;) {
            if (i >= s.size())
                throw malformed("unterminated literal");
            if (s[i] == QLatin1Char('\'')) {
                // A doubled quote adds one quote to the literal and a lone one ends it, so '' by
                // itself gives an empty literal.
                if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                    out.literal += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            out.literal += s[i++];
        }
        // The text was trimmed at the start, so trailing blanks do not count here.
        if (i != s.size())
            throw malformed("text after the literal");
    } else {
        out.literal = s.mid(i);
        // The number is only checked; the literal keeps the text as typed.
        if (!cell::parseNumber(out.literal))
            throw malformed("the value is neither quoted text nor a number");
    }
    return out;
}

}  // namespace db
