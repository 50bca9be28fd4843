// Number and date formats.
//
// Numbers are formatted on decimal digit strings, never with binary arithmetic: the double is
// first written in its shortest round-trip form ("2.675"), split into integer and fraction
// digits, rounded half away from zero at the section's last decimal, then written with
// the section's placeholders. This keeps what a person reads as the value (2.675) from
// rounding like its binary neighbour (2.67499999...).
#include "report/format.h"
#include "report/number_kind.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

namespace {

// A decimal magnitude and its sign: integer digits without leading zeros, fraction digits.
// Ordinary numbers keep their digits on the stack: formatting a value allocates only its text.
using DigitString = QVarLengthArray<char, 40>;

// Leading integer zeros are dropped, so 0.5 has an empty `integer` and fraction "5". Code that
// writes digits has to supply the "0" itself. A default-constructed value counts as zero.
struct Digits {
    bool negative = false;
    DigitString integer;
    DigitString fraction;

    // Looks at the digits, not at their number, because rounding leaves zeros behind: 0.004 at two
    // decimals keeps the fraction "00".
    bool isZero() const
    {
        for (char c : integer)
            if (c != '0')
                return false;
        for (char c : fraction)
            if (c != '0')
                return false;
        return true;
    }
};

// Plain ASCII blanks: the space and the range from tab to carriage return, whatever the locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "-12.5e3", "0.001", "42" -> digits; false when not a plain decimal number. `significant`,
// when given, receives the count of digits from the first to the last non-zero one.
bool parseDecimal(QByteArrayView text, Digits* out, int* significant = nullptr)
{
    qsizetype pos = 0;
    qsizetype size = text.size();
    while (pos < size && isSpace(text[pos]))
        ++pos;
    while (size > pos && isSpace(text[size - 1]))
        --size;
    // Built apart from `*out`, which is assigned at the end, so a text that is refused leaves the
    // caller's digits as they were.
    Digits d;
    if (pos < size && (text[pos] == '-' || text[pos] == '+')) {
        d.negative = text[pos] == '-';
        ++pos;
    }
    // The digits are gathered without the point, and `pointAt` remembers where it stood. "-12.5e3"
    // gives "125" with the point at 2; the exponent moves it to 5, and padding makes the integer
    // "12500".
    DigitString mantissa;
    qsizetype pointAt = -1;
    qsizetype exponent = 0;
    for (; pos < size; ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            mantissa.append(c);
        } else if (c == '.' && pointAt < 0) {
            // Just the first point is taken; a second one falls through to the refusal below, so
            // "1.2.3" is no number.
            pointAt = mantissa.size();
        } else if (c == 'e' || c == 'E') {
            bool ok = false;
            // Everything after the 'e' has to read as one integer, sign included. "1e" and "1e5x"
            // are refused.
            exponent = text.sliced(pos + 1, size - pos - 1).toInt(&ok);
            if (!ok)
                return false;
            break;
        } else {
            return false;
        }
    }
    // Refuses "", "-" and "."; a digit on one side of the point is enough, so "5." and ".5" pass.
    if (mantissa.isEmpty())
        return false;
    if (significant) {
        // Counted before the exponent adds zeros, so it measures the digits as written: "0.001200"
        // has the mantissa "0001200" and 2 significant digits. A zero has none.
        qsizetype first = 0;
        qsizetype last = mantissa.size();
        while (first < last && mantissa[first] == '0')
            ++first;
        while (last > first && mantissa[last - 1] == '0')
            --last;
        *significant = int(last - first);
    }
    if (pointAt < 0)
        pointAt = mantissa.size();
    pointAt += exponent;
    if (pointAt < 0) {
        // The point lies left of the first digit, so zeros fill the gap: "5e-3" puts it at -2, the
        // mantissa becomes "005" and the fraction reads 005.
        mantissa.insert(mantissa.begin(), -pointAt, '0');
        pointAt = 0;
    } else if (pointAt > mantissa.size()) {
        // The point lies right of the last digit: the missing places become zeros of the integer
        // part.
        mantissa.insert(mantissa.end(), pointAt - mantissa.size(), '0');
    }
    // Stops at the point, so zeros of the fraction keep their place value: "007.05" becomes
    // integer "7" and fraction "05".
    qsizetype leading = 0;
    while (leading < pointAt && mantissa[leading] == '0')
        ++leading;
    d.integer.append(mantissa.constData() + leading, pointAt - leading);
    d.fraction.append(mantissa.constData() + pointAt, mantissa.size() - pointAt);
    *out = std::move(d);
    return true;
}

