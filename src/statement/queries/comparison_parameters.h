#pragma once
// The compare period the comparison queries (Q_ComparacaoSintetico,
// Q_ComparacaoSinteticoCliente, Q_ComparacaoResumo) take beside the shared parameter set:
//
//   quira::ComparisonParameters c;
//   c.p_data_inicial_comparacao = QDateTime(QDate(2025, 3, 1), QTime());
//   c.p_data_final_comparacao = QDateTime(QDate(2025, 3, 31), QTime());
//   db::Query q;
//   q.setSql(quira::statementSql("Q_ComparacaoSintetico"));
//   quira::bindStatementParameters(q, p);     // the current period and every filter
//   quira::bindComparisonParameters(q, c);
//   q.open();
//
// Both periods are whole days; the caller keeps them apart (the compare period's rules
// refuse a day in common: a row of such a day counts in the current period only).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Query;
}

namespace quira {

struct ComparisonParameters {
    QDateTime p_data_inicial_comparacao;                // required
    QDateTime p_data_final_comparacao;                  // required
    std::optional<QDateTime> data_cotacao_comparacao;   // conversion at the quotation of this
                                                        // date; null: the current period's
};

// The names, lower-case, in the order above; the first two are required.
const QStringList& comparisonParameterNames();

// Binds the three by name. Throws db::UsageError when a required date is not valid or the
// query's statement lacks one of the names.
void bindComparisonParameters(db::Query& query, const ComparisonParameters& parameters);

// Sets one member from text by name (case ignored), dates as setStatementParameter reads
// them, an empty text making data_cotacao_comparacao null. Returns false for a name outside
// the three; throws db::UsageError naming the parameter for a text that is no date.
bool setComparisonParameter(ComparisonParameters& parameters, const QString& name, const QString& text);

}  // namespace quira
