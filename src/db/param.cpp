/*
 * Turns C++ values into the text PostgreSQL accepts as input and notes their kind, from which
 * Query::prepare picks the type sent along. A value that cannot be sent throws UsageError before
 * m_kind or m_text changes, so the earlier binding stays. Each setter replaces the previous value
 * and returns the parameter, so calls can be chained.
 */
#include <QLocale>
#include <cmath>

#include "db/query.h"

namespace db {

Param& Param::asFloat(double value)
{
    if (!std::isfinite(value))
        throw UsageError(QStringLiteral("Parameter %1: %2 is not a number the server can take.")
                             .arg(m_name, QString::number(value)));
    m_kind = Kind::Float;
    m_text = QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
    return *this;
}

Param& Param::asFloatArray(const QList<double>& values)
{
    QByteArray text = "{";
    for (double value : values) {
        if (!std::isfinite(value))
            throw UsageError(QStringLiteral("Parameter %1: %2 is not a number the server can take.")
                                 .arg(m_name, QString::number(value)));
        // A size above 1 means an element already follows the brace: 1.5 and 2 give "{1.5,2}", an
        // empty list gives "{}".
        if (text.size() > 1)
            text += ',';
        text += QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    m_kind = Kind::FloatArray;
    m_text = text + '}';
    return *this;
}

Param& Param::asStringArray(const QStringList& values)
{
    // The array's own syntax quotes elements, whatever the session's string settings.
    QByteArray text = "{";
    for (const QString& value : values) {
        if (text.size() > 1)
            text += ',';
        QByteArray element = value.toUtf8();
        // Backslashes go first; otherwise those added before the quotes would be doubled as well.
        // a"b becomes "a\"b".
        element.replace('\\', "\\\\").replace('"', "\\\"");
        text += '"' + element + '"';
    }
    m_kind = Kind::StringArray;
    m_text = text + '}';
    return *this;
}

Param& Param::asInteger(qint64 value)
{
    m_kind = Kind::Integer;
    m_text = QByteArray::number(value);
    return *this;
}

Param& Param::asString(const QString& value)
{
    m_kind = Kind::String;
    m_text = value.toUtf8();
    return *this;
}

Param& Param::asDate(const QDate& value)
{
    if (!value.isValid())
        throw UsageError(QStringLiteral("Parameter %1: invalid date (use clear() for null).").arg(m_name));
    m_kind = Kind::DateTime;
    m_text = value.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
    return *this;
}

Param& Param::asDateTime(const QDateTime& value)
{
    if (!value.isValid())
        throw UsageError(QStringLiteral("Parameter %1: invalid date-time (use clear() for null).").arg(m_name));
    m_kind = Kind::DateTime;
    // The wall-clock time as given; timestamp has no zone.
    m_text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    return *this;
}

Param& Param::clear()
{
    // A bound null, unlike a parameter that was never set, which prepare refuses.
    m_kind = Kind::Null;
    m_text.clear();
    return *this;
}

}  // namespace db
