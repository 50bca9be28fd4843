// The statement text of the search dialogs: identifiers, Predicado and the line edits.
#include "data/search_statement.h"

#include "forms/base/forms.h"

#include <gtest/gtest.h>

using namespace quira;

// Checks how a search dialog's statement is put together as text, without a database. Predicado
// turns an operator and a word into a condition with a placeholder plus the word to bind;
// whereLine puts the column in front of it, folded as the case option asks. wrappedStatement
// yields a list of lines with two markers, and replaceWhereLine and orderByStatement later edit
// that list in place of each other's lines. orderByWords works on a plain string instead and keeps
// its sort state in a trailing SQL comment.
TEST(SearchStatement, PredicadoBindsTheWordOfEachOperator)
{
    // The word is trimmed first and gets its percent signs afterwards: " arroz " with Contendo
    // becomes "%arroz%", and an empty word becomes "%%", which matches every non-null text. Quotes
    // and backslashes stay single because the word is bound, not written into the SQL. ESCAPE ''
    // leaves LIKE without an escape character, so a backslash in the word matches itself.
    struct Case {
        const char* operador;
        const char* valor;
        const char* sql;
        const char* word;
    } cases[] = {
        {"Contendo", " arroz ", "LIKE :palavra_pesquisa ESCAPE '' ", "%arroz%"},
        {"Iniciado", "arroz", "LIKE :palavra_pesquisa ESCAPE '' ", "arroz%"},
        {"Finalizado", "arroz", "LIKE :palavra_pesquisa ESCAPE '' ", "%arroz"},
        {"Contendo", "", "LIKE :palavra_pesquisa ESCAPE '' ", "%%"},
        {"=", "12", "= :palavra_pesquisa ", "12"},
        {"<", "12", "< :palavra_pesquisa ", "12"},
        {"<=", "12", "<= :palavra_pesquisa ", "12"},
        {">", "12", "> :palavra_pesquisa ", "12"},
        {">=", "12", ">= :palavra_pesquisa ", "12"},
        {"<>", " 12 ", "<> :palavra_pesquisa ", "12"},
        {"=", "d'Ávila", "= :palavra_pesquisa ", "d'Ávila"},
        {"Contendo", "'", "LIKE :palavra_pesquisa ESCAPE '' ", "%'%"},
        {"=", "a\\", "= :palavra_pesquisa ", "a\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operador) + " " + c.valor);
        const BoundCondition condition = Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor));
        EXPECT_EQ(condition.sql.toStdString(), c.sql);
        EXPECT_EQ(condition.word.toStdString(), c.word);
    }
    // LIKE appears in the generated SQL but is not an operator the dialogs offer, so it is refused
    // instead of being passed through.
    EXPECT_THROW(Predicado("LIKE", "x"), std::invalid_argument);
}

TEST(SearchStatement, WhereLineFollowsTheCaseOption)
{
    // Column and word have to be folded the same way or they would not match: Upper(...) goes with
    // "AÇÚCAR%", Lower(...) with "açúcar". The cast to text lets these functions and LIKE work on
    // columns of other types. An identical comparison such as >= has no cast, so the column is
    // compared in its own type.
    struct Case {
        const char* name;
        CaseOption option;
        const char* operador;
        const char* expected;
        const char* word;
    } cases[] = {
        {"upper", CaseOption::Maiusculas, "Iniciado",
         "WHERE Upper(CAST(\"Descrição\" AS text)) LIKE :palavra_pesquisa ESCAPE '' ", "AÇÚCAR%"},
        {"lower", CaseOption::Minusculas, "=", "WHERE Lower(CAST(\"Descrição\" AS text)) = :palavra_pesquisa ",
         "açúcar"},
        {"identical comparison", CaseOption::Identico, ">=", "WHERE \"Descrição\" >= :palavra_pesquisa ", "Açúcar"},
        {"identical pattern", CaseOption::Identico, "Contendo",
         "WHERE CAST(\"Descrição\" AS text) LIKE :palavra_pesquisa ESCAPE '' ", "%Açúcar%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundCondition where =
            whereLine(QString::fromUtf8("Descrição"), c.option, c.operador, QString::fromUtf8("Açúcar"));
        EXPECT_EQ(where.sql.toStdString(), c.expected);
        EXPECT_EQ(where.word.toStdString(), c.word);
    }
}

TEST(SearchStatement, IdentifiersDoubleTheirQuotes)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    EXPECT_EQ(quoteIdentifier("a\"b").toStdString(), "\"a\"\"b\"");
}

