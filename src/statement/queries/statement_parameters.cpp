/*
 * Keeps the shared parameter set in one table that pairs a bound name with a struct member, so
 * that binding, reading from text and the name lists walk the same rows. Text comes in through
 * setStatementParameter, which picks a parser by the member's type; the filled struct then goes to
 * openStatementQuery, which lets an installed split serve the rows or else closes, binds and opens
 * the query itself. bindSalesTotals stands apart: it carries figures from one query's current row
 * into another query's parameters.
 */
#include "statement/queries/statement_parameters.h"

#include <QLocale>
#include <variant>

#include "db/query.h"
#include "statement/queries/split_queries.h"

namespace quira {
namespace {

using P = StatementParameters;
using Member = std::variant<double P::*, QString P::*, QDateTime P::*, std::optional<QDateTime> P::*,
                            std::optional<double> P::*, QList<double> P::*>;

// The member pointer's type selects the conversion both when binding and when reading text, so a
// new parameter of one of the six types above needs a struct member and a row, but no change in
// the visitors. `required` feeds requiredStatementParameters(); binding does not look at it.
struct Row {
    const char* name;
    Member member;
    bool required;
};

// One row per parameter of the set, in the order of the struct.
const Row kRows[] = {
    {"p_codigo_representante", &P::p_codigo_representante, false},
    {"codigo_cliente", &P::codigo_cliente, false},
    {"sequencial_pedido", &P::sequencial_pedido, false},
    {"codigo_produto", &P::codigo_produto, false},
    {"codigo_almoxarifado", &P::codigo_almoxarifado, true},
    {"p_data_inicial", &P::p_data_inicial, true},
    {"p_data_final", &P::p_data_final, true},
    {"cliente_matriz", &P::cliente_matriz, false},
    {"empresa", &P::empresa, false},
    {"sequencial_linha", &P::sequencial_linha, false},
    {"tabelapreco", &P::tabelapreco, false},
    {"sequencial_regiao_venda", &P::sequencial_regiao_venda, false},
    {"categoria_saida", &P::categoria_saida, false},
    {"sequencial_tipo_cliente", &P::sequencial_tipo_cliente, false},
    {"vendas", &P::VENDAS, false},
    {"transferencia", &P::TRANSFERENCIA, false},
    {"filtra_moeda", &P::filtra_moeda, false},
    {"codigo_moeda", &P::codigo_moeda, true},
    {"data_cotacao", &P::data_cotacao, false},
    {"valor_cotacao", &P::valor_cotacao, false},
    {"utiliza_quebra_motivo", &P::utiliza_quebra_motivo, false},
    {"lista_tabela_preco", &P::lista_tabela_preco, false},
    {"empresas", &P::empresas, false},
    {"linhas_produto", &P::linhas_produto, false},
    {"tabelas_preco", &P::tabelas_preco, false},
};

// Joins several lambdas into one callable, so std::visit runs the one that takes the held
// member-pointer type. An alternative of Member without a matching lambda fails to compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Reads in the C locale, so "12.5" means the same on a machine whose decimal sign is a comma.
// Blank text is not a number and throws; callers that accept blanks test for them first.
double parseNumber(const QString& name, const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw db::UsageError(QStringLiteral("Parameter %1 needs a number, got \"%2\"").arg(name, text));
    return value;
}

// Points into the static table, so the result stays valid for the whole run; null means the name
// is not in the set.
const Row* findRow(const QString& name)
{
    for (const Row& row : kRows)
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

}  // namespace

QDateTime parseStatementDateTime(const QString& name, const QString& text)
{
    const QString t = text.trimmed();
    // The longer form is tried first. "2024-01-31" fails it and is read below as 2024-01-31
    // 00:00:00, while a day that does not exist, such as 2024-02-30, fails both forms and throws.
    QDateTime value = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!value.isValid())
        value = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!value.isValid())
        throw db::UsageError(
            QStringLiteral("Parameter %1 needs a date (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS), got \"%2\"")
                .arg(name, text));
    return value;
}

const QStringList& statementParameterNames()
{
    // Built on the first call and kept, so the returned reference stays valid. Row order matters
    // to openStatementRequest, which takes the first name as the sign that a query declares the
    // set.
    static const QStringList names = [] {
        QStringList n;
        for (const Row& row : kRows)
            n << QString::fromLatin1(row.name);
        return n;
    }();
    return names;
}

const QStringList& requiredStatementParameters()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Row& row : kRows)
            if (row.required)
                n << QString::fromLatin1(row.name);
        return n;
    }();
    return names;
}

