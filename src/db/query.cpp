/*
 * Runs parameterised statements through libpq and keeps their rows for navigation, field reads,
 * in-memory edits and filtering. Opening goes from the bound parameters through prepare and
 * fetchRows into the row store; activate then builds the fields, attaches the query to its
 * database and applies the filter. Reads go the other way: a Field asks currentRow for the stored
 * row behind the cursor and cellAt for its text. The cursor counts visible rows, while cells and
 * edits are addressed by stored row, and currentRow is where the two meet. close() drops the
 * result but keeps the SQL, the parameters and the filter.
 */
#include "db/query.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>

#include "db/cancel.h"
#include "db/cell.h"
#include "db/client_encoding.h"
#include "db/work_mem.h"
#include "db/database.h"
#include "db/row_filter.h"
#include "db/statement_in_flight.h"

namespace db {
namespace {

constexpr Oid kNumeric = 1700;
constexpr Oid kInt8 = 20;
constexpr Oid kTimestamp = 1114;
constexpr Oid kNumericArray = 1231;
constexpr Oid kTextArray = 1009;
constexpr Oid kUnknown = 0;

// Serials of opened results, unique in the process: a cached index can never take a later
// result (of any query) for the one it was found in.
std::atomic<quint64> lastResultSerial{0};

// Strings and nulls are sent with type 0, which leaves the server to infer the type from the
// context, so a string can also fill a date or numeric place.
Oid oidOf(Param::Kind kind)
{
    switch (kind) {
    case Param::Kind::Float: return kNumeric;
    case Param::Kind::Integer: return kInt8;
    case Param::Kind::DateTime: return kTimestamp;
    case Param::Kind::FloatArray: return kNumericArray;
    case Param::Kind::StringArray: return kTextArray;
    default: return kUnknown;
    }
}

// Call this before PQclear(res), because the primary message and SQLSTATE point into the result.
// res may be null.
DatabaseError serverError(PGconn* conn, const PGresult* res)
{
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // The whole report (SQLSTATE, DETAIL, HINT, CONTEXT, ...) whatever verbosity the host
    // set on its connection.
    char* verbose = res ? PQresultVerboseErrorMessage(res, PQERRORS_VERBOSE, PQSHOW_CONTEXT_ALWAYS) : nullptr;
    QString full = QString::fromUtf8(verbose ? verbose : "").trimmed();
    PQfreemem(verbose);
    // With no result to ask, as after a failed send, the connection's own text serves both as the
    // full report and as the message.
    if (full.isEmpty())
        full = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString message = primary ? QString::fromUtf8(primary) : full;
    return DatabaseError(message.toStdString(), state ? state : "", full.toStdString());
}

}  // namespace

Query::Query(const QString& databaseName) : m_databaseName(databaseName) {}

Query::~Query() { close(); }

// Values already bound are kept, so a new statement that uses the same parameter name finds the
// old value.
void Query::setSql(const QString& text)
{
    m_sql = text.split(QLatin1Char('\n'));
}

// Parses again only when the text has changed since the last call. The reference is to the cached
// member, so its contents change with the next parse of a different text.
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

// Names are matched in upper case, and only names the current statement uses are accepted. The
// entry is created on first use without a value, and prepare refuses it until a setter or clear()
// has run.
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

// Picks the typed setter from the variant's type; an invalid or null variant binds SQL null. Types
// that are not listed are refused instead of being turned into text.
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
    // A bool travels as the integer 1 or 0.
    case QMetaType::Bool:
        p.asInteger(value.toLongLong());
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        p.asString(value.toString());
        break;
    case QMetaType::QStringList:
        p.asStringArray(value.toStringList());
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

// Looks the database up by name on every call instead of keeping a pointer, so a query may be
// created before its database exists or is connected.
Database& Query::resolveDatabase() const
{
    Database* d = Database::find(m_databaseName);
    if (!d)
        throw UsageError(QStringLiteral("No database named \"%1\".").arg(m_databaseName));
    if (!d->connected())
        throw UsageError(QStringLiteral("Database \"%1\" is not connected.").arg(m_databaseName));
    return *d;
}

// Builds the arrays libpq wants, with types and values in the order of the parsed names. Throws
// UsageError for an empty statement or a parameter without a value, before anything is sent.
Query::Statement Query::prepare() const
{
    const ParsedStatement& st = parsed();
    if (st.text.trimmed().isEmpty())
        throw UsageError(QStringLiteral("The query has no statement."));
    Statement out;
    const int n = int(st.names.size());
    out.types.resize(n);
    out.values.resize(n);
    for (int i = 0; i < n; ++i) {
        auto it = m_params.find(st.names[i]);
        if (it == m_params.end() || !it->second.isSet())
            throw UsageError(QStringLiteral("Parameter %1 has no value.").arg(st.names[i]));
        const Param& p = it->second;
        out.types[i] = oidOf(p.kind());
        // The pointers borrow the parameters' own text, so no parameter may change until the
        // statement has been sent. A null pointer is how libpq is told of SQL null.
        out.values[i] = p.isNull() ? nullptr : p.text().constData();
    }
    out.text = st.text.toUtf8();
    return out;
}

// Runs the statement and returns its whole result, which the caller must release with PQclear. On
// failure the result is released here and an exception is thrown.
PGresult* Query::run(Database& database)
{
    const Statement st = prepare();
    PGconn* conn = database.handle();
    const StatementInFlight sending(conn, st.text);
    const Utf8Statement utf8(conn);
    PGresult* res = execParams(conn, st.text.constData(), int(st.types.size()), st.types.data(),
                               st.values.data());
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return res;
    if (status == PGRES_EMPTY_QUERY) {
        PQclear(res);
        throw UsageError(QStringLiteral("The query has no statement."));
    }
    // The error copies its texts out of res, so it has to be built before the clear.
    const DatabaseError error = serverError(conn, res);
    PQclear(res);
    throw error;
}

// Rows arrive one result per row (libpq's single-row mode) and are copied into the row
// store at once, so the client never holds libpq's bulkier whole result. Waiting for the
// server goes through the installed waiter (db/cancel.h), so a cancelled statement fails
// like any other. Every result is read to the end, also after a failure, so the connection
// is idle again when this returns; the first failure is the one reported (a backend that
// ends reports the server's own text, not only that the socket closed). `described` sees the
// first result, `row` each row; an exception of theirs is the failure.
void Query::fetchRows(Database& database, const std::function<void(const PGresult*)>& described,
                      const std::function<void(const PGresult*)>& row)
{
    const Statement st = prepare();
    PGconn* conn = database.handle();
    const StatementInFlight sending(conn, st.text);
    const Utf8Statement utf8(conn);
    const WorkMemStatement memory(conn, m_minimumWorkMemKb);
    // The final 0 asks for results in text format, which the field conversions depend on. A zero
    // return means nothing was sent, so there are no results to read and the error is taken from
    // the connection.
    if (!PQsendQueryParams(conn, st.text.constData(), int(st.types.size()), st.types.data(),
                           st.values.data(), nullptr, nullptr, 0))
        throw serverError(conn, nullptr);
    // Has to come straight after the send and before the first result is taken; otherwise libpq
    // collects the whole result in memory.
    PQsetSingleRowMode(conn);
    std::optional<DatabaseError> failure;
    std::exception_ptr refused;
    bool empty = false;
    bool seen = false;
    // The callback owns each result it is given and clears it at the end. Exceptions from
    // described and row are caught inside and kept for later, so that the remaining results are
    // still read.
    PGresult* failed = readResults(conn, [&](PGresult* res) {
        const ExecStatusType status = PQresultStatus(res);
        // In single-row mode a result set ends with a PGRES_TUPLES_OK that holds no rows. When the
        // statement returns no rows, that is the first result, so described still learns the
        // columns; a command without columns arrives as PGRES_COMMAND_OK.
        const bool rows = status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK ||
                          status == PGRES_COMMAND_OK;
        // After a failure or a refusal, further rows match no branch and are only cleared.
        if (rows && !failure && !empty && !refused) {
            try {
                if (!seen) {
                    described(res);
                    seen = true;
                }
                if (status == PGRES_SINGLE_TUPLE)
                    row(res);
            } catch (...) {
                refused = std::current_exception();
            }
        } else if (status == PGRES_EMPTY_QUERY) {
            empty = true;
        } else if (!rows && !failure) {
            failure = serverError(conn, res);
        }
        PQclear(res);
    });
    // A result handed back by readResults counts only when no failure was recorded earlier, but it
    // has to be released either way.
    if (failed) {
        if (!failure)
            failure = serverError(conn, failed);
        PQclear(failed);
    }
    // A server failure outranks an exception from the callbacks, and that outranks an empty
    // statement.
    if (failure)
        throw *failure;
    if (refused)
        std::rethrow_exception(refused);
    if (empty)
        throw UsageError(QStringLiteral("The query has no statement."));
    // No result arrived at all, so the connection's message is the only account of what went
    // wrong.
    if (!seen)
        throw serverError(conn, nullptr);
}

void Query::fetch(Database& database)
{
    try {
        fetchRows(
            database, [&](const PGresult* res) { describe(res); },
            [&](const PGresult* res) { m_rows.append(res, 0); });
    } catch (...) {
        // A failure can come after the columns and some rows are in, so they are dropped and no
        // half-read result is left behind.
        m_rows.reset(0);
        m_columnNames.clear();
        m_columnTypes.clear();
        throw;
    }
}

// Copies names and types, because fetchRows clears the result after the callback. Resetting the
// store to n columns must come before the first append.
void Query::describe(const PGresult* res)
{
    const int n = PQnfields(res);
    m_columnNames.clear();
    m_columnTypes.clear();
    for (int i = 0; i < n; ++i) {
        m_columnNames.append(QString::fromUtf8(PQfname(res, i)));
        m_columnTypes.push_back(PQftype(res, i));
    }
    m_rows.reset(n);
}

// Splits one result into several. The first column holds a part number counted from 1 and is left
// out of the part: a row (2, 'x', 7) goes to out[1] as ('x', 7). The parts are returned for openOn
// to take over; this query itself stays closed.
std::vector<Query::Part> Query::fetchParts(int parts)
{
    close();
    Database& database = resolveDatabase();
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    std::vector<Part> out(size_t(std::max(parts, 0)));
    fetchRows(
        database,
        [&](const PGresult* res) {
            const int n = PQnfields(res);
            if (n < 1)
                throw UsageError(QStringLiteral("A statement of parts has no part column."));
            // Every part gets the columns, so one that receives no rows can still be opened and
            // has its fields.
            for (Part& part : out) {
                for (int i = 1; i < n; ++i) {
                    part.columnNames.append(QString::fromUtf8(PQfname(res, i)));
                    part.columnTypes.push_back(PQftype(res, i));
                }
                part.rows.reset(n - 1);
            }
        },
        [&](const PGresult* res) {
            bool ok = false;
            // A null part number reads as empty text, which toInt refuses, so such a row ends in
            // the error below.
            const int part = QByteArray(PQgetvalue(res, 0, 0), PQgetlength(res, 0, 0)).toInt(&ok);
            if (!ok || part < 1 || part > parts)
                throw UsageError(QStringLiteral("A row belongs to no part (%1).")
                                     .arg(QString::fromUtf8(PQgetvalue(res, 0, 0))));
            // The last argument starts the copy at column 1, in step with the n - 1 columns set up
            // above.
            out[size_t(part - 1)].rows.append(res, 0, 1);
        });
    return out;
}

void Query::open()
{
    // Closing first means that a failure below leaves the query closed and not showing the earlier
    // rows.
    close();
    Database& database = resolveDatabase();
    fetch(database);
    activate(database);
}

// Opens the query on rows already fetched, usually by fetchParts, without sending a statement. The
// database must still be connected, since activate asks it for the date style and attaches to it.
void Query::openOn(Part part)
{
    close();
    Database& database = resolveDatabase();
    m_columnNames = std::move(part.columnNames);
    m_columnTypes = std::move(part.columnTypes);
    m_rows = std::move(part.rows);
    activate(database);
}

// Common end of open and openOn; columns and rows must already be in place. The active flag, row
// count and fields come before applyFilter, which returns early on an inactive query, scans
// m_rowCount rows and looks its field up by name.
void Query::activate(Database& database)
{
    m_active = true;
    m_resultSerial = ++lastResultSerial;
    m_rowCount = m_rows.rowCount();
    const char* dateStyle = PQparameterStatus(database.handle(), "DateStyle");
    // Month-first matters only for styles that write dates with slashes: "SQL, MDY" sets it, while
    // "ISO, MDY" does not because ISO output starts with the year.
    m_monthFirst = dateStyle && QByteArray(dateStyle).contains("MDY") &&
                   !QByteArray(dateStyle).startsWith("ISO");
    buildFields();
    m_database = &database;
    database.attach(this);
    m_pos = 0;
    try {
        applyFilter();
    } catch (...) {
        // A filter that cannot be applied, say one naming a field this result lacks, closes the
        // query again, which also detaches it from the database.
        close();
        throw;
    }
}

// For statements run for their effect. Returns the number of affected rows, or 0 when the command
// reports none. A result already open in this query is left as it is.
qint64 Query::execSql()
{
    Database& database = resolveDatabase();
    PGresult* res = run(database);
    const qint64 affected = QByteArray(PQcmdTuples(res)).toLongLong();
    PQclear(res);
    return affected;
}

// May be called on a query that is already closed. The Field objects are destroyed here, so
// references and pointers from field() or fieldByName() end with it; opening again creates new
// ones.
void Query::close()
{
    if (m_database) {
        m_database->detach(this);
        m_database = nullptr;
    }
    m_active = false;
    // 0 marks a closed query; the counter is incremented before use, so opened results start at 1.
    m_resultSerial = 0;
    m_rows.reset(0);
    m_columnNames.clear();
    m_columnTypes.clear();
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
    const int n = int(m_columnNames.size());
    m_fields.reserve(n);
    m_fieldIndex.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString& serverName = m_columnNames[i];
        const QString base = serverName.toUpper();
        QString name = base;
        // Makes names unique without regard to case by counting up until one is free: the columns
        // id, id_1, id become ID, ID_1, ID_2, since ID_1 is already taken.
        for (int k = 1; m_fieldIndex.contains(name); ++k)
            name = base + QLatin1Char('_') + QString::number(k);
        m_fieldIndex.insert(name, i);
        m_fields.emplace_back(new Field(this, i, name, serverName, m_columnTypes[size_t(i)]));
    }
}

