/*
 * Assembles the search window's SQL as a list of lines in which marker lines fence off the
 * replaceable WHERE part. whereLine builds the condition and the word to bind from column, case
 * option and operator; replaceWhereLine puts it between the markers of a statement made by one of
 * the wrapping functions. orderByWords works on plain text instead and toggles the sort direction
 * of a field.
 */
#include "data/search_statement.h"

#include <algorithm>
#include <stdexcept>

namespace quira {

// Doubling inner quotes keeps the name a single identifier: a"b becomes "a""b". PostgreSQL takes
// quoted names case-sensitively, so the name must have the column's exact case.
QString quoteIdentifier(const QString& name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

namespace {

struct PatternOperator {
    const char* item;
    const char* before;  // wildcard before the word
    const char* after;   // wildcard after the word
};

const PatternOperator kPatterns[] = {
    {"Contendo", "%", "%"},
    {"Iniciado", "", "%"},
    {"Finalizado", "%", ""},
};

const char* const kComparisons[] = {"=", "<", "<=", ">", ">=", "<>"};

// The comparison is exact, including case. The pointer refers to the static table and stays valid.
const PatternOperator* findPattern(const QString& operador)
{
    for (const PatternOperator& p : kPatterns)
        if (operador == QLatin1String(p.item))
            return &p;
    return nullptr;
}

}  // namespace

bool isPatternOperator(const QString& operador) { return findPattern(operador) != nullptr; }

// The operator reaches the SQL only after matching one of the fixed lists; the word goes into the
// bound value. "Contendo" with " abc " binds "%abc%", and with an empty word "%%", which matches
// every non-null text.
BoundCondition Predicado(const QString& operador, const QString& valor)
{
    const QString word = valor.trimmed();
    const QString placeholder = QLatin1Char(':') + kSearchWordParameter;
    // ESCAPE '' switches the escape character off, so a typed backslash is an ordinary character.
    // A typed % or _ still acts as a wildcard.
    if (const PatternOperator* p = findPattern(operador))
        return {QLatin1String("LIKE ") + placeholder + QLatin1String(" ESCAPE '' "),
                QLatin1String(p->before) + word + QLatin1String(p->after)};
    for (const char* op : kComparisons)
        if (operador == QLatin1String(op))
            return {operador + QLatin1Char(' ') + placeholder + QLatin1Char(' '), word};
    throw std::invalid_argument("Operador de pesquisa desconhecido: " + operador.toStdString());
}

QString columnExpression(const QString& column, CaseOption option, const QString& operador)
{
    const QString quoted = quoteIdentifier(column);
    // Compared as text: PostgreSQL has no implicit cast from numbers or dates to text.
    const QString asText = QLatin1String("CAST(") + quoted + QLatin1String(" AS text)");
    switch (option) {
    case CaseOption::Maiusculas:
        return QLatin1String("Upper(") + asText + QLatin1Char(')');
    case CaseOption::Minusculas:
        return QLatin1String("Lower(") + asText + QLatin1Char(')');
    case CaseOption::Identico:
        break;
    }
    // A plain comparison keeps the column's own type, so a numeric 9 sorts before 10. With the
    // case options above both sides are text, where "9" comes after "10".
    return isPatternOperator(operador) ? asText : quoted;
}

// Must fold the word the same way as columnExpression folds the column; an upper-case column
// compared with a lower-case word would find nothing.
QString searchWord(const QString& typed, CaseOption option)
{
    switch (option) {
    case CaseOption::Maiusculas:
        return typed.toUpper();
    case CaseOption::Minusculas:
        return typed.toLower();
    case CaseOption::Identico:
        break;
    }
    return typed;
}

// For column NOME, Maiusculas, "Iniciado" and a typed "sil", the line compares Upper(CAST("NOME"
// AS text)) by LIKE and the bound word is "SIL%".
BoundCondition whereLine(const QString& column, CaseOption option, const QString& operador,
                         const QString& typed)
{
    BoundCondition condition = Predicado(operador, searchWord(typed, option));
    condition.sql = QLatin1String("WHERE ") + columnExpression(column, option, operador) + QLatin1Char(' ') +
                    condition.sql;
    return condition;
}

// Compares whole trimmed lines and gives -1 when none matches; `last` selects the final match
// instead of the first.
int markerLine(const QStringList& lines, const QString& marker, bool last)
{
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == marker) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

void replaceWhereLine(QStringList& lines, const QString& where)
{
    const int whereAt = markerLine(lines, kWhereMarker);
    const int orderAt = markerLine(lines, kOrderByMarker, true);
    // A missing ORDER BY marker gives -1, which is below any valid whereAt, so the second test
    // covers it too.
    if (whereAt < 0 || orderAt < whereAt)
        throw std::logic_error("search statement has lost its WHERE or ORDER BY marker");
    lines.erase(lines.begin() + whereAt, lines.begin() + orderAt);
    lines.insert(whereAt, where);
    lines.insert(whereAt, kWhereMarker);
}

// Wrapping the query as a derived table lets the outer WHERE and ORDER BY use its result columns
// by name. The sort line comes after the ORDER BY marker, so replaceWhereLine leaves it alone; a
// blank field adds none.
QStringList wrappedStatement(const QString& sql, const QString& orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") T"), kWhereMarker,
                      kOrderByMarker};
    if (!orderField.trimmed().isEmpty())
        lines << QLatin1String("ORDER BY ") + quoteIdentifier(orderField.trimmed());
    return lines;
}

QStringList wrappedReportStatement(const QString& sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), kWhereMarker,
            kOrderByMarker};
}

QString orderByWords(QString text, const QString& field)
{
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString quoted = quoteIdentifier(field);
    const qsizetype where = text.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype order = text.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    // Whatever precedes the first clause is kept; without either clause that is the whole text.
    qsizetype first = text.size();
    if (where >= 0)
        first = std::min(first, where);
    if (order >= 0)
        first = std::min(first, order);
    // Blanks before the clause are dropped so that clicks do not pile them up.
    QString result = text.left(first);
    while (!result.isEmpty() && result.back().isSpace())
        result.chop(1);
    if (where >= 0) {
        // 5 is the length of "where". The condition runs up to a following "order by" or the end
        // of the text, so the old sort is left out and only the new one is added.
        const qsizetype start = where + 5;
        const qsizetype end = order > where ? order : text.size();
        result += QLatin1String(" where ") + text.mid(start, end - start).trimmed();
    }
    // Looks for the exact words this function writes, comment included. A first click on "NOME"
    // therefore gives ASC, a second DESC and a third ASC again; another field, or a sort written
    // differently, starts at ASC.
    const bool descending =
        text.contains(QLatin1String(" order by ") + quoted + ascending, Qt::CaseInsensitive);
    result += QLatin1String(" order by ") + quoted +
              (descending ? QStringLiteral(" DESC /* ORDER DESC */") : ascending);
    return result;
}

}  // namespace quira
