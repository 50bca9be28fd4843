#pragma once
// A query's rows of one billing date, as a report row source.
//
// The rows come ordered by billing date first (Q_Devolucoes does), so each date's rows are
// one run; index() finds every run once after the query opened, and select() then shows one
// date's rows without looking at the others. The source shares the query's cursor: moving it
// moves the query, so handlers that read the query see the row the band prints.
//
//   quira::RowsByDate returns(queries.Q_Devolucoes, QStringLiteral("DATA_FATURAMENTO"));
//   returns.index();                       // after the query opened
//   returns.select(salesDate);             // a date without rows shows none
#include <QDateTime>
#include <QHash>
#include <QString>
#include <utility>

#include "report/query_pipeline.h"

namespace db {
class Query;
}

namespace quira {

class RowsByDate : public report::RowSource {
public:
    RowsByDate(db::Query& query, QString dateField);

    // Finds each date's first and last row; a closed query has none.
    void index();
    // Shows the rows of `date` and moves to the first (none: an empty source).
    void select(const QDateTime& date);
    // Moves the query to the selected date's last row; false when the date has no rows.
    bool lastRowOfDate();

    void first() override;
    void last() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    int recordCount() const override { return m_count; }
    int recNo() const override;
    void setRecNo(int recNo) override;
    QVariant value(const QString& field) const override;
    QString displayText(const QString& field) const override;

private:
    void moveTo(int pos);

    db::Query& m_query;
    report::QueryPipeline m_rows;
    QString m_field;
    QHash<QDateTime, std::pair<int, int>> m_dates;  // first and last record number
    int m_first = 0;  // record number of the selected date's first row
    int m_count = 0;
    int m_pos = -1;   // among the selected rows; -1 before the first, m_count past the last
};

}  // namespace quira