// Takes a stored row number, not a cursor position, and checks no range. The cell points into the
// edit or the row store and owns nothing. Skipping the lookup while there are no edits keeps plain
// reads cheap.
detail::Cell Query::cellAt(int row, int column) const
{
    if (!m_edits.isEmpty()) {
        auto it = m_edits.constFind(qint64(row) * fieldCount() + column);
        if (it != m_edits.constEnd())
            return {it->text.constData(), int(it->text.size()), it->isNull, true};
    }
    return m_rows.cell(row, column);
}

// Translates the cursor into a stored row or throws UsageError saying why there is none; what is
// the field name for the message. With a filter showing stored rows 4 and 9, position 1 gives 9.
int Query::currentRow(const QString& what) const
{
    if (!m_active)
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
    if (!m_active)
        return 0;
    return m_filterApplied ? int(m_visible.size()) : m_rowCount;
}

void Query::first() { m_pos = 0; }

// On an empty result the position becomes 0, not -1; eof() and bof() are true there whatever the
// position.
void Query::last() { m_pos = std::max(recordCount() - 1, 0); }

// The cursor ranges from -1, before the first row, to recordCount(), past the last. next and prior
// stop at those ends, so repeated calls do not run further away.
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

// Counts from 1 among the visible rows, so the same number can mean another row once the filter
// changes.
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
    if (!m_active)
        throw UsageError(QStringLiteral("Field %1: the query is not open.").arg(index));
    if (index < 0 || index >= fieldCount())
        throw UsageError(QStringLiteral("Field %1 does not exist; the query has %2 fields.")
                             .arg(index)
                             .arg(fieldCount()));
    return *m_fields[index];
}

