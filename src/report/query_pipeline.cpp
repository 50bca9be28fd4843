#include "report/query_pipeline.h"

#include "db/query.h"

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

}  // namespace report
