/*
 * Scans the query once into a table of record-number ranges by date, then serves one range at a
 * time through zero-based positions. The ranges hold record numbers, not rows, so index() has to
 * run again after the query is reopened. select() picks a range, and navigation turns positions in
 * it into query records.
 */
#include "statement/layouts/rows_by_date.h"

#include "db/query.h"

namespace quira {

RowsByDate::RowsByDate(db::Query& query, QString dateField)
    : m_query(query), m_rows(query), m_field(std::move(dateField))
{
}

void RowsByDate::index()
{
    m_dates.clear();
    m_first = 0;
    m_count = 0;
    m_pos = -1;
    if (!m_query.active() || m_query.isEmpty())
        return;
    const db::Field& field = m_query.fieldByName(m_field);
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        const int row = m_query.recNo();
        auto it = m_dates.find(field.asDateTime());
        // A date's first row sets both ends and later rows move only the second, so rows 4, 5, 6
        // give {4, 6}, which select() counts as 3.
        if (it == m_dates.end())
            m_dates.insert(field.asDateTime(), {row, row});
        else
            it->second = row;
    }
    m_query.first();
}

void RowsByDate::select(const QDateTime& date)
{
    const auto it = m_dates.constFind(date);
    if (it == m_dates.constEnd()) {
        m_first = 0;
        m_count = 0;
    } else {
        m_first = it->first;
        m_count = it->second - it->first + 1;
    }
    first();
}

bool RowsByDate::lastRowOfDate()
{
    if (m_count == 0)
        return false;
    last();
    return true;
}

void RowsByDate::moveTo(int pos)
{
    m_pos = pos;
    // Positions -1 and m_count are kept without moving the query, which stays on its current
    // record.
    if (pos >= 0 && pos < m_count)
        m_query.setRecNo(m_first + pos);
}

// With no rows the position becomes 0, equal to m_count, so eof() holds at once.
void RowsByDate::first() { moveTo(m_count > 0 ? 0 : m_count); }

void RowsByDate::last() { moveTo(m_count > 0 ? m_count - 1 : m_count); }

void RowsByDate::next()
{
    if (m_pos < m_count)
        moveTo(m_pos + 1);
}

void RowsByDate::prior()
{
    if (m_pos > 0)
        moveTo(m_pos - 1);
    else
        m_pos = -1;
}

bool RowsByDate::eof() const { return m_pos >= m_count; }

bool RowsByDate::bof() const { return m_pos < 0 || m_count == 0; }

int RowsByDate::recNo() const { return m_pos >= 0 && m_pos < m_count ? m_pos + 1 : 0; }

void RowsByDate::setRecNo(int recNo)
{
    if (recNo >= 1 && recNo <= m_count)
        moveTo(recNo - 1);
}

QVariant RowsByDate::value(const QString& field) const
{
    // Off the range the query still stands on some record, whose value must not show.
    return recNo() > 0 ? m_rows.value(field) : QVariant();
}

QString RowsByDate::displayText(const QString& field) const
{
    return recNo() > 0 ? m_rows.displayText(field) : QString();
}

}  // namespace quira