// The shortest decimal that reads back as `value` (the digits QByteArray::number(value, 'g',
// QLocale::FloatingPointShortest) writes), without allocating.
Digits digitsOf(double value)
{
    Digits d;
    // Infinities and NaN have no digits and would come out as zero, so the callers in this file
    // deal with them before calling.
    if (!std::isfinite(value))
        return d;
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // the buffer cannot run out. The scientific form keeps it that short; parseDecimal then undoes
    // the exponent.
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    parseDecimal(QByteArrayView(text, written.ptr - text), &d);
    return d;
}

// Round at `decimals` places, half away from zero (the digits are a magnitude).
void roundDigits(Digits& d, int decimals)
{
    // Too few digits are left as they are, not padded; the writers add the zeros. `decimals`
    // serves as an index below and must not be negative.
    if (d.fraction.size() <= decimals)
        return;
    // The first dropped digit decides alone, since half goes up for a magnitude. 2.675 at two
    // decimals drops a '5', so "67" becomes "68".
    const bool up = d.fraction[decimals] >= '5';
    d.fraction.resize(decimals);
    if (!up)
        return;
    // Carries leftwards through nines, first in the fraction, then in the integer part: 9.996 at
    // two decimals turns "99" into "00", then the 9 into 0.
    for (int i = decimals - 1; i >= 0; --i) {
        if (d.fraction[i] == '9') {
            d.fraction[i] = '0';
        } else {
            d.fraction[i] = char(d.fraction[i] + 1);
            return;
        }
    }
    for (int i = d.integer.size() - 1; i >= 0; --i) {
        if (d.integer[i] == '9') {
            d.integer[i] = '0';
        } else {
            d.integer[i] = char(d.integer[i] + 1);
            return;
        }
    }
    // The carry ran out of digits: the integer was all nines (9.996 gives 10) or empty (0.5 at no
    // decimals gives 1).
    d.integer.insert(d.integer.begin(), '1');
}

// One section of a number format, read once.
struct Section {
    QString prefix;         // literal text before the first digit placeholder
    QString suffix;         // literal text after the last one
    int minInteger = 0;     // '0' placeholders before the decimal point
    int minFraction = 0;    // '0' placeholders after it
    int maxFraction = 0;    // '0' and '#' after it
    bool grouping = false;  // a ',' before the decimal point
    // Set by the first '0', '#' or '.'. Without it the section is plain text, held in `prefix` and
    // printed whatever the value is.
    bool hasDigits = false;
};

// Cuts a format at the ';' outside quotes. Quotes stay in the pieces because readSection needs
// them to tell literals from placeholders. The last piece is added even when empty, so there is
// always a first section.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// One pass over the section, with quotes removed. "Total:,0.00" gives the prefix "Total:",
// grouping, one compulsory integer digit and two compulsory decimals.
Section readSection(const QString& text)
{
    Section s;
    bool afterPoint = false;
    QString literal;  // pending literal text since the last placeholder
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!s.hasDigits) {
                s.prefix = literal;
                s.hasDigits = true;
            }
            literal.clear();  // literals between placeholders are dropped
            if (afterPoint) {
                ++s.maxFraction;
                // A '0' makes the places before it compulsory too: "0.#0" has two decimals that
                // always print, since a digit cannot follow a gap.
                if (c == u'0')
                    s.minFraction = s.maxFraction;
            } else if (c == u'0') {
                // A '#' before the point adds no minimum, so "#.0" prints 0.5 as ".5" and "#"
                // prints zero as an empty text.
                ++s.minInteger;
            }
        } else if (c == u'.' && !afterPoint) {
            // A point can open the digits as well: in "x.00" the text before it becomes the prefix
            // instead of being dropped at the first '0'.
            if (!s.hasDigits) {
                s.prefix = literal;
                s.hasDigits = true;
                literal.clear();
            }
            afterPoint = true;
        } else if (c == u',' && !afterPoint) {
            // Its position does not matter, even ahead of the first digit; groups are always of
            // three. After the point a ',' is literal text.
            s.grouping = true;
        } else {
            literal += c;
        }
    }
    if (s.hasDigits)
        s.suffix = literal;
    else
        s.prefix = literal;
    return s;
}

