#pragma once
// Keyed lists: sets of values carried to the server in QUIRA.CLAUSULA_IN.
//
// A window writes a set under a numeric key; a lookup's SQL reads it back with a sub-query
// (`... NOT IN (SELECT caracter FROM quira.clausula_in WHERE chave = 5)`), so a filter on
// several values needs neither a variable number of parameters nor SQL text built from user
// input. The server keeps each session's rows private. The statement itself binds its lists
// as arrays instead and writes none (docs/keyed-lists.md). A list is replaced by clearing its key
// and inserting the new elements one by one; neither routine starts, commits or rolls back a
// transaction.
//
// The keys in use are KeyedList's; statement-query's --list takes the same numbers.
//
//   LimpaClausulaIn(KeyedList::Companies);
//   for (qint64 empresa : empresas)
//       InsereClausulaIn(KeyedList::Companies, empresa);                   // -> NUMERO
//   InsereClausulaIn(KeyedList::PriceTableNumbers, QStringLiteral("12"));  // -> CARACTER
#include <QVariant>

namespace KeyedList {
enum Key : int {
    Companies = 2,          // company codes (NUMERO)
    PriceTableNumbers = 3,  // price-table numbers while a lookup runs (CARACTER)
    PriceTables = 4,        // price-table keys (NUMERO)
    ProductLines = 5,       // product-line codes (CARACTER) or keys (NUMERO)
};
}  // namespace KeyedList

// Deletes every row of the key.
void LimpaClausulaIn(int Chave);

// Inserts one element under the key, into the column that suits the value's type: numbers
// (integers of any width, float, double, byte) into NUMERO, a date or date-time into DATA,
// text into CARACTER. Any other type (a null, a boolean, ...) throws std::invalid_argument
// with "Tipo de dado inválido!" and inserts nothing. The value is a bound parameter.
void InsereClausulaIn(int Chave, const QVariant& Valor);
