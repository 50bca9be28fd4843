#pragma once
// Pipelines: where data-bound elements read their rows.
//
// RowSource is the small cursor interface the engine needs; db::Query fits it through
// QueryPipeline (query_pipeline.h), tests and benchmarks use MemoryRows. Cursor rules follow
// the database layer: after first() the first row is current; next() from the last row goes
// past the end (eof(), no current row); prior() from there returns to the last row. A
// source's own filter decides which rows are visible; the engine only walks them.
//
// A Pipeline is a named handle on a source that the layout's elements point at. Handlers may
// move the source themselves (first/last) between bands; the engine reads whatever row is
// current when a band prints.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void first() = 0;
    virtual void last() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual int recordCount() const = 0;
    // 1-based position among the visible rows; 0 when there is no current row.
    virtual int recNo() const = 0;
    virtual void setRecNo(int recNo) = 0;
    // The current row's value of `field` (case ignored); QVariant() for null.
    virtual QVariant value(const QString& field) const = 0;
    // The current row's value as the source shows it when no format is given.
    virtual QString displayText(const QString& field) const;

    // Reading through a column found once (FieldLookup does it for elements): column() gives
    // the column of `field`, or -1 when the source has no such field or reads by name only;
    // that column stays valid while columnsVersion() returns the same number.
    virtual int column(const QString& field) const;
    virtual quint64 columnsVersion() const { return 0; }
    // The current row's value, shown text and text in `format` (formatValue) at `column`.
    virtual QVariant valueAt(int column) const;
    virtual QString displayTextAt(int column) const;
    virtual QString formattedAt(int column, const QString& format) const;
};

// An element's field name found in its source once, and again only when the name, the source
// or the source's columns change (a query opened again), so reading a value costs no search by
// name. A source that cannot resolve names is read by name.
class FieldLookup {
public:
    QVariant value(const RowSource& source, const QString& field);
    QString displayText(const RowSource& source, const QString& field);
    QString formatted(const RowSource& source, const QString& field, const QString& format);

private:
    int column(const RowSource& source, const QString& field);

    QString m_field;
    const RowSource* m_source = nullptr;
    quint64 m_version = 0;
    int m_column = -1;
};

// Rows held in memory: named columns, a filter `field = value`, cursor rules as above.
class MemoryRows : public RowSource {
public:
    MemoryRows(QStringList columns, std::vector<std::vector<QVariant>> rows = {});

    // Adds a row at the end (visible when it passes the filter) and moves to the first row.
    void append(std::vector<QVariant> row);
    const QStringList& columns() const { return m_columns; }
    // Only rows whose `field` equals `value` (numbers by value, others by text) are visible;
    // an empty field name shows every row. Moves to the first visible row.
    void setFilter(const QString& field, const QVariant& value);

    void first() override;
    void last() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    int recordCount() const override { return int(m_visible.size()); }
    int recNo() const override;
    void setRecNo(int recNo) override;
    QVariant value(const QString& field) const override;

private:
    void refilter();
    int column(const QString& field) const;

    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<int> m_visible;
    QString m_filterField;
    QVariant m_filterValue;
    int m_pos = 0;  // index among the visible rows; -1 before the start, size() past the end
};

class Pipeline {
public:
    Pipeline(QString name, RowSource* source) : m_name(std::move(name)), m_source(source) {}

    const QString& name() const { return m_name; }
    RowSource& source() const;
    void setSource(RowSource* source) { m_source = source; }

    QVariant value(const QString& field) const { return source().value(field); }

private:
    QString m_name;
    RowSource* m_source;
};

// Equality as group breaks and restrictions see it: nulls equal each other, numbers compare
// by value, dates by date-time, everything else by text.
bool sameValue(const QVariant& a, const QVariant& b);

}  // namespace report