// The locale's separators, asked once per locale and thread rather than once per value.
struct Separators {
    QLocale locale{QLocale::c()};
    QString group;
    QString point;
    // Needed because `locale` starts as the C locale: without the flag, a first request for that
    // locale would match and get empty separators.
    bool valid = false;
};

const Separators& separators(const QLocale& locale)
{
    // Holds a single locale per thread; asking for another overwrites the entry, so the returned
    // reference is for immediate use.
    thread_local Separators cached;
    if (!cached.valid || cached.locale != locale) {
        cached.locale = locale;
        cached.group = locale.groupSeparator();
        cached.point = locale.decimalPoint();
        cached.valid = true;
    }
    return cached;
}

// Expects digits already rounded to the section's `maxFraction`: surplus decimals are cut here,
// not rounded. `withSign` is the caller's decision; the sign in `d` is not looked at.
QString writeSection(const Digits& d, const Section& s, bool withSign, const QLocale& locale)
{
    if (!s.hasDigits)
        return s.prefix;
    const Separators& sep = separators(locale);
    // Zeros missing on the left: 42 with "000000" gets 4. They count as digits for grouping, so
    // "0,000" prints 42 as 0,042 where the separator is a comma.
    const qsizetype pad = std::max<qsizetype>(0, s.minInteger - d.integer.size());
    const qsizetype n = pad + d.integer.size();
    const bool grouping = s.grouping && n > 3;
    qsizetype fraction = std::min<qsizetype>(d.fraction.size(), s.maxFraction);
    // Optional trailing zeros go, compulsory ones stay: the digits 500 under "0.0##" shrink to 5.
    while (fraction > s.minFraction && d.fraction[fraction - 1] == '0')
        --fraction;
    // The opposite case, fewer digits than the section demands: 2.5 with "0.00" has one digit and
    // prints two places.
    const qsizetype fractionDigits = std::max<qsizetype>(fraction, s.minFraction);

    QString text;
    text.reserve(s.prefix.size() + 1 + n + (grouping ? (n / 3) * sep.group.size() : 0) +
                 (fractionDigits ? sep.point.size() + fractionDigits : 0) + s.suffix.size());
    text += s.prefix;
    // The sign follows the prefix, next to the digits: -5 with "Total:0" prints "Total:-5".
    if (withSign)
        text += u'-';
    for (qsizetype i = 0; i < n; ++i) {
        // Counts from the right: with 7 digits a separator goes before the digits at index 1 and
        // 4, as in 1,234,567.
        if (grouping && i > 0 && (n - i) % 3 == 0)
            text += sep.group;
        text += QLatin1Char(i < pad ? '0' : d.integer[i - pad]);
    }
    // No decimals, no point: 3 with "0.##" prints "3".
    if (fractionDigits) {
        text += sep.point;
        for (qsizetype i = 0; i < fractionDigits; ++i)
            text += QLatin1Char(i < fraction ? d.fraction[i] : '0');
    }
    text += s.suffix;
    return text;
}

// A number format read once: its sections, and which of them are there (an empty negative
// or zero section counts as absent).
struct NumberFormat {
    std::vector<Section> sections;
    std::vector<bool> present;

    bool has(size_t i) const { return i < present.size() && present[i]; }
};

NumberFormat parseNumberFormat(const QString& format)
{
    NumberFormat parsed;
    for (const QString& text : splitSections(format)) {
        parsed.sections.push_back(readSection(text));
        // Judged on the raw text, so a section of two quotes is present though it prints nothing.
        // "0;-0;''" therefore leaves zeros blank, while "0;-0;" prints them with the first
        // section.
        parsed.present.push_back(!text.isEmpty());
    }
    return parsed;
}

