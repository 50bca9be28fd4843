#pragma once
// Keyed lists: sets of values carried to the server in QUIRA.CLAUSULA_IN.
//
// A window writes a set under a numeric key; a lookup's SQL reads it back with a sub-query
// (`... NOT IN (SELECT caracter FROM quira.clausula_in WHERE chave = 6)`), so a filter on
// several values needs neither a variable number of parameters nor SQL text built from user
// input. The server keeps each session's rows private. The statement itself binds its lists
// as arrays instead and writes none (docs/keyed-lists.md). A list is replaced by clearing its key
// and inserting the new elements one by one; neither routine starts, commits or rolls back a
// transaction.
//
// The lists in use are KeyedList's, each with one element type; statement-query's --list
// takes the same numbers for the lists the statement binds. writeKeyedList takes only the
// list's element type:
//
//   writeKeyedList<KeyedList::Companies>({1, 3});                        // -> NUMERO
//   writeKeyedList<KeyedList::PriceTableLines>({QStringLiteral("12")});  // -> CARACTER
//
// The routines below write any value under any key, choosing the column by its type.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>

enum class KeyedList : int {
    Companies = 2,         // company codes: numbers
    PriceTableLines = 3,   // the price-table memo's lines, which its lookup hides: texts
    PriceTables = 4,       // price-table keys: numbers
    ProductLines = 5,      // product-line keys: numbers
    ProductLineCodes = 6,  // the product-line memo's codes, which its lookup hides: texts
};

constexpr bool holdsTexts(KeyedList list)
{
    return list == KeyedList::PriceTableLines || list == KeyedList::ProductLineCodes;
}

// The element type of a list: qint64 (NUMERO) or QString (CARACTER).
template <KeyedList L>
using KeyedElement = std::conditional_t<holdsTexts(L), QString, qint64>;

// Deletes every row of the list.
void clearKeyedList(KeyedList list);

namespace keyedlist_detail {
void replaceRows(KeyedList list, const QVariantList& values);
}

// Replaces the list's rows by `values`, in order.
template <KeyedList L>
void writeKeyedList(const QList<KeyedElement<L>>& values)
{
    QVariantList elements;
    for (const KeyedElement<L>& value : values)
        elements << QVariant::fromValue(value);
    keyedlist_detail::replaceRows(L, elements);
}

// Deletes every row of the key.
void LimpaClausulaIn(int Chave);

// Inserts one element under the key, into the column that suits the value's type: numbers
// (integers of any width, float, double, byte) into NUMERO, a date or date-time into DATA,
// text into CARACTER. Any other type (a null, a boolean, ...) throws std::invalid_argument
// with "Tipo de dado inválido!" and inserts nothing. The value is a bound parameter.
void InsereClausulaIn(int Chave, const QVariant& Valor);
