/*
 * Turns a QVariant into one row of QUIRA.CLAUSULA_IN: the value's type selects the column named in
 * the INSERT, and the same choice then decides how the value is bound. Replacing a list is a
 * delete by key followed by one such INSERT per element.
 */
#include "data/clausula_in.h"

#include <QDate>
#include <QDateTime>
#include <stdexcept>

#include "db/query.h"

namespace {

// None marks a value that has no column and must be refused.
enum class Column { Numero, Data, Caracter, None };

Column columnFor(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Column::Numero;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Column::Data;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Column::Caracter;
    default:
        return Column::None;
    }
}

}  // namespace

void LimpaClausulaIn(int Chave)
{
    db::Query q;
    q.addLine(QStringLiteral("DELETE FROM QUIRA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).asInteger(Chave);
    q.execSql();
}

void InsereClausulaIn(int Chave, const QVariant& Valor)
{
    // A QVariant can carry a type and still be null, so nullness is tested before the type is
    // looked at.
    const Column column = Valor.isNull() ? Column::None : columnFor(Valor);
    db::Query q;
    q.addLine(QStringLiteral("INSERT INTO QUIRA.CLAUSULA_IN ( CHAVE , "));
    switch (column) {
    case Column::Numero:
        q.addLine(QStringLiteral("NUMERO ) "));
        break;
    case Column::Data:
        q.addLine(QStringLiteral("DATA )"));
        break;
    case Column::Caracter:
        q.addLine(QStringLiteral("CARACTER ) "));
        break;
    case Column::None:
        // Thrown before the statement is run, so a refused value sends nothing to the server.
        throw std::invalid_argument("Tipo de dado inválido!");
    }
    q.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).asInteger(Chave);
    db::Param& dados = q.paramByName(QStringLiteral("DADOS"));
    switch (column) {
    case Column::Numero:
        // Unsigned 64-bit values can exceed the signed range, so they travel as decimal text:
        // 18446744073709551615 keeps its digits, where toLongLong() could not hold it. Narrower
        // integers fit a signed 64-bit value.
        if (Valor.typeId() == QMetaType::Float || Valor.typeId() == QMetaType::Double)
            dados.asFloat(Valor.toDouble());
        else if (Valor.typeId() == QMetaType::ULongLong || Valor.typeId() == QMetaType::ULong)
            dados.asString(QString::number(Valor.toULongLong()));
        else
            dados.asInteger(Valor.toLongLong());
        break;
    // Only the day is kept: a date-time of 2024-05-17 18:30 is bound as "2024-05-17".
    case Column::Data:
        // ISO text reads the same under every DateStyle of the session.
        dados.asString(Valor.typeId() == QMetaType::QDate
                           ? Valor.toDate().toString(Qt::ISODate)
                           : Valor.toDateTime().date().toString(Qt::ISODate));
        break;
    case Column::Caracter:
        dados.asString(Valor.typeId() == QMetaType::QByteArray ? QString::fromUtf8(Valor.toByteArray())
                                                                : Valor.toString());
        break;
    case Column::None:
        break;
    }
    q.execSql();
}

void clearKeyedList(KeyedList list)
{
    LimpaClausulaIn(int(list));
}

// The delete comes first, so an empty list just leaves the key without rows. Duplicates are not
// filtered out. An exception from one element ends the loop after the delete and the earlier
// inserts have run; undoing them is up to the caller's transaction.
void keyedlist_detail::replaceRows(KeyedList list, const QVariantList& values)
{
    LimpaClausulaIn(int(list));
    for (const QVariant& value : values)
        InsereClausulaIn(int(list), value);
}