// Formats are few and values many: each format is parsed once per thread (a runaway number of
// distinct formats starts the cache again). The few formats of the elements being printed are
// found again by comparing texts, without hashing them.
template <class Parsed>
const Parsed& parsedOnce(const QString& format, Parsed (*parse)(const QString&))
{
    // Shares ownership with the cache, so a parsed format found here outlives a clearing of the
    // cache.
    struct Recent {
        QString format;
        std::shared_ptr<const Parsed> parsed;
    };
    constexpr int kRecent = 8;
    // Per thread, so no locking, and per `Parsed` type, so number and date formats do not mix. The
    // key is the format text alone: two parsers with the same result type would share entries.
    thread_local Recent recent[kRecent];
    thread_local int replace = 0;
    // The null check tells an unused slot from a stored empty format, whose texts compare equal.
    for (const Recent& r : recent)
        if (r.parsed && r.format == format)
            return *r.parsed;
    thread_local QHash<QString, std::shared_ptr<const Parsed>> cache;
    auto it = cache.constFind(format);
    if (it == cache.constEnd()) {
        if (cache.size() >= 1024)
            cache.clear();
        it = cache.insert(format, std::make_shared<const Parsed>(parse(format)));
    }
    // Slots are reused in turn, whether or not they were hit lately. The returned reference is
    // kept alive by its slot or the cache; callers should use it before parsing further formats.
    Recent& slot = recent[replace];
    replace = (replace + 1) % kRecent;
    slot = {format, *it};
    return *slot.parsed;
}

// Takes the digits by value because it rounds them in place. The section is chosen from the
// unrounded sign, as its decimals determine the rounding; only then can a zero be recognised.
QString formatDigits(Digits rounded, const QString& format, const QLocale& locale)
{
    const NumberFormat& f = parsedOnce(format, parseNumberFormat);
    const bool negative = rounded.negative && !rounded.isZero();
    const bool ownNegative = negative && f.has(1);
    const Section& section = f.sections[ownNegative ? 1 : 0];

    roundDigits(rounded, section.maxFraction);
    if (rounded.isZero()) {
        // Reached by values that are zero or became so: with "0.00;;'-'" both 0 and -0.004 print
        // "-", while -5 prints "-5.00" through the first section.
        if (f.has(2))
            return writeSection(Digits(), f.sections[2], false, locale);
        if (ownNegative) {
            // The negative section writes its own sign: zero takes the first section.
            return writeSection(Digits(), f.sections[0], false, locale);
        }
        return writeSection(rounded, section, false, locale);
    }
    // A section written for negatives brings its own sign; adding one here would double it.
    return writeSection(rounded, section, negative && !ownNegative, locale);
}

// Pads but does not cut: 5 gives "05", and a longer number stays whole.
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Date tokens, longest first so "dddd" wins over "dd".
struct DateToken {
    const char* text;
    int kind;
};
// Kinds start at 0, which leaves -1 free to mark literal text in DatePart.
enum {
    DayLongName, DayShortName, ShortDate, Day2, Day1, MonthLongName, MonthShortName, Month2,
    Month1, Year4, Year2, Hour2, Hour1, Minute2, Minute1, Second2, Second1, Milli3, Milli1,
    AmPmLong, AmPmShort, DateTimeC, TimeLong, TimeShort
};
// The first match wins, so a token must stand before any shorter one it begins with: "tt" after
// "t" would be read as two short times. The m tokens are listed as months; parseDateFormat turns
// them into minutes.
const DateToken dateTokens[] = {
    {"ddddd", ShortDate}, {"dddd", DayLongName}, {"ddd", DayShortName}, {"dd", Day2},
    {"d", Day1},          {"mmmm", MonthLongName}, {"mmm", MonthShortName}, {"mm", Month2},
    {"m", Month1},        {"yyyy", Year4},       {"yy", Year2},         {"hh", Hour2},
    {"h", Hour1},         {"nn", Minute2},       {"n", Minute1},        {"ss", Second2},
    {"s", Second1},       {"zzz", Milli3},       {"z", Milli1},         {"am/pm", AmPmLong},
    {"ampm", AmPmShort},  {"c", DateTimeC},      {"tt", TimeLong},      {"t", TimeShort},
};

}  // namespace

QString formatNumber(double value, const QString& format, const QLocale& locale)
{
    // Infinities and NaN bypass the format and print as Qt's own text for them.
    if (!std::isfinite(value))
        return QString::number(value);
    return formatDigits(digitsOf(value), format, locale);
}

QString formatDecimalText(const QString& decimal, const QString& format, const QLocale& locale)
{
    Digits d;
    // The text is not turned into a double, so long integers and numerics keep all their digits.
    // Characters outside Latin-1 become '?' here, which the parser refuses.
    if (!parseDecimal(decimal.toLatin1(), &d))
        throw std::invalid_argument("not a decimal number: " + decimal.toStdString());
    return formatDigits(std::move(d), format, locale);
}

