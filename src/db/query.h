#pragma once
// db::Query: a statement with named parameters, run on a named Database.
//
//   db::Query q;                                       // on "Data_Base"
//   q.sql() << "SELECT codigo, nome FROM quira_mat.almoxarifado"
//           << "WHERE ativo = :ativo";
//   q.paramByName("ATIVO").asFloat(1);                 // names without regard to case
//   q.open();                                          // fetches every row
//   for (q.first(); !q.eof(); q.next())
//       use(q.fieldByName("NOME").asString());
//   q.close();                                         // frees the rows
//
// Statement. A list of lines (sql() is the list itself, to edit line by line), joined with
// '\n' when sent. One statement per execution. Named parameters are described in
// db/sql_parameters.h.
//
// Parameters. Values are kept by upper-cased name and survive edits of the statement and
// close/open: a later statement using the same name sends the same value. Setting a name
// the current statement does not use throws UsageError; running a statement with a
// parameter never set throws UsageError naming it. Sent as text, positional:
//
//   asFloat(double)        numeric, shortest text that round-trips the double (0.1 -> "0.1")
//   asInteger(qint64)      int8
//   asString(QString)      type unknown: the server converts it to what the context needs
//                          (`n = :p` with p "12" compares numerically)
//   asDate / asDateTime    timestamp, ISO text
//   asFloatArray(list)     numeric[], "{1,3}" (empty list "{}"): a set of values in one
//                          parameter, read with `x = ANY (:p)`
//   asStringArray(list)    text[], each element double-quoted with `"` and `\` escaped
//                          ({"a\"b","L1"}), read with `x = ANY (:p)`
//   clear()                null, type unknown
//
// Rows. open() runs the statement and keeps the whole result: each row's server text is
// copied once into a compact store as it arrives, and a cell is converted only when read. Navigation moves over the visible rows: all of them,
// or those passing the filter while filtered. After open() the first row is current.
//   first()/last()         to the first/last visible row
//   next()/prior()         one row on; next() from the last row goes past the end (eof()),
//                          prior() from the first goes before the start (bof())
//   eof()                  no rows, or past the end
//   bof()                  no rows, or before the start
//   recNo()/setRecNo(n)    1-based position among the visible rows (0: no current row)
// Reading a field with no current row (empty result, past the end, before the start, closed
// query) throws UsageError.
//
// Fields. Result columns are reached by their upper-cased names; a second column of the same
// name is NAME_1, a third NAME_2 (a suffix already taken moves on to the next free one).
// Field references stay valid until the query is closed or opened again.
//
// Filter. setFilter("DATA_FATURAMENTO = '05/01/2024'") + setFiltered(true): only rows whose
// field equals the literal are visible ('' inside the literal is one quote; the field name
// may be double-quoted; an empty filter shows every row). Text fields compare their text
// exactly; numeric and date-time fields compare values when the literal reads as one
// ("12.5" matches 12.50; "05/01/2024" matches a date or a midnight timestamp), else their
// asString text. A malformed filter or an unknown field throws UsageError when the filter is
// switched on (or set while on, or at open()). Switching the filter or changing its text
// moves to the first visible row.
//
// In-memory edits. setValue on a field (or setFieldValue) changes the current row in memory
// only; nothing is sent to the server. Every read returns the edited value until the query
// is closed or reopened.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <libpq-fe.h>

#include "db/errors.h"
#include "db/row_store.h"
#include "db/sql_parameters.h"

namespace db {

class Database;
class Query;


enum class FieldType {
    String,    // text, varchar, char and every type not listed below
    Integer,   // int2, int4, int8, oid
    Float,     // numeric, float4, float8
    DateTime,  // date, timestamp, timestamptz
    Boolean,   // bool
    Blob,      // bytea
};

// One result column, read at the query's current row.
class Field {
public:
    // Upper-cased name by which the query finds the field (with the _1 suffix when repeated).
    QString name() const { return m_name; }
    // The column name exactly as the server reports it ("Código", "razao_social").
    QString serverName() const { return m_serverName; }
    // Caption for people: the server's name unless set.
    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    FieldType type() const { return m_type; }
    Oid typeOid() const { return m_oid; }
    // True for a `date` column (no time of day).
    bool isDateOnly() const { return m_oid == 1082; }
    int index() const { return m_index; }

