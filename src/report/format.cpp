// Number and date formats.
//
// Numbers are formatted on decimal digit strings, never with binary arithmetic: the double is
// first written in its shortest round-trip form ("2.675"), split into integer and fraction
// digits, rounded half away from zero at the section's last decimal, then written with
// the section's placeholders. This keeps what a person reads as the value (2.675) from
// rounding like its binary neighbour (2.67499999...).
#include "report/format.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace report {

namespace {

// A non-negative decimal: integer digits without leading zeros, fraction digits.
struct Digits {
    bool negative = false;
    QByteArray integer;
    QByteArray fraction;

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

void trimLeadingZeros(QByteArray& digits)
{
    int i = 0;
    while (i < digits.size() && digits[i] == '0')
        ++i;
    digits.remove(0, i);
}

// "-12.5e3", "0.001", "42" -> digits; false when not a plain decimal number.
bool parseDecimal(QByteArray text, Digits* out)
{
    text = text.trimmed();
    Digits d;
    int pos = 0;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        d.negative = text[pos] == '-';
        ++pos;
    }
    QByteArray mantissa;
    int pointAt = -1;
    int exponent = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            mantissa += c;
        } else if (c == '.' && pointAt < 0) {
            pointAt = mantissa.size();
        } else if (c == 'e' || c == 'E') {
            bool ok = false;
            exponent = text.mid(pos + 1).toInt(&ok);
            if (!ok)
                return false;
            pos = text.size();
            break;
        } else {
            return false;
        }
    }
    if (mantissa.isEmpty())
        return false;
    if (pointAt < 0)
        pointAt = mantissa.size();
    pointAt += exponent;
    if (pointAt < 0) {
        mantissa.prepend(QByteArray(-pointAt, '0'));
        pointAt = 0;
    } else if (pointAt > mantissa.size()) {
        mantissa.append(QByteArray(pointAt - mantissa.size(), '0'));
    }
    d.integer = mantissa.left(pointAt);
    d.fraction = mantissa.mid(pointAt);
    trimLeadingZeros(d.integer);
    *out = d;
    return true;
}

Digits digitsOf(double value)
{
    Digits d;
    if (!std::isfinite(value))
        return d;
    parseDecimal(QByteArray::number(value, 'g', QLocale::FloatingPointShortest), &d);
    return d;
}

// Round at `decimals` places, half away from zero (the digits are a magnitude).
void roundDigits(Digits& d, int decimals)
{
    if (d.fraction.size() <= decimals)
        return;
    const bool up = d.fraction[decimals] >= '5';
    d.fraction.truncate(decimals);
    if (!up)
        return;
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
    d.integer.prepend('1');
}

// One section of a number format, read once.
struct Section {
    QString prefix;         // literal text before the first digit placeholder
    QString suffix;         // literal text after the last one
    int minInteger = 0;     // '0' placeholders before the decimal point
    int minFraction = 0;    // '0' placeholders after it
    int maxFraction = 0;    // '0' and '#' after it
    bool grouping = false;  // a ',' before the decimal point
    bool hasDigits = false;
};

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
                if (c == u'0')
                    s.minFraction = s.maxFraction;
            } else if (c == u'0') {
                ++s.minInteger;
            }
        } else if (c == u'.' && !afterPoint) {
            if (!s.hasDigits) {
                s.prefix = literal;
                s.hasDigits = true;
                literal.clear();
            }
            afterPoint = true;
        } else if (c == u',' && !afterPoint) {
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
    bool valid = false;
};

const Separators& separators(const QLocale& locale)
{
    thread_local Separators cached;
    if (!cached.valid || cached.locale != locale) {
        cached.locale = locale;
        cached.group = locale.groupSeparator();
        cached.point = locale.decimalPoint();
        cached.valid = true;
    }
    return cached;
}

QString writeSection(Digits d, const Section& s, bool withSign, const QLocale& locale)
{
    if (!s.hasDigits)
        return s.prefix;
    QString integer = QString::fromLatin1(d.integer);
    if (integer.size() < s.minInteger)
        integer.prepend(QString(s.minInteger - integer.size(), u'0'));
    if (s.grouping && integer.size() > 3) {
        const QString& group = separators(locale).group;
        QString grouped;
        const int n = integer.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += group;
            grouped += integer[i];
        }
        integer = grouped;
    }
    QString fraction = QString::fromLatin1(d.fraction.left(s.maxFraction));
    while (fraction.size() < s.minFraction)
        fraction += u'0';
    while (fraction.size() > s.minFraction && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = s.prefix;
    if (withSign)
        text += u'-';
    text += integer;
    if (!fraction.isEmpty())
        text += separators(locale).point + fraction;
    return text + s.suffix;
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
        parsed.present.push_back(!text.isEmpty());
    }
    return parsed;
}