void bindStatementParameters(db::Query& query, const StatementParameters& parameters)
{
    // Defaults are bound too, so a filter left alone is sent as its "all" value. A throw part of
    // the way leaves the earlier rows bound, and openStatementQuery then never reaches open().
    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.name);
        db::Param& param = query.paramByName(name);
        std::visit(Overloaded{
                       [&](double P::*m) { param.asFloat(parameters.*m); },
                       [&](QString P::*m) { param.asString(parameters.*m); },
                       [&](QDateTime P::*m) {
                           // A QDateTime that was never filled in is invalid, which is how a
                           // missing period shows. Numbers have no such state: one left at 0 is
                           // bound as 0.
                           if (!(parameters.*m).isValid())
                               throw db::UsageError(
                                   QStringLiteral("Statement parameter %1 is required").arg(name));
                           param.asDateTime(parameters.*m);
                       },
                       [&](std::optional<QDateTime> P::*m) {
                           // Cleared rather than skipped, so a query kept between runs does not
                           // depend on what an earlier binding left in the parameter.
                           if ((parameters.*m).has_value())
                               param.asDateTime(*(parameters.*m));
                           else
                               param.clear();
                       },
                       [&](std::optional<double> P::*m) {
                           if ((parameters.*m).has_value())
                               param.asFloat(*(parameters.*m));
                           else
                               param.clear();
                       },
                       [&](QList<double> P::*m) { param.asFloatArray(parameters.*m); },
                   },
                   row.member);
    }
}

db::Query& openStatementQuery(db::Query& query, const StatementParameters& parameters)
{
    // When the split answers true, `query` already has its rows and must not be closed or bound
    // again. With no split installed, or one that answers false, the ordinary path below runs.
    if (SplitQueries* split = SplitQueries::installed(); split && split->open(query, parameters))
        return query;
    query.close();
    bindStatementParameters(query, parameters);
    query.open();
    return query;
}

const QStringList& salesTotalNames()
{
    static const QStringList names = {
        QStringLiteral("CUSTO_TOTAL_GERAL"),       QStringLiteral("QUANTIDADE_GERAL"),
        QStringLiteral("PESO_GERAL"),              QStringLiteral("VENDA_BRUTA_GERAL"),
        QStringLiteral("COMISSAO_GERAL"),          QStringLiteral("ICMS_GERAL"),
        QStringLiteral("STIPI_GERAL"),             QStringLiteral("PIS_COFINS_GERAL"),
        QStringLiteral("DESCONTO_GERAL"),          QStringLiteral("DESPESAS_ACESSORIAS_GERAL"),
        QStringLiteral("TOTAL_VENDA_LIQUIDA_GERAL"),
    };
    return names;
}

void bindSalesTotals(db::Query& total, db::Query& relatorio)
{
    // CUSTO_TOTAL_GERAL, for example, fills CUSTO_TOTAL_GERAL_V. `relatorio` must already be open
    // on the row that carries the totals, and this has to run before `total` is opened.
    for (const QString& name : salesTotalNames())
        total.paramByName(name + QStringLiteral("_V")).asFloat(relatorio.fieldByName(name).asFloat());
}

bool setStatementParameter(StatementParameters& parameters, const QString& name, const QString& text)
{
    // An unknown name is reported, not thrown, so a caller can offer the same names to several
    // parameter sets, as openStatementRequest does.
    const Row* row = findRow(name);
    if (!row)
        return false;
    // Errors quote the table's spelling, so a bad value for P_DATA_INICIAL is reported under
    // p_data_inicial.
    const QString canonical = QString::fromLatin1(row->name);
    std::visit(Overloaded{
                   [&](double P::*m) { parameters.*m = parseNumber(canonical, text); },
                   [&](QString P::*m) { parameters.*m = text; },
                   [&](QDateTime P::*m) { parameters.*m = parseStatementDateTime(canonical, text); },
                   [&](std::optional<QDateTime> P::*m) {
                       if (text.trimmed().isEmpty())
                           parameters.*m = std::nullopt;
                       else
                           parameters.*m = parseStatementDateTime(canonical, text);
                   },
                   [&](std::optional<double> P::*m) {
                       if (text.trimmed().isEmpty())
                           parameters.*m = std::nullopt;
                       else
                           parameters.*m = parseNumber(canonical, text);
                   },
                   [&](QList<double> P::*m) {
                       // Collected apart from the member, so a bad element throws and leaves the
                       // old list whole. "1,,3" gives 1 and 3, but "1, ,3" throws, because a part
                       // holding a blank survives the split and is not a number.
                       QList<double> values;
                       for (const QString& v : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
                           values << parseNumber(canonical, v);
                       parameters.*m = values;
                   },
               },
               row->member);
    return true;
}

}  // namespace quira
