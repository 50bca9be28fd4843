#include "statement/queries/split_queries.h"

#include <optional>
#include <vector>

#include "db/cancel.h"
#include "db/errors.h"
#include "db/query.h"
#include "statement/queries/statement_parameters.h"

namespace quira {
namespace {

thread_local SplitQueries* current = nullptr;

// How a statement query declares the key parameter (include/parametros.sql casts each
// parameter once), and the same declaration reading the part's value. The bound parameter
// stays in the statement, unread, so that the one binding routine binds it as always.
struct KeyParameter {
    const char* declared;
    const char* fromPart;
    void (*set)(StatementParameters& p, const QString& value);
};

double number(const QString& value)
{
    return value.toDouble();
}

KeyParameter keyParameter(SplitParameter parameter)
{
    switch (parameter) {
    case SplitParameter::Agent:
        return {"CAST(:p_codigo_representante AS numeric)",
                "CAST(coalesce(CAST(divisao.valor AS numeric), :p_codigo_representante) AS numeric)",
                [](StatementParameters& p, const QString& v) { p.p_codigo_representante = number(v); }};
    case SplitParameter::Customer:
        return {"CAST(:codigo_cliente AS numeric)",
                "CAST(coalesce(CAST(divisao.valor AS numeric), :codigo_cliente) AS numeric)",
                [](StatementParameters& p, const QString& v) { p.codigo_cliente = number(v); }};
    case SplitParameter::HeadOffice:
        return {"CAST(:cliente_matriz AS varchar)", "CAST(coalesce(divisao.valor, :cliente_matriz) AS varchar)",
                [](StatementParameters& p, const QString& v) { p.cliente_matriz = v; }};
    case SplitParameter::Company:
        return {"CAST(:empresas AS numeric[])",
                "CAST(coalesce(ARRAY[CAST(divisao.valor AS numeric)], :empresas) AS numeric[])",
                [](StatementParameters& p, const QString& v) { p.empresas = {number(v)}; }};
    case SplitParameter::ProductLine:
        break;
    }
    return {"CAST(:linhas_produto AS numeric[])",
            "CAST(coalesce(ARRAY[CAST(divisao.valor AS numeric)], :linhas_produto) AS numeric[])",
            [](StatementParameters& p, const QString& v) { p.linhas_produto = {number(v)}; }};
}

// The statement run once per part: the part's number first, then the statement's columns.
// Empty when the statement does not declare the key as expected (it then is not shared).
QString sharedStatement(const QString& sql, const KeyParameter& key)
{
    const QString declared = QString::fromLatin1(key.declared);
    if (sql.count(declared) != 1)
        return {};
    QString inner = sql;
    inner.replace(declared, QString::fromLatin1(key.fromPart));
    inner = inner.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.chopped(1).trimmed();
    // The statement sits on lines of its own: a comment on its last line ends there.
    return QStringLiteral("SELECT divisao.parte AS quira_parte, consulta.*\n"
                          "FROM unnest(CAST(:quira_partes AS text[])) WITH ORDINALITY AS divisao(valor, parte)\n"
                          "CROSS JOIN LATERAL (\n%1\n) consulta\n")
        .arg(inner);
}

}  // namespace

struct SplitQueries::Impl {
    struct Shared {
        QString sql;
        StatementParameters parameters;  // with part 0's value
        bool refused = false;            // the server refused the shared run
        std::vector<std::optional<db::Query::Part>> parts;
    };

    KeyParameter key;
    QStringList values;
    int part = 0;
    std::vector<Shared> shared;
    int runs = 0;
    int served = 0;

    StatementParameters forPart(StatementParameters p, int index) const
    {
        key.set(p, values[index]);
        return p;
    }

    Shared& sharedRun(const db::Query& query, const QString& sql, const StatementParameters& parameters)
    {
        const StatementParameters first = forPart(parameters, 0);
        for (Shared& s : shared)
            if (s.sql == sql && s.parameters == first)
                return s;
        Shared s{sql, first, false, {}};
        db::Query run(query.databaseName());
        run.setSql(sharedStatement(sql, key));
        run.setMinimumWorkMem(query.minimumWorkMem());
        bindStatementParameters(run, parameters);
        run.paramByName(QStringLiteral("quira_partes")).asStringArray(values);
        try {
            std::vector<db::Query::Part> rows = run.fetchParts(int(values.size()));
            ++runs;
            for (db::Query::Part& p : rows)
                s.parts.emplace_back(std::move(p));
        } catch (const db::DatabaseError& e) {
            // A cancelled run stays cancelled; another refusal belongs to the part whose rows
            // cause it, which finds it when it opens its own query.
            if (db::isCancellation(e))
                throw;
            s.refused = true;
        }
        shared.push_back(std::move(s));
        return shared.back();
    }
};

SplitQueries::SplitQueries(SplitParameter parameter, QStringList values) : m(std::make_unique<Impl>())
{
    m->key = keyParameter(parameter);
    m->values = std::move(values);
}

SplitQueries::~SplitQueries() = default;

void SplitQueries::setPart(int part)
{
    m->part = part;
}

bool SplitQueries::open(db::Query& query, const StatementParameters& parameters)
{
    if (m->part < 0 || m->part >= m->values.size() || !(m->forPart(parameters, m->part) == parameters))
        return false;
    const QString sql = query.sqlText();
    if (sharedStatement(sql, m->key).isEmpty())
        return false;
    Impl::Shared& s = m->sharedRun(query, sql, parameters);
    if (s.refused || !s.parts[size_t(m->part)])
        return false;
    db::Query::Part rows = std::move(*s.parts[size_t(m->part)]);
    s.parts[size_t(m->part)].reset();
    query.close();
    bindStatementParameters(query, parameters);
    query.openOn(std::move(rows));
    ++m->served;
    return true;
}

int SplitQueries::sharedRuns() const
{
    return m->runs;
}

int SplitQueries::servedOpenings() const
{
    return m->served;
}

SplitQueries* SplitQueries::installed()
{
    return current;
}

SplitQueries::Scope::Scope(SplitQueries& queries) : m_previous(current)
{
    current = &queries;
}

SplitQueries::Scope::~Scope()
{
    current = m_previous;
}

}  // namespace quira
