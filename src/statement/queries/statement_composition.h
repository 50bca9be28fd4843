#pragma once
// The billing rows behind one statement line (Q_Composicao): the statement's own parameter
// set plus the line's keys, every key bound, never written into the SQL text.
//
//   quira::CompositionKeys keys;
//   keys.set(QStringLiteral("data"), QDateTime(QDate(2026, 1, 5), QTime()));
//   keys.set(QStringLiteral("representante"), 12.0);
//   keys.set(QStringLiteral("lado"), QStringLiteral("V"));
//   db::Query q;
//   quira::openComposition(q, runState.parameters, keys);
//   // rows with ORDEM 0, then the sum row (ORDEM 1)
//
// A key set to a null QVariant matches rows whose key is empty (a line without agent).
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Query;
}

namespace quira {

struct StatementParameters;

class CompositionKeys {
public:
    // `name` is one of compositionKeyNames(); UsageError otherwise. A flag (com_cliente,
    // com_linha, periodo) takes no value.
    CompositionKeys& set(const QString& name, const QVariant& value = {});
    bool has(const QString& name) const { return m_values.contains(name); }
    QVariant value(const QString& name) const { return m_values.value(name); }
    QStringList names() const { return m_values.keys(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    bool operator==(const CompositionKeys& other) const { return m_values == other.m_values; }

private:
    QMap<QString, QVariant> m_values;
};

// Every key Q_Composicao knows, lower-case: data, empresa, representante, cliente,
// codigo_cliente, nota, serie, produto, descricao_produto, unidade, indice, tabela, linha,
// tipo, motivo, lado, com_cliente, com_linha, periodo, grupo (how a total rounds: not a filter).
const QStringList& compositionKeyNames();

// Binds the keys (every key parameter; those not in `keys` null and not compared).
void bindCompositionKeys(db::Query& query, const CompositionKeys& keys);

// Sets Q_Composicao on `query`, binds the parameter set and the keys, opens it.
db::Query& openComposition(db::Query& query, const StatementParameters& parameters,
                           const CompositionKeys& keys);

// The figure columns of Q_Composicao, in order (QUANTIDADE ... MARGEM).
const QStringList& compositionFigureColumns();

}  // namespace quira
