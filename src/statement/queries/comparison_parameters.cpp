/*
 * Carries the compare period into a query and reads it from text, both by indexing one name list,
 * so the list's order has to match the member that each index stands for.
 */
#include "statement/queries/comparison_parameters.h"

#include "db/query.h"
#include "statement/queries/statement_parameters.h"

namespace quira {

const QStringList& comparisonParameterNames()
{
    static const QStringList names = {QStringLiteral("p_data_inicial_comparacao"),
                                      QStringLiteral("p_data_final_comparacao"),
                                      QStringLiteral("data_cotacao_comparacao")};
    return names;
}

void bindComparisonParameters(db::Query& query, const ComparisonParameters& parameters)
{
    const QStringList& names = comparisonParameterNames();
    // Same order as names[0] and names[1], since the loop takes value and name by one index. The
    // start is bound before the end is checked, so an invalid end date throws with the start
    // already set on the query.
    const QDateTime* required[] = {&parameters.p_data_inicial_comparacao, &parameters.p_data_final_comparacao};
    for (int i = 0; i < 2; ++i) {
        if (!required[i]->isValid())
            throw db::UsageError(QStringLiteral("Comparison parameter %1 is required").arg(names[i]));
        query.paramByName(names[i]).asDateTime(*required[i]);
    }
    db::Param& quotation = query.paramByName(names[2]);
    if (parameters.data_cotacao_comparacao)
        quotation.asDateTime(*parameters.data_cotacao_comparacao);
    else
        quotation.clear();
}

bool setComparisonParameter(ComparisonParameters& parameters, const QString& name, const QString& text)
{
    const QStringList& names = comparisonParameterNames();
    // Blanks around the name are ignored as well as its case: " P_Data_Final_Comparacao " matches
    // index 1. The parser then gets the list's spelling, not the caller's.
    const auto is = [&](int i) { return name.trimmed().compare(names[i], Qt::CaseInsensitive) == 0; };
    if (is(0))
        parameters.p_data_inicial_comparacao = parseStatementDateTime(names[0], text);
    else if (is(1))
        parameters.p_data_final_comparacao = parseStatementDateTime(names[1], text);
    else if (is(2))
        parameters.data_cotacao_comparacao =
            text.trimmed().isEmpty() ? std::nullopt : std::optional(parseStatementDateTime(names[2], text));
    else
        return false;
    return true;
}

}  // namespace quira
