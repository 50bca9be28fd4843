/*
 * Feeds a grid view from a query by moving the query's current row to the cell asked for, so
 * reading a cell also moves a position shared with other users of that query. reload() takes the
 * row count and field names once, and the cell methods check positions against those counts before
 * touching the query. Ticks go through setData() to setChecked(), which edits the field and tells
 * the view, and come back through isChecked().
 */
#include "search/query_table_model.h"

#include "db/query.h"

namespace quira {

QueryTableModel::QueryTableModel(db::Query& query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query)
{
}

void QueryTableModel::reload()
{
    beginResetModel();
    // The names are replaced while the query is open and kept when it is closed, so closing a
    // query of 3 fields leaves m_rows at 0 and m_columns at 3.
    if (m_query.active()) {
        m_fieldNames.clear();
        for (int i = 0; i < m_query.fieldCount(); ++i)
            m_fieldNames << m_query.field(i).serverName();
    }
    m_rows = m_query.active() ? m_query.recordCount() : 0;
    m_columns = int(m_fieldNames.size());
    endResetModel();
}

void QueryTableModel::setCheckColumn(int column)
{
    beginResetModel();
    m_checkColumn = column;
    endResetModel();
}

void QueryTableModel::setHeaderOverride(int column, const QString& title)
{
    m_headers.insert(column, title);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Rows count from 0 and record numbers from 1, so row 4 is record 5. The test avoids a move when
// the query already stands there, as when several cells of one row are read in turn.
void QueryTableModel::moveTo(int row) const
{
    if (m_query.recNo() != row + 1)
        m_query.setRecNo(row + 1);
}

QString QueryTableModel::text(int row, int column) const
{
    if (!m_query.active() || row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    moveTo(row);
    return m_query.field(column).asString();
}

bool QueryTableModel::isChecked(int row) const
{
    if (m_checkColumn < 0 || !m_query.active() || row < 0 || row >= m_rows)
        return false;
    moveTo(row);
    const db::Field& sel = m_query.field(m_checkColumn);
    return !sel.isNull() && sel.asFloat() == 1;
}

void QueryTableModel::setChecked(int row, bool checked)
{
    if (m_checkColumn < 0 || !m_query.active() || row < 0 || row >= m_rows)
        return;
    moveTo(row);
    m_query.field(m_checkColumn).setValue(checked ? 1 : 0);
    const QModelIndex cell = index(row, m_checkColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query.active() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    const bool check = index.column() == m_checkColumn;
    switch (role) {
    case Qt::DisplayRole:
        if (check)
            return {};
        moveTo(index.row());
        return m_query.field(index.column()).displayText();
    case Qt::CheckStateRole:
        if (!check)
            return {};
        return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case SortRole:
        moveTo(index.row());
        return m_query.field(index.column()).value();
    default:
        return {};
    }
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An invalid index has column -1, which equals m_checkColumn when there is no check column, so
    // validity needs its own test.
    if (!index.isValid() || index.column() != m_checkColumn || role != Qt::CheckStateRole)
        return false;
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // contains() tells an override with an empty text from no override; testing the text instead
    // would bring the field name back.
    if (m_headers.contains(section))
        return m_headers.value(section);
    return m_fieldNames.value(section);
}

}  // namespace quira
