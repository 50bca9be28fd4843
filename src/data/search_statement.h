#pragma once
// The statement text of the search dialogs, as pure functions.
//
// A search dialog wraps the caller's SELECT as a sub-query and keeps its statement as a list
// of lines; two comment lines mark where its own WHERE and ORDER BY lines go:
//
//   SELECT * FROM (
//   <the caller's statement>
//   ) T
//   /* Clausula WHERE */
//   WHERE Upper(CAST("Descrição" AS text)) LIKE :palavra_pesquisa ESCAPE ''
//   /* Clausula ORDER BY */
//   ORDER BY "Código"
//
// Because the caller's statement is a sub-query, searching and ordering refer to the names the
// caller gives its output columns, which are also the grid titles.
//
// Safety: the word the user types never enters the statement text: it is bound as the
// parameter :palavra_pesquisa, so no session setting (standard_conforming_strings included)
// changes what it means. Column names enter only as quoted identifiers with their double
// quotes doubled. The ORDER BY line of a title click is the window framework's rule
// (quira::orderByStatement). A marker counts only on a line of its own.
#include <QString>
#include <QStringList>

namespace quira {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The case options of the search bar.
enum class CaseOption { Maiusculas, Minusculas, Identico };

// The parameter the search word is bound to; callers' statements must not use the name.
inline const QString kSearchWordParameter = QStringLiteral("palavra_pesquisa");

// A condition's text, naming kSearchWordParameter, and the value to bind to it.
struct BoundCondition {
    QString sql;
    QString word;
};

// "name" with every double quote doubled.
QString quoteIdentifier(const QString& name);

// The condition that follows the column expression, with a trailing blank, and the trimmed
// word as bound (with the pattern's percent signs). Operators: "Contendo", "Iniciado",
// "Finalizado", "=", "<", "<=", ">", ">=", "<>". The LIKE patterns carry ESCAPE '' so that a
// backslash in the word is matched as itself, as the patterns mean on a server whose LIKE has
// no escape character by default. Throws std::invalid_argument for any other operator.
BoundCondition Predicado(const QString& operador, const QString& valor);

// True for the three pattern operators ("Contendo", "Iniciado", "Finalizado").
bool isPatternOperator(const QString& operador);

// The column expression of a search: Upper or Lower of the column as text, or the bare column
// with "Idêntico" (as text too when the operator is a pattern, which compares text).
QString columnExpression(const QString& column, CaseOption option, const QString& operador);

// The word as the case option wants it: upper case, lower case, or as typed.
QString searchWord(const QString& typed, CaseOption option);

// "WHERE <column expression> <Predicado>" and the word to bind.
BoundCondition whereLine(const QString& column, CaseOption option, const QString& operador,
                         const QString& typed);

// Index of the line that is the marker (blanks around it ignored); -1 when none. With
// `last`, the last such line counts.
int markerLine(const QStringList& lines, const QString& marker, bool last = false);

// Deletes the lines from the WHERE marker up to the ORDER BY marker (the marker and the last
// search's WHERE line) and inserts the marker again followed by `where`. An ORDER BY line
// stays. Throws std::logic_error when a marker is missing.
void replaceWhereLine(QStringList& lines, const QString& where);

// The five lines of the single-selection dialogs: "SELECT * FROM (", sql, ") T", the WHERE
// marker and the ORDER BY marker; plus "ORDER BY <quoted trimmed orderField>" when given.
// PostgreSQL needs an alias for a sub-query in FROM, hence the T.
QStringList wrappedStatement(const QString& sql, const QString& orderField = {});

// The lines of the multiple-selection dialog: "SELECT T.*  FROM (", sql, ") T ", the WHERE
// marker and the ORDER BY marker.
QStringList wrappedReportStatement(const QString& sql);

// The title click of the oldest dialog, on the statement's text by its own words: the text
// up to the first "where" or "order by" (case ignored), then " where " and the trimmed WHERE
// part when there is one, then " order by ", the quoted field and " ASC /* ORDER ASC */" —
// or " DESC /* ORDER DESC */" when the text already orders ascending by that field.
QString orderByWords(QString text, const QString& field);

}  // namespace quira
