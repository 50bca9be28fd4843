/*
 * Reads row values for report elements through a cursor and decides when two values count as
 * equal. FieldLookup asks a source for a column number once, then reads by that number while the
 * source, its version and the name stay the same. MemoryRows keeps its rows in place beside a list
 * of the visible ones; its cursor counts in that list, so changing the filter or adding a row
 * sends it back to the first.
 */
#include "report/pipeline.h"

#include "report/format.h"
#include "report/number_kind.h"

#include <stdexcept>

namespace report {

namespace {

bool isNumber(const QVariant& v)
{
    return numberKind(v) != NumberKind::None;
}

bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

}  // namespace

QString RowSource::displayText(const QString& field) const
{
    return plainText(value(field));
}

int RowSource::column(const QString&) const { return -1; }

QVariant RowSource::valueAt(int) const
{
    // FieldLookup doesn't get here for a name-only source, since a negative column sends it to
    // value(field).
    throw std::logic_error("this row source reads fields by name only");
}

QString RowSource::displayTextAt(int column) const { return plainText(valueAt(column)); }

QString RowSource::formattedAt(int column, const QString& format) const
{
    return formatValue(valueAt(column), format);
}

int FieldLookup::column(const RowSource& source, const QString& field)
{
    const quint64 version = source.columnsVersion();
    if (m_source != &source || m_version != version || m_field != field) {
        // Version 0 means reading by name, so column() is not even asked; MemoryRows is read this
        // way. The key is stored after the lookup, so if column() throws, the old key and column
        // still match.
        m_column = version ? source.column(field) : -1;
        m_source = &source;
        m_version = version;
        m_field = field;
    }
    return m_column;
}

QVariant FieldLookup::value(const RowSource& source, const QString& field)
{
    const int c = column(source, field);
    return c < 0 ? source.value(field) : source.valueAt(c);
}

QString FieldLookup::displayText(const RowSource& source, const QString& field)
{
    const int c = column(source, field);
    return c < 0 ? source.displayText(field) : source.displayTextAt(c);
}

QString FieldLookup::formatted(const RowSource& source, const QString& field, const QString& format)
{
    const int c = column(source, field);
    return c < 0 ? formatValue(source.value(field), format) : source.formattedAt(c, format);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    // A plain date converts to the start of its day, so it equals a date-time at 00:00 but not one
    // at 06:00.
    if (isDate(a) && isDate(b))
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

RowSource& Pipeline::source() const
{
    if (!m_source)
        throw std::logic_error("pipeline " + m_name.toStdString() + " has no data source");
    return *m_source;
}

MemoryRows::MemoryRows(QStringList columns, std::vector<std::vector<QVariant>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
    for (QString& c : m_columns)
        c = c.toUpper();
    refilter();
}

// Collects row indexes in stored order: rows A, B, A under the filter A give 0, 2.
void MemoryRows::refilter()
{
    m_visible.clear();
    const int col = m_filterField.isEmpty() ? -1 : column(m_filterField);
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (col < 0 || sameValue(m_rows[i][col], m_filterValue))
            m_visible.push_back(i);
    m_pos = 0;
}

void MemoryRows::append(std::vector<QVariant> row)
{
    m_rows.push_back(std::move(row));
    const int col = m_filterField.isEmpty() ? -1 : column(m_filterField);
    const std::vector<QVariant>& added = m_rows.back();
    // A row too short to reach the filter column counts as null there, so it passes only a null
    // filter.
    if (col < 0 || sameValue(col < int(added.size()) ? added[size_t(col)] : QVariant(), m_filterValue))
        m_visible.push_back(int(m_rows.size()) - 1);
    m_pos = 0;
}

void MemoryRows::setFilter(const QString& field, const QVariant& value)
{
    m_filterField = field;
    m_filterValue = value;
    refilter();
}

int MemoryRows::column(const QString& field) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    throw std::invalid_argument("unknown field " + field.toStdString());
}

void MemoryRows::first() { m_pos = 0; }
void MemoryRows::last() { m_pos = m_visible.empty() ? 0 : int(m_visible.size()) - 1; }
void MemoryRows::next()
{
    // Stops one past the last row, so a single prior() returns to that row however often next()
    // was called.
    if (m_pos < int(m_visible.size()))
        ++m_pos;
}
void MemoryRows::prior()
{
    if (m_pos >= 0)
        --m_pos;
}
// Without visible rows both ends are reported at once, wherever m_pos stands.
bool MemoryRows::eof() const { return m_visible.empty() || m_pos >= int(m_visible.size()); }
bool MemoryRows::bof() const { return m_visible.empty() || m_pos < 0; }
int MemoryRows::recNo() const
{
    return (m_pos >= 0 && m_pos < int(m_visible.size())) ? m_pos + 1 : 0;
}
void MemoryRows::setRecNo(int recNo)
{
    if (recNo < 1 || recNo > int(m_visible.size()))
        throw std::out_of_range("record number out of range");
    m_pos = recNo - 1;
}

QVariant MemoryRows::value(const QString& field) const
{
    const int col = column(field);
    if (m_pos < 0 || m_pos >= int(m_visible.size()))
        throw std::logic_error("no current row reading " + field.toStdString());
    // With m_visible holding 0, 2, position 1 reads m_rows[2]; a field beyond a short row's end
    // reads as null.
    const auto& row = m_rows[m_visible[m_pos]];
    return col < int(row.size()) ? row[col] : QVariant();
}

}  // namespace report
