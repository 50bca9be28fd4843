/*
 * Forwards the report's cursor calls and reads to a database query, keeping no position of its
 * own. While the query is closed, moves do nothing and the counts are 0. Elements reach values by
 * column number when the query is open and knows the field, otherwise by name.
 */
#include "report/query_pipeline.h"

#include "db/query.h"
#include "report/format.h"

namespace report {

void QueryPipeline::first()
{
    if (m_query.active())
        m_query.first();
}

void QueryPipeline::last()
{
    if (m_query.active())
        m_query.last();
}

void QueryPipeline::next()
{
    if (m_query.active())
        m_query.next();
}

void QueryPipeline::prior()
{
    if (m_query.active())
        m_query.prior();
}

bool QueryPipeline::eof() const
{
    // A closed query is at both ends, so a loop running until eof() ends at once.
    return !m_query.active() || m_query.eof();
}

bool QueryPipeline::bof() const
{
    return !m_query.active() || m_query.bof();
}

int QueryPipeline::recordCount() const
{
    return m_query.active() ? m_query.recordCount() : 0;
}

int QueryPipeline::recNo() const
{
    return m_query.active() ? m_query.recNo() : 0;
}

void QueryPipeline::setRecNo(int recNo)
{
    m_query.setRecNo(recNo);
}

QVariant QueryPipeline::value(const QString& field) const
{
    return m_query.fieldByName(field).value();
}

QString QueryPipeline::displayText(const QString& field) const
{
    return m_query.fieldByName(field).displayText();
}

int QueryPipeline::column(const QString& field) const
{
    // With -1 for a closed query or an unknown field, FieldLookup reads by name instead.
    const db::Field* f = m_query.active() ? m_query.findField(field) : nullptr;
    return f ? f->index() : -1;
}

// FieldLookup searches again when this number changes, so column numbers from an earlier result
// are not reused.
quint64 QueryPipeline::columnsVersion() const { return m_query.resultSerial(); }

QVariant QueryPipeline::valueAt(int column) const { return m_query.field(column).value(); }

QString QueryPipeline::displayTextAt(int column) const { return m_query.field(column).displayText(); }

QString QueryPipeline::formattedAt(int column, const QString& format) const
{
    const db::Field& f = m_query.field(column);
    if (f.type() == db::FieldType::Float || f.type() == db::FieldType::Integer) {
        // Numbers straight from their text, when that gives what the double would.
        if (f.isNull())
            return QString();
        // An empty result means the text route can't serve this number and format, so the value is
        // formatted below.
        if (std::optional<QString> text = formatDecimalTextExactly(f.text(), format))
            return *std::move(text);
    }
    return formatValue(f.value(), format);
}

}  // namespace report
