// Field reads. A cell is libpq's text for the column (text result format) or, after an
// in-memory edit, the same kind of text made by setValue; every read converts that text,
// so edited and fetched values behave alike.
#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

#include "db/cell.h"
#include "db/query.h"

namespace db {
namespace cell {

// Chooses how a column's text is converted later on. A type that is not listed falls to String, so
// its text passes through as the server wrote it. Date columns (1082) share DateTime with the
// timestamps, which is why the formatting code looks at the OID again.
FieldType typeOfOid(Oid oid)
{
    switch (oid) {
    case 20: case 21: case 23: case 26:
        return FieldType::Integer;
    case 700: case 701: case 1700:
        return FieldType::Float;
    case 1082: case 1114: case 1184:
        return FieldType::DateTime;
    case 16:
        return FieldType::Boolean;
    case 17:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

namespace {

// Reads up to maxDigits digits at i; -1 when there is none.
int readNumber(QStringView s, qsizetype& i, int maxDigits)
{
    int value = 0;
    int digits = 0;
    // Stops at maxDigits even when more digits follow and leaves i on the first unread character,
    // so the caller sees the surplus: "20245-01-01" read with 4 leaves "5", which parseDateTime
    // then takes for a separator and refuses.
    while (i < s.size() && digits < maxDigits && s[i].isDigit()) {
        value = value * 10 + s[i].digitValue();
        ++i;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

QString text(const Cell& c) { return QString::fromUtf8(c.data, c.length); }

}  // namespace

// Decodes the server's escaped text for a bytea column into raw bytes; nullopt when libpq returns
// no buffer. It suits fetched cells: an edited blob already holds raw bytes.
std::optional<QByteArray> unescapeBytea(const Cell& c)
{
    const QByteArray escaped(c.data, c.length);  // libpq reads up to a NUL, which cells lack
    size_t n = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(escaped.constData()), &n);
    if (!bytes)
        return std::nullopt;
    // The length comes from n because the decoded bytes may contain NULs. The copy must be made
    // before libpq's buffer is released.
    QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
    PQfreemem(bytes);
    return out;
}

namespace {

// Locale-free conversion that must consume the whole text, so "12abc" gives nullopt instead of 12,
// as does a value outside a double's range.
std::optional<double> fromChars(const char* data, int length)
{
    double v = 0;
    const char* end = data + length;
    auto [ptr, ec] = std::from_chars(data, end, v);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

// A local wall-clock date-time. Building a Qt::LocalTime QDateTime asks the time-zone rules
// on every call (microseconds each); rows share their days, so the zone offset is looked up
// once per day and hour and the value carries it as a fixed offset, which compares equal to
// the same local time.
QDateTime localDateTime(QDate date, QTime time)
{
    // One cache per thread, so no lock is needed. No real time has hour -1, so the first call on a
    // thread looks the offset up.
    thread_local QDate lastDate;
    thread_local int lastHour = -1;
    thread_local int lastOffset = 0;
    if (date != lastDate || time.hour() != lastHour) {
        lastOffset = QDateTime(date, QTime(time.hour(), 0)).offsetFromUtc();
        lastDate = date;
        lastHour = time.hour();
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, lastOffset);
}

}  // namespace

// Reads three numbers, lets the separator decide which is the year, then reads an optional time.
// Any text it cannot place gives an invalid QDateTime, which callers test with isValid().
// "2024-07-04 13:05:09.25" becomes 4 July 2024, 13:05:09.250.
QDateTime parseDateTime(QStringView s, bool monthFirst)
{
    s = s.trimmed();
    qsizetype i = 0;
    const int a = readNumber(s, i, 4);
    if (a < 0 || i >= s.size())
        return {};
    // The first separator must come back between the second and third number, so "2024-07/04" is
    // refused.
    const QChar sep = s[i++];
    const int b = readNumber(s, i, 2);
    if (b < 0 || i >= s.size() || s[i] != sep)
        return {};
    ++i;
    // Up to four digits here, since the year comes last in the slash and dot forms.
    const int c = readNumber(s, i, 4);
    if (c < 0)
        return {};
    int y, m, d;
    if (sep == QLatin1Char('-')) {
        y = a, m = b, d = c;
    } else if (sep == QLatin1Char('/')) {
        // Only the slash form is ambiguous: "05/03/2024" is 3 May with monthFirst and 5 March
        // without.
        y = c;
        m = monthFirst ? a : b;
        d = monthFirst ? b : a;
    } else if (sep == QLatin1Char('.')) {
        d = a, m = b, y = c;
    } else {
        return {};
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    // A time is read only when a digit follows the blank or T; otherwise the value stays at
    // midnight and the rest is left to the check at the end.
    if (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('T')) && i + 1 < s.size() &&
        s[i + 1].isDigit()) {
        ++i;
        const int hh = readNumber(s, i, 2);
        int mm = 0, ss = 0, ms = 0;
        if (i < s.size() && s[i] == QLatin1Char(':')) {
            ++i;
            // A missing number comes back as -1, which makes the QTime invalid, so "13:" is
            // refused as a whole.
            mm = readNumber(s, i, 2);
            if (i < s.size() && s[i] == QLatin1Char(':')) {
                ++i;
                ss = readNumber(s, i, 2);
                if (i < s.size() && s[i] == QLatin1Char('.')) {
                    ++i;
                    // The weight runs 100, 10, 1, 0: ".5" gives 500 ms, and ".123456" gives 123
                    // because digits after the third add nothing.
                    int scale = 100;
                    while (i < s.size() && s[i].isDigit()) {
                        ms += s[i].digitValue() * scale;
                        scale /= 10;
                        ++i;
                    }
                }
            }
        } else {
            return {};
        }
        time = QTime(hh, mm, ss, ms);
        if (!time.isValid())
            return {};
    }
    // Whatever follows (a zone offset or name) is the server's display of its own zone.
    if (i < s.size() && s[i].isDigit())
        return {};
    return localDateTime(date, time);
}

std::optional<double> parseNumber(QStringView t)
{
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (ok)
        return v;
    v = QLocale().toDouble(t, &ok);
    if (ok)
        return v;
    return std::nullopt;
}

// Null reads as 0. Date and blob fields throw UsageError, as does text that is not a number.
double toFloat(const Cell& c, FieldType type, const QString& fieldName)
{
    if (c.isNull)
        return 0;
    switch (type) {
    case FieldType::Float:
    case FieldType::Integer:
        // The server and setValue both write numbers with a decimal point, so the strict
        // locale-free reading fits here; String fields may hold hand-typed text and go through
        // parseNumber instead.
        if (auto v = fromChars(c.data, c.length))
            return *v;
        break;
    case FieldType::Boolean:
        return (c.length > 0 && c.data[0] == 't') ? 1 : 0;
    case FieldType::String:
        if (auto v = parseNumber(text(c)))
            return *v;
        break;
    default:
        break;
    }
    throw UsageError(QStringLiteral("Field %1: \"%2\" is not a number.").arg(fieldName, text(c)));
}

// Gives a cell's text in a fixed form that does not follow the server's DateStyle. Filters compare
// against this text, so a change of format here also changes which rows a text filter matches.
QString toString(const Cell& c, FieldType type, Oid oid, bool monthFirst)
{
    if (c.isNull)
        return {};
    switch (type) {
    case FieldType::DateTime: {
        const QDateTime dt = parseDateTime(text(c), monthFirst);
        if (!dt.isValid())
            return text(c);  // infinity and the like, as the server wrote them
        if (oid == 1082)
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        // Milliseconds appear only when they are not zero: 13:05:09.250 keeps ".250", 13:05:09
        // ends at the seconds.
        return dt.toString(dt.time().msec() ? QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")
                                            : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Boolean:
        return (c.length > 0 && c.data[0] == 't') ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        // setValue stores a blob's raw bytes, so unescaping them would misread any backslash they
        // contain.
        if (c.edited)
            return QString::fromLatin1(c.data, c.length);
        {
            // Latin-1 maps each byte to one character, so no byte is lost. A value that cannot be
            // decoded gives empty text here, while asBlob throws.
            return QString::fromLatin1(unescapeBytea(c).value_or(QByteArray()));
        }
    default:
        return text(c);
    }
}

// Null gives an invalid QDateTime. Numeric, boolean and blob fields throw without an attempt to
// parse, and so does a server value such as "infinity" that has no calendar date.
QDateTime toDateTime(const Cell& c, FieldType type, bool monthFirst, const QString& fieldName)
{
    if (c.isNull)
        return {};
    if (type == FieldType::DateTime || type == FieldType::String) {
        // Edited values and text fields hold ISO or dd/MM/yyyy text.
        const bool mf = type == FieldType::DateTime && !c.edited && monthFirst;
        const QDateTime dt = parseDateTime(text(c), mf);
        if (dt.isValid())
            return dt;
    }
    throw UsageError(QStringLiteral("Field %1: \"%2\" is not a date.").arg(fieldName, text(c)));
}

}  // namespace cell

// ---------------------------------------------------------------------------------------

Field::Field(Query* query, int index, QString name, QString serverName, Oid oid)
    : m_query(query),
      m_index(index),
      m_name(std::move(name)),
      m_serverName(std::move(serverName)),
      m_label(m_serverName),
      m_oid(oid),
      m_type(cell::typeOfOid(oid))
{
}

// Like the reads below, this goes through currentRow, which throws UsageError when the query is
// closed or stands on no row, and then through cellAt, which puts an edit before the fetched
// value.
bool Field::isNull() const
{
    return m_query->cellAt(m_query->currentRow(m_name), m_index).isNull;
}

// The cell's stored text without conversion; a fetched bytea is still escaped. The view borrows
// the query's memory, so use it before the field is edited or the query closed. Null gives a
// default-constructed view.
QByteArrayView Field::text() const
{
    const cell::Cell c = m_query->cellAt(m_query->currentRow(m_name), m_index);
    return c.isNull ? QByteArrayView() : QByteArrayView(c.data, c.length);
}

double Field::asFloat() const
{
    return cell::toFloat(m_query->cellAt(m_query->currentRow(m_name), m_index), m_type, m_name);
}

// Tries an exact 64-bit reading first and goes through double only when that fails.
// "9007199254740993" stays exact, while "2.5" stops at the point, falls through and rounds to 3
// ("-2.5" to -3).
qint64 Field::asInteger() const
{
    const cell::Cell c = m_query->cellAt(m_query->currentRow(m_name), m_index);
    if (c.isNull)
        return 0;
    if (m_type == FieldType::Integer || m_type == FieldType::Float) {
        qint64 v = 0;  // whole numbers exactly, beyond a double's 53 bits
        auto [ptr, ec] = std::from_chars(c.data, c.data + c.length, v);
        if (ec == std::errc() && ptr == c.data + c.length)
            return v;
    }
    const double d = std::round(cell::toFloat(c, m_type, m_name));  // half away from zero
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. 9.2e18
    // lies just inside the qint64 limit of about 9.223e18, so the cast below cannot overflow.
    if (!(d >= -9.2e18 && d <= 9.2e18))
        throw UsageError(QStringLiteral("Field %1: %2 does not fit an integer.").arg(m_name, QString::number(d)));
    return qint64(d);
}

QString Field::asString() const
{
    return cell::toString(m_query->cellAt(m_query->currentRow(m_name), m_index), m_type, m_oid,
                          m_query->m_monthFirst);
}

QDateTime Field::asDateTime() const
{
    return cell::toDateTime(m_query->cellAt(m_query->currentRow(m_name), m_index), m_type,
                            m_query->m_monthFirst, m_name);
}

QByteArray Field::asBlob() const
{
    const cell::Cell c = m_query->cellAt(m_query->currentRow(m_name), m_index);
    if (c.isNull)
        return {};
    // Fields of other types return their text as bytes, and an edited blob is already raw; only a
    // fetched bytea needs decoding.
    if (m_type != FieldType::Blob || c.edited)
        return QByteArray(c.data, c.length);
    const std::optional<QByteArray> bytes = cell::unescapeBytea(c);
    if (!bytes)
        throw UsageError(QStringLiteral("Field %1: unreadable bytea value.").arg(m_name));
    return *bytes;
}

// Null is false. Types other than Boolean are judged by asFloat, so any number but 0 is true and
// text that is not a number throws.
bool Field::asBoolean() const
{
    const cell::Cell c = m_query->cellAt(m_query->currentRow(m_name), m_index);
    if (c.isNull)
        return false;
    if (m_type == FieldType::Boolean)
        return c.length > 0 && c.data[0] == 't';
    return asFloat() != 0;
}

// Wraps the typed read that matches the column in a QVariant. Null becomes an invalid QVariant,
// which setValue turns back into null.
QVariant Field::value() const
{
    if (isNull())
        return {};
    switch (m_type) {
    case FieldType::Float: return asFloat();
    case FieldType::Integer: return qlonglong(asInteger());
    case FieldType::DateTime: return asDateTime();
    case FieldType::Boolean: return asBoolean();
    case FieldType::Blob: return asBlob();
    case FieldType::String: break;
    }
    return asString();
}

QString Field::displayText() const
{
    const cell::Cell c = m_query->cellAt(m_query->currentRow(m_name), m_index);
    if (c.isNull)
        return {};
    if (m_type == FieldType::Float || m_type == FieldType::Integer) {
        // Works on the server's digits instead of a double, so trailing zeros and long numerics
        // survive: "12.50" shows as "12,50" where the comma is the decimal point.
        QString t = QString::fromLatin1(c.data, c.length);
        const QString point = QLocale().decimalPoint();
        if (point != QLatin1String("."))
            t.replace(QLatin1Char('.'), point);
        return t;
    }
    if (m_type == FieldType::DateTime) {
        const QDateTime dt = asDateTime();
        // Unlike asString, this leaves milliseconds out even when the value has some.
        return dt.toString(m_oid == 1082 ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return asString();
}

// Converts the value to the kind of text the reads expect and keeps it in the query's edit map; no
// statement is sent. Conversion is finished before the map is touched, so a refused value leaves
// the earlier one in place. The filter is not run again, so an edited row stays visible until the
// filter is next applied.
void Field::setValue(const QVariant& value)
{
    const int row = m_query->currentRow(m_name);
    Query::Edit edit;
    if (!value.isValid() || value.isNull()) {
        edit.isNull = true;
    } else {
        const auto fail = [&] {
            return UsageError(QStringLiteral("Field %1: cannot hold the value \"%2\".").arg(m_name, value.toString()));
        };
        const int typeId = value.metaType().id();
        const bool isText = typeId == QMetaType::QString || typeId == QMetaType::QByteArray;
        switch (m_type) {
        case FieldType::Float:
        case FieldType::Integer: {
            std::optional<double> d;
            if (isText) {
                d = cell::parseNumber(value.toString());
            } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
                d = value.toDouble();
            } else {
                // Whole-number variants skip the double so that all 64 bits survive. The break
                // below leaves the switch, past the checks meant for doubles.
                bool ok = false;
                const qlonglong i = value.toLongLong(&ok);
                if (!ok)
                    throw fail();
                edit.text = QByteArray::number(i);
                break;
            }
            if (!d || !std::isfinite(*d))
                throw fail();
            if (m_type == FieldType::Integer) {
                // A fraction is refused, not rounded: 2.5 throws here, although asInteger would
                // round a stored 2.5.
                if (*d != std::trunc(*d) || std::fabs(*d) > 9.2e18)
                    throw fail();
                edit.text = QByteArray::number(qint64(*d));
            } else {
                // The shortest digits that read back as the same double, so 0.1 is stored as
                // "0.1".
                edit.text = QString::number(*d, 'g', QLocale::FloatingPointShortest).toLatin1();
            }
            break;
        }
        case FieldType::DateTime: {
            QDateTime dt;
            if (typeId == QMetaType::QDate)
                dt = value.toDate().startOfDay();
            else if (typeId == QMetaType::QDateTime)
                dt = value.toDateTime();
            else if (isText)
                dt = cell::parseDateTime(value.toString());
            if (!dt.isValid())
                throw fail();
            // Year first, so reading it back does not depend on the server's date order.
            edit.text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            break;
        }
        case FieldType::Boolean:
            // The same letters the server sends, so boolean reads need no special case for edits.
            edit.text = value.toBool() ? "t" : "f";
            break;
        case FieldType::Blob:
            edit.text = value.toByteArray();
            break;
        case FieldType::String:
            edit.text = value.toString().toUtf8();
            break;
        }
    }
    // Row and column share one key: with 5 fields, row 2 and column 3 give 2 * 5 + 3 = 13, as
    // cellAt computes it. The row is the one in the store, not the position under a filter, so
    // edits stay with their row when the filter changes.
    m_query->m_edits.insert(qint64(row) * m_query->fieldCount() + m_index, edit);
}

}  // namespace db