std::optional<QString> formatDecimalTextExactly(QByteArrayView decimal, const QString& format, const QLocale& locale)
{
    // Decimals of up to 15 significant digits are told apart by doubles (DBL_DIG): the
    // shortest text of the double nearest to one is that decimal itself.
    Digits d;
    int significant = 0;
    // Leading and trailing zeros do not use up the limit: "1000000000000000000" counts as one
    // digit and passes, "1234567890123456" has 16 and is turned down.
    if (!parseDecimal(decimal, &d, &significant) || significant > 15)
        return std::nullopt;
    return formatDigits(std::move(d), format, locale);
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Goes through decimal text and back: 2.675 at two decimals becomes "2.68", and the result is
    // the double nearest to that.
    Digits d = digitsOf(value);
    roundDigits(d, decimals);
    QByteArray text = d.negative ? "-" : "";
    text += d.integer.isEmpty() ? QByteArrayView("0") : QByteArrayView(d.integer.constData(), d.integer.size());
    if (!d.fraction.isEmpty())
        text.append('.').append(d.fraction.constData(), d.fraction.size());
    return text.toDouble();
}

QString fixedDecimalText(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    Digits d = digitsOf(value);
    roundDigits(d, decimals);
    // Pads to the exact number of places: 2 at two decimals gives "2.00".
    if (d.fraction.size() < decimals)
        d.fraction.insert(d.fraction.end(), decimals - d.fraction.size(), '0');
    QByteArray text = d.integer.isEmpty() ? QByteArray("0") : QByteArray(d.integer.constData(), d.integer.size());
    if (decimals > 0)
        text.append('.').append(d.fraction.constData(), d.fraction.size());
    // Tested after rounding, so -0.001 at two decimals gives "0.00" and not "-0.00".
    if (d.negative && !d.isZero())
        text.prepend('-');
    return QString::fromLatin1(text);
}

namespace {

// A date format read once: tokens (minutes already told from months) and literal text.
struct DatePart {
    int kind = -1;  // -1: literal
    QString literal;
    bool upper = false;  // am/pm written in capitals
};
// The result of parseDateFormat, cached by parsedOnce. `twelveHour` belongs to the whole format
// because a marker also changes hours that stand before it.
struct DateFormat {
    std::vector<DatePart> parts;
    bool twelveHour = false;
};

DateFormat parseDateFormat(const QString& format)
{
    DateFormat f;
    {
        // Searched ahead of the tokens, since the marker usually follows the hour it affects.
        const QString lower = format.toLower();
        f.twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("ampm"));
    }
    // Appends to the last part when that is literal too, so a run of separators or text makes one
    // part.
    auto literal = [&](const QString& text) {
        if (f.parts.empty() || f.parts.back().kind != -1)
            f.parts.emplace_back();
        f.parts.back().literal += text;
    };
    // Tells minutes from months: in "dd/mm/yyyy hh:mm" the first mm follows a day and stays a
    // month, the second follows an hour. Quoted text leaves the flag alone, so "hh'h'mm" reads as
    // minutes too.
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            // A quote that is not closed takes the rest of the format as literal text.
            const int end = format.indexOf(c, i + 1);
            literal(format.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const DateToken* found = nullptr;
        for (const DateToken& token : dateTokens) {
            const int n = int(qstrlen(token.text));
            // Case does not matter, so "HH" equals "hh". Near the end the slice comes out shorter
            // than the token and cannot match.
            if (QStringView(format).mid(i, n).compare(QLatin1String(token.text), Qt::CaseInsensitive) == 0) {
                found = &token;
                break;
            }
        }
        if (!found) {
            literal(QString(c));
            // Separators keep "hh:mm" reading as minutes.
            if (c.isLetterOrNumber())
                lastWasHour = false;
            ++i;
            continue;
        }
        int kind = found->kind;
        if (lastWasHour && (kind == Month1 || kind == Month2))
            kind = kind == Month1 ? Minute1 : Minute2;
        DatePart part;
        part.kind = kind;
        // The case of the token's first letter; only the am/pm kind uses it when printing.
        part.upper = format[i].isUpper();
        f.parts.push_back(std::move(part));
        // Uses the corrected kind, so minutes end the effect of the hour: in "hh:mm mm" the last
        // token is a month again.
        lastWasHour = kind == Hour1 || kind == Hour2;
        i += int(qstrlen(found->text));
    }
    return f;
}

}  // namespace