// Returns null when no field has the name. Stored names are upper case, so the second lookup makes
// any spelling work and is reached only when the first one misses.
Field* Query::findField(const QString& name)
{
    auto it = m_fieldIndex.constFind(name);  // callers mostly spell names in upper case
    if (it == m_fieldIndex.constEnd())
        it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[*it].get();
}

Field& Query::fieldByName(const QString& name)
{
    if (!m_active)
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
        parseRowFilter(filter);  // a malformed text is refused before it replaces the old one
    m_filter = filter;
    if (m_filtered && m_active) {
        applyFilter();
        // The old position counted rows of the previous view, so the cursor goes back to the first
        // row.
        m_pos = 0;
    }
}

void Query::setFiltered(bool on)
{
    // Checks the syntax before the flag changes, also while the query is closed; whether the field
    // exists can be told only with an open result.
    if (on && !m_filter.trimmed().isEmpty())
        parseRowFilter(m_filter);
    const bool wasOn = m_filtered;
    m_filtered = on;
    if (m_active) {
        try {
            applyFilter();
        } catch (...) {
            // If the filter does not fit the open result, the flag goes back and the former view
            // is rebuilt before the error is passed on.
            m_filtered = wasOn;
            applyFilter();
            throw;
        }
        m_pos = 0;
    }
}