    bool isNull() const;
    // The cell's text as held, unconverted: numbers as the server writes them ("12.50"), an
    // edited value as setValue wrote it; empty for null. Valid until the query changes (next
    // edit, close or open).
    QByteArrayView text() const;
    // Numbers: numeric text parsed exactly to the nearest double; text fields are parsed
    // (decimal point or QLocale()'s separator). Null reads 0. Text that is no
    // number, dates and blobs throw UsageError.
    double asFloat() const;
    // Like asFloat, rounded half away from zero. Null reads 0.
    qint64 asInteger() const;
    // The server's text for numbers ("12.50"); dates "dd/MM/yyyy"; timestamps
    // "dd/MM/yyyy HH:mm:ss" (".zzz" added when there are milliseconds); booleans "True" or
    // "False"; blobs their bytes as Latin-1. Null reads "".
    QString asString() const;
    // Dates at midnight. Text fields holding ISO or dd/MM/yyyy [HH:mm:ss] text are parsed.
    // Null reads an invalid QDateTime; anything else throws UsageError.
    QDateTime asDateTime() const;
    // bytea decoded to its bytes; other fields give their text as UTF-8. Null reads empty.
    QByteArray asBlob() const;
    bool asBoolean() const;
    // Null -> QVariant(); Float -> double; Integer -> qlonglong; String -> QString;
    // DateTime -> QDateTime; Boolean -> bool; Blob -> QByteArray.
    QVariant value() const;
    // What a grid shows: numbers as the server writes them with the default QLocale's
    // decimal separator and no grouping ("12,50" in pt_BR); dates "dd/MM/yyyy"; timestamps
    // "dd/MM/yyyy HH:mm:ss"; null "".
    QString displayText() const;

    // In-memory edit of the current row (never sent). QVariant() makes it null. The value
    // must suit the field's type (a number for Float and Integer, a date or date-time or
    // such text for DateTime), else UsageError.
    void setValue(const QVariant& value);

private:
    friend class Query;
    Field(Query* query, int index, QString name, QString serverName, Oid oid);

    Query* m_query;
    int m_index;
    QString m_name;
    QString m_serverName;
    QString m_label;
    Oid m_oid;
    FieldType m_type;
};

// A named parameter of a query. Setters return the parameter for chaining.
class Param {
public:
    enum class Kind { Unset, Null, Float, Integer, String, DateTime, FloatArray, StringArray };

    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }
    bool isSet() const { return m_kind != Kind::Unset; }
    bool isNull() const { return m_kind == Kind::Null; }

    Param& asFloat(double value);  // NaN and infinities throw UsageError
    Param& asInteger(qint64 value);
    Param& asString(const QString& value);
    Param& asDate(const QDate& value);          // invalid date throws UsageError
    Param& asDateTime(const QDateTime& value);  // invalid date-time throws UsageError
    Param& asFloatArray(const QList<double>& values);  // a NaN or infinity throws UsageError
    Param& asStringArray(const QStringList& values);
    Param& clear();                             // null

    // The text sent to the server (meaningless for Null and Unset).
    const QByteArray& text() const { return m_text; }

private:
    friend class Query;
    explicit Param(const QString& name) : m_name(name) {}
    QString m_name;
    Kind m_kind = Kind::Unset;
    QByteArray m_text;
};