TEST(SearchStatement, WrappedStatementHasFiveLinesAndAnOptionalOrder)
{
    EXPECT_EQ(wrappedStatement("select 1 as x"),
              (QStringList{"SELECT * FROM (", "select 1 as x", ") T", kWhereMarker, kOrderByMarker}));
    // The spaces around the field name are dropped before quoting; without that the identifier
    // would name a column with spaces in it.
    EXPECT_EQ(wrappedStatement("select 1 as x", "  Empresa ").last().toStdString(),
              "ORDER BY \"Empresa\"");
    EXPECT_EQ(wrappedReportStatement("s"),
              (QStringList{"SELECT T.*  FROM (", "s", ") T ", kWhereMarker, kOrderByMarker}));
}

TEST(SearchStatement, SearchAndOrderEditKeepEachOther)
{
    // The edits alternate on purpose: each one must find its own marker after the other has added
    // a line. The second WHERE replaces "WHERE a" and the second order replaces the one on x, so
    // the list stays at seven lines.
    QStringList lines = wrappedStatement("select 1 as x");
    replaceWhereLine(lines, "WHERE a");
    lines = orderByStatement(lines, "x");
    replaceWhereLine(lines, "WHERE b");
    lines = orderByStatement(lines, "y\"z");
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select 1 as x", ") T", kWhereMarker, "WHERE b",
                                  kOrderByMarker, "ORDER BY \"y\"\"z\""}));
}

TEST(SearchStatement, MarkerTextInsideAWordMovesNothing)
{
    // The word lands inside the WHERE line; only a line that is a marker counts.
    QStringList lines = wrappedStatement("select 1 as x");
    replaceWhereLine(lines, whereLine("x", CaseOption::Identico, "=", kOrderByMarker + " " + kWhereMarker).sql);
    // This has to remove the line just placed between the two markers and leave both markers
    // standing, since orderByStatement looks for its own next.
    replaceWhereLine(lines, "WHERE b");
    lines = orderByStatement(lines, "x");
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select 1 as x", ") T", kWhereMarker, "WHERE b",
                                  kOrderByMarker, "ORDER BY \"x\""}));
}

TEST(SearchStatement, WhereLineNeedsItsMarkers)
{
    // A list without markers has no place for the condition, so the call throws instead of
    // guessing a position.
    QStringList broken{"select 1"};
    EXPECT_THROW(replaceWhereLine(broken, "WHERE a"), std::logic_error);
}

TEST(SearchStatement, OrderByWordsTogglesTheDirection)
{
    // The direction comes from the text alone. Clicking field a on a text that ends in a ASC gives
    // DESC, and the next click gives ASC again; if the text is ordered by b, a starts at ASC. The
    // old order clause is replaced, not extended, the where part is kept with its keyword in lower
    // case, and a trailing newline is dropped.
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"no where", "select a from t\n", "select a from t order by \"a\" ASC /* ORDER ASC */"},
        {"where kept", "select a from t WHERE a like :WordSearch",
         "select a from t where a like :WordSearch order by \"a\" ASC /* ORDER ASC */"},
        {"second click descends", "select a from t where x = 1 order by \"a\" ASC /* ORDER ASC */",
         "select a from t where x = 1 order by \"a\" DESC /* ORDER DESC */"},
        {"third click ascends", "select a from t order by \"a\" DESC /* ORDER DESC */",
         "select a from t order by \"a\" ASC /* ORDER ASC */"},
        {"other field ascends", "select a from t order by \"b\" ASC /* ORDER ASC */",
         "select a from t order by \"a\" ASC /* ORDER ASC */"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderByWords(c.text, "a").toStdString(), c.expected);
    }
}
