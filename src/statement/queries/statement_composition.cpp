/*
 * Opens Q_Composicao for a statement's parameters narrowed by a set of keys. One table of key
 * names and kinds governs both ends: which names set() accepts, and how each value is bound to its
 * k_ parameter. openComposition takes the whole path: it loads the SQL, shortens the period where
 * a day key allows it, binds the shared parameters and then the keys, and opens the query.
 */
#include "statement/queries/statement_composition.h"

#include <QDateTime>

#include "db/errors.h"
#include "db/query.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_sql.h"

namespace quira {
namespace {

enum class Kind { Day, Number, Text, Flag };

struct KeyRow {
    const char* name;
    Kind kind;
};

// A key added here also needs a k_ parameter of the same name in the query, unless it is a Flag,
// because the binder asks for each one by name.
const KeyRow kKeys[] = {
    {"data", Kind::Day},          {"empresa", Kind::Text},   {"representante", Kind::Number},
    {"cliente", Kind::Text},      {"codigo_cliente", Kind::Number},
    {"nota", Kind::Number},       {"serie", Kind::Text},     {"produto", Kind::Number},
    {"descricao_produto", Kind::Text}, {"unidade", Kind::Text}, {"indice", Kind::Number},
    {"tabela", Kind::Number},     {"linha", Kind::Number},   {"tipo", Kind::Text},
    {"motivo", Kind::Text},       {"lado", Kind::Text},      {"com_cliente", Kind::Flag},
    {"com_linha", Kind::Flag},    {"periodo", Kind::Flag},   {"grupo", Kind::Text},
};

const KeyRow* findKey(const QString& name)
{
    for (const KeyRow& k : kKeys)
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

}  // namespace

CompositionKeys& CompositionKeys::set(const QString& name, const QVariant& value)
{
    const KeyRow* k = findKey(name);
    if (!k)
        throw db::UsageError(QStringLiteral("Unknown composition key %1").arg(name));
    // A flag counts by being present, so its value is dropped: setting "periodo" to false still
    // adds the key.
    m_values.insert(name, k->kind == Kind::Flag ? QVariant() : value);
    return *this;
}

const QStringList& compositionKeyNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const KeyRow& k : kKeys)
            n << QLatin1String(k.name);
        return n;
    }();
    return names;
}

void bindCompositionKeys(db::Query& query, const CompositionKeys& keys)
{
    // The names travel as one bound text; the server splits it.
    query.paramByName(QStringLiteral("k_chaves")).asString(keys.names().join(QLatin1Char(',')));
    for (const KeyRow& k : kKeys) {
        if (k.kind == Kind::Flag)
            continue;
        db::Param& p = query.paramByName(QStringLiteral("k_") + QLatin1String(k.name));
        const QVariant v = keys.value(QLatin1String(k.name));
        // A key that was not set and a key set to null both bind null here; the names sent in
        // k_chaves are what can tell them apart.
        if (!keys.has(QLatin1String(k.name)) || v.isNull()) {
            p.clear();
            continue;
        }
        switch (k.kind) {
        case Kind::Day:
            p.asDateTime(v.toDateTime());
            break;
        case Kind::Number: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                throw db::UsageError(QStringLiteral("Composition key %1 needs a number, got \"%2\"")
                                         .arg(QLatin1String(k.name), v.toString()));
            p.asFloat(d);
            break;
        }
        case Kind::Text:
        // Flags were skipped at the top of the loop and don't get here; the label only completes
        // the switch.
        case Kind::Flag:
            p.asString(v.toString());
            break;
        }
    }
}

db::Query& openComposition(db::Query& query, const StatementParameters& parameters,
                           const CompositionKeys& keys)
{
    // The caller may pass a query still open from an earlier line, and its SQL is about to be
    // replaced.
    query.close();
    query.setSql(statementSql(QStringLiteral("Q_Composicao")));
    // A line of one billing day reads that day only: the same rows (a row's figures do not
    // depend on the period), without costing the rest of the period first.
    StatementParameters narrowed = parameters;
    const QVariant day = keys.value(QStringLiteral("data"));
    if (keys.has(QStringLiteral("data")) && !day.isNull()) {
        const QDate d = day.toDateTime().date();
        // Both ends count as inside. For a period of 1 to 31 March, a key of 10 March sets both
        // dates to 10 March at 00:00. A key of 5 April leaves the period alone, so the key can
        // shorten the period but not move it; the day itself is still bound as k_data.
        if (d.isValid() && d >= parameters.p_data_inicial.date() && d <= parameters.p_data_final.date())
            narrowed.p_data_inicial = narrowed.p_data_final = QDateTime(d, QTime(0, 0));
    }
    // Both binders look parameters up by name, so the SQL has to be set by now. The shared set
    // takes the narrowed copy; the caller's parameters stay unchanged.
    bindStatementParameters(query, narrowed);
    bindCompositionKeys(query, keys);
    query.open();
    return query;
}

const QStringList& compositionFigureColumns()
{
    // Built at the first call and shared by reference afterwards; a caller that wants another
    // order or a subset has to copy it.
    static const QStringList columns{
        QStringLiteral("QUANTIDADE"),   QStringLiteral("PESO"),       QStringLiteral("VENDA_BRUTA"),
        QStringLiteral("FRETE"),        QStringLiteral("COMISSAO"),   QStringLiteral("ICMS"),
        QStringLiteral("PIS_COFINS"),   QStringLiteral("STIPI"),      QStringLiteral("DESCONTO"),
        QStringLiteral("DESPESAS_ACESSORIAS"), QStringLiteral("VENDA_LIQUIDA"),
        QStringLiteral("CUSTO_TOTAL"),  QStringLiteral("MARGEM")};
    return columns;
}

}  // namespace quira