QString formatDateTime(const QDateTime& value, const QString& format, const QLocale& locale)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    const DateFormat& f = parsedOnce(format, parseDateFormat);
    QString out;
    for (const DatePart& part : f.parts) {
        int hour = time.hour();
        // Maps 0 to 12, 12 to 12 and 13 to 1. Only the local `hour` changes; the markers below
        // still read the 24-hour time.
        if (f.twelveHour) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        switch (part.kind) {
        case -1: out += part.literal; break;
        case DayLongName: out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat); break;
        case DayShortName: out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat); break;
        // These are Qt's pattern letters, not this module's: there MM is the month and mm the
        // minutes. The order is fixed and does not follow the locale.
        case ShortDate: out += date.toString(QStringLiteral("dd/MM/yyyy")); break;
        case Day2: out += twoDigits(date.day()); break;
        case Day1: out += QString::number(date.day()); break;
        case MonthLongName: out += locale.monthName(date.month(), QLocale::LongFormat); break;
        case MonthShortName: out += locale.monthName(date.month(), QLocale::ShortFormat); break;
        case Month2: out += twoDigits(date.month()); break;
        case Month1: out += QString::number(date.month()); break;
        case Year4: out += QString::number(date.year()).rightJustified(4, u'0'); break;
        case Year2: out += twoDigits(date.year() % 100); break;
        case Hour2: out += twoDigits(hour); break;
        case Hour1: out += QString::number(hour); break;
        case Minute2: out += twoDigits(time.minute()); break;
        case Minute1: out += QString::number(time.minute()); break;
        case Second2: out += twoDigits(time.second()); break;
        case Second1: out += QString::number(time.second()); break;
        case Milli3: out += QString::number(time.msec()).rightJustified(3, u'0'); break;
        case Milli1: out += QString::number(time.msec()); break;
        case AmPmLong: {
            const bool pm = time.hour() >= 12;
            // This marker is always English and follows the token's case; "ampm" takes the
            // locale's own text instead.
            out += part.upper ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                              : (pm ? QStringLiteral("pm") : QStringLiteral("am"));
            break;
        }
        case AmPmShort: out += time.hour() >= 12 ? locale.pmText() : locale.amText(); break;
        // Formatted from the value itself, so this and the two time tokens below stay on the
        // 24-hour clock even when the format has a marker.
        case DateTimeC: out += value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); break;
        case TimeLong: out += time.toString(QStringLiteral("HH:mm:ss")); break;
        case TimeShort: out += time.toString(QStringLiteral("HH:mm")); break;
        }
    }
    return out;
}

QString plainText(const QVariant& value, const QLocale& locale)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QString text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        // The shortest form switches to an exponent for large and tiny values; 1e20 is written
        // again in full as 100000000000000000000.
        if (text.contains(u'e'))  // plain digits, not 1e+20
            text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        // Done last, because the check above and Qt's output both work with '.'.
        return text.replace(u'.', locale.decimalPoint());
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is taken as "no time", so a date-time at exactly 00:00 prints as a date alone.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString formatValue(const QVariant& value, const QString& format, const QLocale& locale)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (format.isEmpty())
        return plainText(value, locale);
    // Numbers are sorted out before the type switch. Whole numbers travel as text because a double
    // holds integers exactly only up to 2^53, and larger ones would lose digits.
    switch (numberKind(value)) {
    case NumberKind::Floating:
        return formatNumber(value.toDouble(), format, locale);
    case NumberKind::Whole:
        return formatDecimalText(value.toString(), format, locale);
    case NumberKind::None:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A bare date is given midnight, so time tokens in its format print zeros.
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format, locale);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), format, locale);
    case QMetaType::QString: {
        Digits d;
        // Text that reads as a number takes the number format, so "007" with "0" prints "7"; other
        // text prints unchanged.
        if (parseDecimal(value.toString().toLatin1(), &d))
            return formatDigits(d, format, locale);
        return value.toString();
    }
    default:
        // Remaining types, booleans for instance, have no use for the format and print as they
        // would without one.
        return plainText(value, locale);
    }
}

}  // namespace report
