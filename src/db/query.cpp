#include "db/query.h"

#include <cmath>
#include <functional>
#include <optional>

#include "db/cancel.h"
#include "db/cell.h"
#include "db/database.h"

namespace db {
namespace {

constexpr Oid kNumeric = 1700;
constexpr Oid kInt8 = 20;
constexpr Oid kTimestamp = 1114;
constexpr Oid kUnknown = 0;

Oid oidOf(Param::Kind kind)
{
    switch (kind) {
    case Param::Kind::Float: return kNumeric;
    case Param::Kind::Integer: return kInt8;
    case Param::Kind::DateTime: return kTimestamp;
    default: return kUnknown;
    }
}

DatabaseError serverError(PGconn* conn, const PGresult* res)
{
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    QString full = QString::fromUtf8(res ? PQresultErrorMessage(res) : "").trimmed();
    if (full.isEmpty())
        full = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString message = primary ? QString::fromUtf8(primary) : full;
    return DatabaseError(message.toStdString(), state ? state : "", full.toStdString());
}

// FIELD = 'literal' (the name may be double-quoted; a bare number is taken as the literal).
struct FilterText {
    QString field;
    QString literal;
};

FilterText parseFilter(const QString& filter)
{
    const auto malformed = [&](const char* why) {
        return UsageError(QStringLiteral("Malformed filter \"%1\": %2; expected FIELD = 'text'.")
                              .arg(filter, QString::fromUtf8(why)));
    };
    const QString s = filter.trimmed();
    qsizetype i = 0;
    FilterText out;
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
        if (i != s.size())
            throw malformed("text after the literal");
    } else {
        out.literal = s.mid(i);
        if (!cell::parseNumber(out.literal))
            throw malformed("the value is neither quoted text nor a number");
    }
    return out;
}

}  // namespace

Query::Query(const QString& databaseName) : m_databaseName(databaseName) {}

Query::~Query() { close(); }

void Query::setSql(const QString& text)
{
    m_sql = text.split(QLatin1Char('\n'));
}

const ParsedStatement& Query::parsed() const
{
    const QString text = sqlText();
    if (!m_parsedValid || text != m_parsedFor) {
        m_parsed = parseParameters(text);
        m_parsedFor = text;
        m_parsedValid = true;
    }
    return m_parsed;
}

QStringList Query::paramNames() const { return parsed().names; }

