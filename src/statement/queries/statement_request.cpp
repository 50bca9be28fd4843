/*
 * Turns a request made of texts into an open query and writes query rows as CSV.
 * openStatementRequest checks the given names against what the SQL declares, then fills the shared
 * set, the comparison set and the remaining parameters in turn, and opens the query only after all
 * checks have passed. The writeCsv functions go through an open query from its first row and share
 * the same quoting and value formatting; one of them also mixes in columns worked out from the
 * current row.
 */
#include "statement/queries/statement_request.h"

#include <QHash>
#include <QLocale>

#include "db/query.h"
#include "statement/queries/comparison_parameters.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_sql.h"

namespace quira {
namespace {

// Parameters outside the shared set that a query declares.
struct ExtraParameter {
    const char* name;  // upper-case
    // Text keeps the value as typed: "007" stays "007", where a number would become 7.
    bool text;         // bound as text (else as a number)
    bool required;
};

const ExtraParameter kExtraParameters[] = {
    {"CODIGO_EMPRESA", true, true},  // Q_Empresa
    {"NUMERO_TABELA", true, true},   // Q_TabelaPreco
};

// Compares exactly, so the name must already be upper-case. Null is no error: such a parameter is
// optional and bound as a number.
const ExtraParameter* findExtra(const QString& upperName)
{
    for (const ExtraParameter& p : kExtraParameters)
        if (upperName == QLatin1String(p.name))
            return &p;
    return nullptr;
}

double toNumber(const QString& what, const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw db::UsageError(QStringLiteral("%1 needs a number, got \"%2\"").arg(what, text));
    return value;
}

// The list keys the tool and the case files name, and the members that carry them.
struct ListKey {
    int key;
    QList<double> StatementParameters::*member;
};

const ListKey kListKeys[] = {
    {2, &StatementParameters::empresas},
    {4, &StatementParameters::tabelas_preco},
    {5, &StatementParameters::linhas_produto},
};

void setList(StatementParameters& parameters, const QString& queryName, const QString& keyText,
             const QString& valuesText)
{
    // The key is compared as a number, so "2" and "2.0" both select the companies, while 2.5
    // matches no row and ends in the error below.
    const double key = toNumber(QStringLiteral("List key"), keyText);
    for (const ListKey& k : kListKeys) {
        if (key != k.key)
            continue;
        QList<double> values;
        for (const QString& v : valuesText.split(QLatin1Char(','), Qt::SkipEmptyParts))
            values << toNumber(QStringLiteral("List %1").arg(keyText), v);
        // Replaces the member instead of adding to it: list 2 given as "1,3" and then as "5"
        // leaves only 5.
        parameters.*k.member = values;
        return;
    }
    throw db::UsageError(
        QStringLiteral("Unknown list %1 for %2 (lists: 2 companies, 4 price tables, 5 product lines)")
            .arg(keyText, queryName));
}

QString csvValue(db::Field& field)
{
    if (field.isNull())
        return QString();
    if (field.type() == db::FieldType::DateTime)
        return field.asDateTime().toString(field.isDateOnly() ? QStringLiteral("yyyy-MM-dd")
                                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return field.asString();
}

}  // namespace

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too: 5" pipe becomes "5"" pipe".
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void openStatementRequest(db::Query& query, const StatementRequest& request)
{
    query.close();
    query.setSql(statementSql(request.query));
    query.setMinimumWorkMem(request.minimumWorkMemKb);
    // Names can be read only once the SQL is set. The lookups below compare them with upper-cased
    // names.
    const QStringList declared = query.paramNames();

    // The last value given for each name, by upper-cased name.
    QHash<QString, QString> given;
    // Holds each name once, by first appearance, while `given` keeps the last value: A=1, B=2, A=3
    // is applied as A=3, then B=2.
    QStringList order;
    for (const auto& [name, value] : request.params) {
        const QString upper = name.trimmed().toUpper();
        if (!declared.contains(upper))
            throw db::UsageError(QStringLiteral("Unknown parameter %1 for %2 (it takes: %3)")
                                     .arg(name, request.query, declared.join(QStringLiteral(", "))));
        if (!given.contains(upper))
            order << upper;
        given.insert(upper, value);
    }

    QStringList shared;
    for (const QString& n : statementParameterNames())
        shared << n.toUpper();
    // One name stands for the whole set; bindStatementParameters throws if the statement lacks
    // another of them.
    const bool takesSharedSet = declared.contains(shared.first());
    if (takesSharedSet) {
        StatementParameters parameters;
        // The result is ignored because `order` may also hold comparison or extra names. They were
        // checked against the declared ones above, and the later steps pick them up.
        for (const QString& upper : order)
            setStatementParameter(parameters, upper, given.value(upper));
        // Applied after the parameters, so a list replaces the value given for the same member by
        // name.
        for (const auto& [key, values] : request.lists)
            setList(parameters, request.query, key, values);
        // Tests the given text, not the filled struct, where a missing number and a typed 0 look
        // alike. codigo_moeda given as "0" therefore passes.
        for (const QString& required : requiredStatementParameters())
            if (given.value(required.toUpper()).trimmed().isEmpty())
                throw db::UsageError(
                    QStringLiteral("Missing required parameter %1 for %2").arg(required, request.query));
        bindStatementParameters(query, parameters);
    }

    QStringList comparison;
    for (const QString& n : comparisonParameterNames())
        comparison << n.toUpper();
    const bool takesComparison = declared.contains(comparison.first());
    if (takesComparison) {
        ComparisonParameters parameters;
        for (const QString& upper : order)
            setComparisonParameter(parameters, upper, given.value(upper));
        // The first two comparison names are the required ones, so this relies on the order of
        // comparisonParameterNames().
        for (const QString& required : comparison.mid(0, 2))
            if (given.value(required).trimmed().isEmpty())
                throw db::UsageError(
                    QStringLiteral("Missing required parameter %1 for %2").arg(required.toLower(), request.query));
        bindComparisonParameters(query, parameters);
    }

    for (const QString& upper : declared) {
        if ((takesSharedSet && shared.contains(upper)) || (takesComparison && comparison.contains(upper)))
            continue;
        const ExtraParameter* extra = findExtra(upper);
        const auto it = given.constFind(upper);
        db::Param& param = query.paramByName(upper);
        if (extra && extra->required && (it == given.cend() || it->trimmed().isEmpty()))
            throw db::UsageError(QStringLiteral("Missing required parameter %1 for %2").arg(upper, request.query));
        // A blank value counts as not given. Q_Total without CUSTO_TOTAL_GERAL_V runs with null
        // there, not 0.
        if (it == given.cend() || it->trimmed().isEmpty())
            param.clear();
        else if (extra && extra->text)
            param.asString(*it);
        else
            param.asFloat(toNumber(QStringLiteral("Parameter %1").arg(upper), *it));
    }

    // Such lists were not applied above, so they are refused before the query runs instead of
    // being dropped silently.
    if (!takesSharedSet && !request.lists.isEmpty())
        throw db::UsageError(QStringLiteral("%1 takes no lists").arg(request.query));
    query.open();
}

void writeCsv(QTextStream& out, db::Query& query, const QStringList& columns)
{
    // Resolved once, before any output, so the header and the rows follow the same column order.
    QList<int> indexes;
    if (columns.isEmpty()) {
        for (int i = 0; i < query.fieldCount(); ++i)
            indexes << i;
    } else {
        for (const QString& name : columns)
            indexes << query.fieldByName(name).index();
    }
    QStringList header;
    for (int i : indexes)
        header << csvField(query.field(i).name());
    out << header.join(QLatin1Char(',')) << '\n';
    for (query.first(); !query.eof(); query.next()) {
        QStringList line;
        for (int i : indexes)
            line << csvField(csvValue(query.field(i)));
        out << line.join(QLatin1Char(',')) << '\n';
    }
}

QList<int> columnsWithDerived(db::Query& query, const std::vector<DerivedColumn>& derived)
{
    QList<int> order;
    for (int i = 0; i < query.fieldCount(); ++i) {
        order << i;
        // With fields A and B and one derived column after A, the order is 0, -1, 1. The shift by
        // one keeps derived column 0 apart from field 0. A derived column whose `after` matches no
        // field is left out.
        for (size_t d = 0; d < derived.size(); ++d)
            if (derived[d].after.compare(query.field(i).name(), Qt::CaseInsensitive) == 0)
                order << -1 - int(d);
    }
    return order;
}

void writeCsv(QTextStream& out, db::Query& query, const std::vector<DerivedColumn>& derived)
{
    const QList<int> order = columnsWithDerived(query, derived);
    QStringList header;
    for (int i : order)
        header << csvField(i >= 0 ? query.field(i).name() : derived[size_t(-1 - i)].name);
    out << header.join(QLatin1Char(',')) << '\n';
    for (query.first(); !query.eof(); query.next()) {
        QStringList line;
        // The callback gets the live query and must leave its cursor in place; moving it would mix
        // rows within the line and upset the loop.
        for (int i : order)
            line << csvField(i >= 0 ? csvValue(query.field(i)) : derived[size_t(-1 - i)].value(query).text);
        out << line.join(QLatin1Char(',')) << '\n';
    }
}

}  // namespace quira