// Formats are few and values many: each format is parsed once per thread (a runaway number of
// distinct formats starts the cache again).
template <class Parsed>
const Parsed& parsedOnce(const QString& format, Parsed (*parse)(const QString&))
{
    thread_local QHash<QString, Parsed> cache;
    auto it = cache.constFind(format);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() >= 1024)
        cache.clear();
    return *cache.insert(format, parse(format));
}

QString formatDigits(const Digits& value, const QString& format, const QLocale& locale)
{
    const NumberFormat& f = parsedOnce(format, parseNumberFormat);
    const bool negative = value.negative && !value.isZero();
    const bool ownNegative = negative && f.has(1);
    const Section& section = f.sections[ownNegative ? 1 : 0];

    Digits rounded = value;
    roundDigits(rounded, section.maxFraction);
    if (rounded.isZero()) {
        if (f.has(2))
            return writeSection(Digits(), f.sections[2], false, locale);
        if (ownNegative) {
            // The negative section writes its own sign: zero takes the first section.
            return writeSection(Digits(), f.sections[0], false, locale);
        }
        return writeSection(rounded, section, false, locale);
    }
    return writeSection(rounded, section, negative && !ownNegative, locale);
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Date tokens, longest first so "dddd" wins over "dd".
struct DateToken {
    const char* text;
    int kind;
};
enum {
    DayLongName, DayShortName, ShortDate, Day2, Day1, MonthLongName, MonthShortName, Month2,
    Month1, Year4, Year2, Hour2, Hour1, Minute2, Minute1, Second2, Second1, Milli3, Milli1,
    AmPmLong, AmPmShort, DateTimeC, TimeLong, TimeShort
};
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
    if (!std::isfinite(value))
        return QString::number(value);
    return formatDigits(digitsOf(value), format, locale);
}

QString formatDecimalText(const QString& decimal, const QString& format, const QLocale& locale)
{
    Digits d;
    if (!parseDecimal(decimal.toLatin1(), &d))
        throw std::invalid_argument("not a decimal number: " + decimal.toStdString());
    return formatDigits(d, format, locale);
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    Digits d = digitsOf(value);
    roundDigits(d, decimals);
    QByteArray text = (d.negative ? "-" : "") + (d.integer.isEmpty() ? QByteArray("0") : d.integer);
    if (!d.fraction.isEmpty())
        text += '.' + d.fraction;
    return text.toDouble();
}

QString fixedDecimalText(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    Digits d = digitsOf(value);
    roundDigits(d, decimals);
    d.fraction = d.fraction.leftJustified(decimals, '0');
    QByteArray text = d.integer.isEmpty() ? QByteArray("0") : d.integer;
    if (decimals > 0)
        text += '.' + d.fraction;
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
struct DateFormat {
    std::vector<DatePart> parts;
    bool twelveHour = false;
};

DateFormat parseDateFormat(const QString& format)
{
    DateFormat f;
    {
        const QString lower = format.toLower();
        f.twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("ampm"));
    }
    auto literal = [&](const QString& text) {
        if (f.parts.empty() || f.parts.back().kind != -1)
            f.parts.emplace_back();
        f.parts.back().literal += text;
    };
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            const int end = format.indexOf(c, i + 1);
            literal(format.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const DateToken* found = nullptr;
        for (const DateToken& token : dateTokens) {
            const int n = int(qstrlen(token.text));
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
        part.upper = format[i].isUpper();
        f.parts.push_back(std::move(part));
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
        if (f.twelveHour) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        switch (part.kind) {
        case -1: out += part.literal; break;
        case DayLongName: out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat); break;
        case DayShortName: out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat); break;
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
            out += part.upper ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                              : (pm ? QStringLiteral("pm") : QStringLiteral("am"));
            break;
        }
        case AmPmShort: out += time.hour() >= 12 ? locale.pmText() : locale.amText(); break;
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
        if (text.contains(u'e'))  // plain digits, not 1e+20
            text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        return text.replace(u'.', locale.decimalPoint());
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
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
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), format, locale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return formatDecimalText(value.toString(), format, locale);
    case QMetaType::QDate:
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format, locale);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), format, locale);
    case QMetaType::QString: {
        Digits d;
        if (parseDecimal(value.toString().toLatin1(), &d))
            return formatDigits(d, format, locale);
        return value.toString();
    }
    default:
        return plainText(value, locale);
    }
}

}  // namespace report
