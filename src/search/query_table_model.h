#pragma once
// A read-only table model over the rows of an open db::Query.
//
// The model reads the query's cells on demand (moving the query's current row), so a list of
// thousands of rows costs nothing until it is drawn. Columns are the query's fields in order,
// titled with the server's column names. One column may be a check-box column (the SEL
// column of the multiple-selection dialog): it shows a check box ticked when the field's
// text is "1", and ticking edits the field in memory only (the query never sends it).
//
// Call reload() after the query opens or closes. A closed query shows no rows but keeps the
// column titles of its last opening, so a title can still be clicked after a failed search.
#include <QAbstractTableModel>

namespace db {
class Query;
}

namespace quira {

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Role that gives a cell's typed value (numbers as numbers), for sorting.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit QueryTableModel(db::Query& query, QObject* parent = nullptr);

    void reload();

    // The field shown as a check box; -1 for none.
    void setCheckColumn(int column);
    int checkColumn() const { return m_checkColumn; }
    // Column titles replacing the field name (an empty text is a valid title).
    void setHeaderOverride(int column, const QString& title);
    void clearHeaderOverrides() { m_headers.clear(); }

    // Sets the check column of `row` to 1 or 0 in memory.
    void setChecked(int row, bool checked);
    bool isChecked(int row) const;

    // The server's name of a column's field at the last opening ("" past the columns).
    QString fieldName(int column) const { return m_fieldNames.value(column); }

    // Text of a field at a row ("" when the query is closed).
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void moveTo(int row) const;

    db::Query& m_query;
    int m_rows = 0;
    int m_columns = 0;
    int m_checkColumn = -1;
    QHash<int, QString> m_headers;
    QStringList m_fieldNames;
};

}  // namespace quira