class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    ~Query();  // close()
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString databaseName() const { return m_databaseName; }
    // Takes effect at the next open()/execSql().
    void setDatabaseName(const QString& name) { m_databaseName = name; }
    // The database this query is attached to while active, else nullptr.
    Database* database() const { return m_database; }

    // Statement.
    QStringList& sql() { return m_sql; }
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines) { m_sql = lines; }
    void setSql(const QString& text);  // split into lines at '\n'
    void addLine(const QString& line) { m_sql.append(line); }
    void clear() { m_sql.clear(); }  // the statement only; parameter values stay
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    // Parameters.
    // The parameter `name` of the current statement (case ignored); UsageError when the
    // statement has no such parameter.
    Param& paramByName(const QString& name);
    // Convenience: QVariant() or a null variant -> clear(); double/float -> asFloat;
    // int, long long, unsigned, bool -> asInteger; QString/QByteArray -> asString;
    // QStringList -> asStringArray; QDate -> asDate; QDateTime -> asDateTime; other types
    // throw UsageError.
    void setParam(const QString& name, const QVariant& value);
    // Upper-cased parameter names of the current statement, in order of first use.
    QStringList paramNames() const;
    // Forgets every parameter value.
    void clearParams() { m_params.clear(); }

    // Running.
    // Runs the statement and keeps its rows (closing first when active, so open() always
    // runs again). Throws UsageError (database unknown or not connected, parameter not set)
    // or DatabaseError (the server's refusal); the query stays closed then.
    void open();
    // The rows of one result, handed from fetchParts to openOn.
    struct Part {
        QStringList columnNames;
        std::vector<Oid> columnTypes;
        detail::RowStore rows;
    };
    // Runs the statement once for several results: its first column numbers each row's part
    // (1..parts), and each part gets its rows in the order they came, without that column.
    // The query itself stays closed. Throws as open() does, and UsageError for a row whose
    // number is not a part.
    std::vector<Part> fetchParts(int parts);
    // Opens on a part fetched before, sending nothing to the server; then as after open().
    void openOn(Part part);
    // Runs a statement for its effect (rows, if any, are discarded) and leaves the rows of
    // an open query alone. Returns the number of rows affected (0 when the command reports
    // none).
    qint64 execSql();
    // Frees the rows, the fields and the in-memory edits. Harmless when closed.
    void close();
    bool active() const { return m_active; }
    // A number that changes whenever the query opens or closes (0 while closed): a field index
    // found by name stays valid while it is unchanged.
    quint64 resultSerial() const { return m_resultSerial; }
    // work_mem of at least `kb` while open() runs the statement, raised for that statement
    // alone (see work_mem.h); 0, the default, leaves the session's own.
    void setMinimumWorkMem(int kb) { m_minimumWorkMemKb = kb; }
    int minimumWorkMem() const { return m_minimumWorkMemKb; }
    // Bytes of server text held for the rows (0 when closed): the measure of a result's size.
    qint64 textBytes() const { return m_rows.textBytes(); }
    // Bytes the client holds for those rows (texts shared between rows count once).
    qint64 heldBytes() const { return m_rows.allocatedBytes(); }

    // Navigation over the visible rows (see the top of the file).
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    int recNo() const;
    void setRecNo(int recNo);  // 1..recordCount(), else UsageError

    // Fields (UsageError when the query is closed).
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index);  // 0-based; UsageError when out of range
    Field& fieldByName(const QString& name);  // case ignored; UsageError when missing
    Field* findField(const QString& name);  // nullptr when missing or closed
    const Field& field(int index) const { return const_cast<Query*>(this)->field(index); }
    const Field& fieldByName(const QString& name) const { return const_cast<Query*>(this)->fieldByName(name); }
    const Field* findField(const QString& name) const { return const_cast<Query*>(this)->findField(name); }
    QStringList fieldNames() const;  // upper-cased, in column order

    // Client-side filter.
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // In-memory edit of the current row: fieldByName(name).setValue(value).
    void setFieldValue(const QString& name, const QVariant& value);

private:
    friend class Field;
    struct Edit {
        bool isNull = false;
        QByteArray text;  // server-style text, or the raw bytes for a blob
    };
    struct FilterSpec {
        int field = -1;
        QString literal;
    };

    struct Statement {
        QByteArray text;
        std::vector<Oid> types;
        std::vector<const char*> values;  // into the parameters' texts
    };

    const ParsedStatement& parsed() const;
    Database& resolveDatabase() const;
    Statement prepare() const;
    PGresult* run(Database& database);  // execSql: the whole result
    void fetchRows(Database& database, const std::function<void(const PGresult*)>& described,
                   const std::function<void(const PGresult*)>& row);
    void fetch(Database& database);     // open: rows into m_rows
    void activate(Database& database);  // open, openOn: the rows are in m_rows
    void describe(const PGresult* res);
    void buildFields();
    void applyFilter();
    // Result row of the current position; UsageError naming `what` when there is none.
    int currentRow(const QString& what) const;
    detail::Cell cellAt(int row, int column) const;

    QString m_databaseName;
    QStringList m_sql;
    std::map<QString, Param> m_params;  // by upper-cased name

    mutable QString m_parsedFor;  // statement text m_parsed was made from
    mutable ParsedStatement m_parsed;
    mutable bool m_parsedValid = false;

    Database* m_database = nullptr;
    bool m_active = false;
    quint64 m_resultSerial = 0;
    QStringList m_columnNames;
    std::vector<Oid> m_columnTypes;
    detail::RowStore m_rows;
    int m_rowCount = 0;
    int m_minimumWorkMemKb = 0;
    bool m_monthFirst = false;  // the session's DateStyle writes m/d/y
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex;
    QHash<qint64, Edit> m_edits;  // key row * fieldCount + column

    QString m_filter;
    bool m_filtered = false;
    bool m_filterApplied = false;
    std::vector<int> m_visible;  // result rows passing the filter, when applied
    int m_pos = -1;              // index among the visible rows
};

}  // namespace db