Param& Query::paramByName(const QString& name)
{
    const QString key = name.toUpper();
    if (!parsed().names.contains(key)) {
        const QStringList names = parsed().names;
        throw UsageError(QStringLiteral("Unknown parameter \"%1\"; the statement uses %2.")
                             .arg(name, names.isEmpty() ? QStringLiteral("none")
                                                        : names.join(QStringLiteral(", "))));
    }
    auto it = m_params.find(key);
    if (it == m_params.end())
        it = m_params.emplace(key, Param(key)).first;
    return it->second;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    Param& p = paramByName(name);
    if (!value.isValid() || value.isNull()) {
        p.clear();
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        p.asFloat(value.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        p.asInteger(value.toLongLong());
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        p.asString(value.toString());
        break;
    case QMetaType::QDate:
        p.asDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        p.asDateTime(value.toDateTime());
        break;
    default:
        throw UsageError(QStringLiteral("Parameter %1: cannot bind a value of type %2.")
                             .arg(name, QString::fromLatin1(value.metaType().name())));
    }
}

Database& Query::resolveDatabase() const
{
    Database* d = Database::find(m_databaseName);
    if (!d)
        throw UsageError(QStringLiteral("No database named \"%1\".").arg(m_databaseName));
    if (!d->connected())
        throw UsageError(QStringLiteral("Database \"%1\" is not connected.").arg(m_databaseName));
    return *d;
}

PGresult* Query::run(Database& database)
{
    const ParsedStatement& st = parsed();
    if (st.text.trimmed().isEmpty())
        throw UsageError(QStringLiteral("The query has no statement."));
    const int n = int(st.names.size());
    std::vector<Oid> types(n);
    std::vector<const char*> values(n);
    for (int i = 0; i < n; ++i) {
        auto it = m_params.find(st.names[i]);
        if (it == m_params.end() || !it->second.isSet())
            throw UsageError(QStringLiteral("Parameter %1 has no value.").arg(st.names[i]));
        const Param& p = it->second;
        types[i] = oidOf(p.kind());
        values[i] = p.isNull() ? nullptr : p.text().constData();
    }
    const QByteArray text = st.text.toUtf8();
    PGconn* conn = database.handle();
    PGresult* res = execParams(conn, text.constData(), n, types.data(), values.data());
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return res;
    if (status == PGRES_EMPTY_QUERY) {
        PQclear(res);
        throw UsageError(QStringLiteral("The query has no statement."));
    }
    const DatabaseError error = serverError(conn, res);
    PQclear(res);
    throw error;
}

void Query::open()
{
    close();
    Database& database = resolveDatabase();
    PGresult* res = run(database);
    m_result = res;
    m_rowCount = PQntuples(res);
    const char* dateStyle = PQparameterStatus(database.handle(), "DateStyle");
    m_monthFirst = dateStyle && QByteArray(dateStyle).contains("MDY") &&
                   !QByteArray(dateStyle).startsWith("ISO");
    buildFields();
    m_database = &database;
    database.attach(this);
    m_pos = 0;
    try {
        applyFilter();
    } catch (...) {
        close();
        throw;
    }
}

qint64 Query::execSql()
{
    Database& database = resolveDatabase();
    PGresult* res = run(database);
    const qint64 affected = QByteArray(PQcmdTuples(res)).toLongLong();
    PQclear(res);
    return affected;
}

void Query::close()
{
    if (m_database) {
        m_database->detach(this);
        m_database = nullptr;
    }
    if (m_result) {
        PQclear(m_result);
        m_result = nullptr;
    }
    m_rowCount = 0;
    m_fields.clear();
    m_fieldIndex.clear();
    m_edits.clear();
    m_visible.clear();
    m_filterApplied = false;
    m_pos = -1;
}

void Query::buildFields()
{
    const int n = PQnfields(m_result);
    m_fields.reserve(n);
    m_fieldIndex.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString serverName = QString::fromUtf8(PQfname(m_result, i));
        const QString base = serverName.toUpper();
        QString name = base;
        for (int k = 1; m_fieldIndex.contains(name); ++k)
            name = base + QLatin1Char('_') + QString::number(k);
        m_fieldIndex.insert(name, i);
        m_fields.emplace_back(new Field(this, i, name, serverName, PQftype(m_result, i)));
    }
}

detail::Cell Query::cellAt(int row, int column) const
{
    if (!m_edits.isEmpty()) {
        auto it = m_edits.constFind(qint64(row) * fieldCount() + column);
        if (it != m_edits.constEnd())
            return {it->text.constData(), int(it->text.size()), it->isNull, true};
    }
    if (PQgetisnull(m_result, row, column))
        return {};
    return {PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column), false, false};
}

int Query::currentRow(const QString& what) const
{
    if (!m_result)
        throw UsageError(QStringLiteral("Field %1: the query is not open.").arg(what));
    const int count = recordCount();
    if (m_pos < 0 || m_pos >= count)
        throw UsageError(count == 0
                             ? QStringLiteral("Field %1: the query has no rows.").arg(what)
                             : QStringLiteral("Field %1: no current row (%2).")
                                   .arg(what, m_pos < 0 ? QStringLiteral("before the first row")
                                                        : QStringLiteral("past the last row")));
    return m_filterApplied ? m_visible[m_pos] : m_pos;
}

// Navigation ------------------------------------------------------------------------------

int Query::recordCount() const
{
    if (!m_result)
        return 0;
    return m_filterApplied ? int(m_visible.size()) : m_rowCount;
}

void Query::first() { m_pos = 0; }

void Query::last() { m_pos = std::max(recordCount() - 1, 0); }

void Query::next()
{
    if (m_pos < recordCount())
        ++m_pos;
}

void Query::prior()
{
    if (m_pos >= 0)
        --m_pos;
}

bool Query::eof() const { return recordCount() == 0 || m_pos >= recordCount(); }

bool Query::bof() const { return recordCount() == 0 || m_pos < 0; }

int Query::recNo() const
{
    return (m_pos >= 0 && m_pos < recordCount()) ? m_pos + 1 : 0;
}