// Rebuilds the list of visible rows from the whole store, edits included. Without an active filter
// the list stays empty and m_filterApplied false, which currentRow and recordCount read as all
// rows visible. Null cells match no filter. The cursor is left to the caller.
void Query::applyFilter()
{
    m_visible.clear();
    m_filterApplied = false;
    if (!m_filtered || !m_active || m_filter.trimmed().isEmpty())
        return;
    const RowFilter ft = parseRowFilter(m_filter);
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
    // A date literal without a time means midnight, so it matches a timestamp of that day only
    // when its time is 00:00:00.
    if (when.isValid()) {
        match = [&, when](const cell::Cell& c) {
            if (c.isNull)
                return false;
            // Edited cells hold year-first text from setValue, so the server's month order does
            // not apply to them.
            const bool monthFirst = m_monthFirst && !c.edited;
            return cell::parseDateTime(QString::fromUtf8(c.data, c.length), monthFirst) == when;
        };
    } else if (number) {
        const double v = *number;
        // Compared as doubles, so the literal "2.50" finds a stored 2.5.
        match = [&, v](const cell::Cell& c) { return !c.isNull && cell::toFloat(c, type, f->name()) == v; };
    } else {
        const QString text = ft.literal;
        match = [&, text](const cell::Cell& c) {
            // The literal must equal the asString form exactly, case included: a boolean field
            // matches "True", not "true" or "t".
            return !c.isNull && cell::toString(c, type, oid, m_monthFirst) == text;
        };
    }
    // Collected aside, so an exception from a cell that cannot be converted leaves no partly
    // filled list. Rows are added in stored order, which the filtered view keeps.
    std::vector<int> visible;
    for (int row = 0; row < m_rowCount; ++row)
        if (match(cellAt(row, col)))
            visible.push_back(row);
    m_visible = std::move(visible);
    m_filterApplied = true;
}

}  // namespace db
