#pragma once
// QueryPipeline: a db::Query as a report row source.
//
// The pipeline and the query share one cursor: handlers that move or filter the query move
// the pipeline too. A closed query reads as a source without rows. Numbers arrive as double
// (the shortest decimal of a numeric column's value), so display formats round exactly as
// the server's text reads.
#include "report/pipeline.h"

namespace db {
class Query;
}

namespace report {

class QueryPipeline : public RowSource {
public:
    explicit QueryPipeline(db::Query& query) : m_query(query) {}
    db::Query& query() const { return m_query; }

    void first() override;
    void last() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    int recordCount() const override;
    int recNo() const override;
    void setRecNo(int recNo) override;
    QVariant value(const QString& field) const override;
    QString displayText(const QString& field) const override;
    int column(const QString& field) const override;
    quint64 columnsVersion() const override;
    QVariant valueAt(int column) const override;
    QString displayTextAt(int column) const override;
    QString formattedAt(int column, const QString& format) const override;

private:
    db::Query& m_query;
};

}  // namespace report