void Query::setRecNo(int recNo)
{
    if (recNo < 1 || recNo > recordCount())
        throw UsageError(QStringLiteral("Row %1 does not exist; the query has %2 rows.")
                             .arg(recNo)
                             .arg(recordCount()));
    m_pos = recNo - 1;
}

// Fields ---------------------------------------------------------------------------------

Field& Query::field(int index)
{
    if (!m_result)
        throw UsageError(QStringLiteral("Field %1: the query is not open.").arg(index));
    if (index < 0 || index >= fieldCount())
        throw UsageError(QStringLiteral("Field %1 does not exist; the query has %2 fields.")
                             .arg(index)
                             .arg(fieldCount()));
    return *m_fields[index];
}

Field* Query::findField(const QString& name)
{
    auto it = m_fieldIndex.constFind(name);  // callers mostly spell names in upper case
    if (it == m_fieldIndex.constEnd())
        it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[*it].get();
}

Field& Query::fieldByName(const QString& name)
{
    if (!m_result)
        throw UsageError(QStringLiteral("Field %1: the query is not open.").arg(name));
    if (Field* f = findField(name))
        return *f;
    throw UsageError(QStringLiteral("Field %1 not found; the query has %2.")
                         .arg(name, fieldNames().join(QStringLiteral(", "))));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    names.reserve(fieldCount());
    for (const auto& f : m_fields)
        names.append(f->name());
    return names;
}

void Query::setFieldValue(const QString& name, const QVariant& value)
{
    fieldByName(name).setValue(value);
}

// Filter ---------------------------------------------------------------------------------

void Query::setFilter(const QString& filter)
{
    if (m_filtered && !filter.trimmed().isEmpty())
        parseFilter(filter);  // a malformed text is refused before it replaces the old one
    m_filter = filter;
    if (m_filtered && m_result) {
        applyFilter();
        m_pos = 0;
    }
}

void Query::setFiltered(bool on)
{
    if (on && !m_filter.trimmed().isEmpty())
        parseFilter(m_filter);
    const bool wasOn = m_filtered;
    m_filtered = on;
    if (m_result) {
        try {
            applyFilter();
        } catch (...) {
            m_filtered = wasOn;
            applyFilter();
            throw;
        }
        m_pos = 0;
    }
}

void Query::applyFilter()
{
    m_visible.clear();
    m_filterApplied = false;
    if (!m_filtered || !m_result || m_filter.trimmed().isEmpty())
        return;
    const FilterText ft = parseFilter(m_filter);
    Field* f = findField(ft.field);
    if (!f)
        throw UsageError(QStringLiteral("Filter \"%1\": field %2 not found; the query has %3.")
                             .arg(m_filter, ft.field, fieldNames().join(QStringLiteral(", "))));
    const int col = f->index();
    const FieldType type = f->type();
    const Oid oid = f->typeOid();

    // Compare values when the literal reads as the field's kind of value, else text.
    std::function<bool(const cell::Cell&)> match;
    const QDateTime when = type == FieldType::DateTime ? cell::parseDateTime(ft.literal) : QDateTime();
    const std::optional<double> number =
        (type == FieldType::Float || type == FieldType::Integer) ? cell::parseNumber(ft.literal)
                                                                  : std::nullopt;
    if (when.isValid()) {
        match = [&, when](const cell::Cell& c) {
            if (c.isNull)
                return false;
            const bool monthFirst = m_monthFirst && !c.edited;
            return cell::parseDateTime(QString::fromUtf8(c.data, c.length), monthFirst) == when;
        };
    } else if (number) {
        const double v = *number;
        match = [&, v](const cell::Cell& c) { return !c.isNull && cell::toFloat(c, type, f->name()) == v; };
    } else {
        const QString text = ft.literal;
        match = [&, text](const cell::Cell& c) {
            return !c.isNull && cell::toString(c, type, oid, m_monthFirst) == text;
        };
    }
    std::vector<int> visible;
    for (int row = 0; row < m_rowCount; ++row)
        if (match(cellAt(row, col)))
            visible.push_back(row);
    m_visible = std::move(visible);
    m_filterApplied = true;
}

}  // namespace db
