/*
 * Builds short SELECTs from names given by the calling code and values bound as parameters, then
 * reads one field of the first row. Table and column names that pass through requireName are
 * checked before any query is made, because a name cannot be a bound parameter. keyText gives keys
 * one textual form for binding, and EscolheValor is a plain conditional that touches no database.
 */
#include "data/lookups.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

#include "db/query.h"

namespace {

// A (schema-qualified) name as code writes it (or, for a key column, a number such as the
// "1" of a lookup on DUAL); anything else is refused before it reaches the statement.
void requireName(const QString& what, const QString& name, bool numberToo = false)
{
    // Accepts dotted identifiers such as quira.config_quira; a blank, a quote, a semicolon or a
    // leading digit in any part makes the match fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)*$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    if (!pattern.match(name).hasMatch() && !(numberToo && number.match(name).hasMatch()))
        throw std::invalid_argument(QStringLiteral("%1 inválido: \"%2\"").arg(what, name).toStdString());
}

}  // namespace

namespace quira {

QString keyText(const QVariant& key)
{
    switch (key.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = key.toDouble();
        // Below 1e15 a whole double converts to qint64 exactly, so 123.0 becomes "123" and -5.0
        // becomes "-5". NaN, infinities, fractions and larger values take the other path.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
            return QString::number(qint64(value));
        // The shortest digits that read back as the same double, so 0.1 gives "0.1" and not a long
        // tail. The decimal point does not depend on the locale.
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return key.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return key.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        return key.toString();
    }
}

}  // namespace quira

QVariant BuscaValorPorChave(const QString& tabela, const QString& colunaResultado, const QString& colunaChave,
                            const QString& condicaoExtra, const QVariant& chave)
{
    requireName(QStringLiteral("Nome de tabela"), tabela);
    // Digits alone are allowed here, which gives a condition such as 1 = :1 for a lookup on DUAL.
    requireName(QStringLiteral("Nome de coluna"), colunaChave, true);
    db::Query query;
    // The three-argument arg() fills all places in one pass, so a "%2" inside the result
    // expression is not replaced again. That expression and the extra condition are not checked by
    // requireName.
    query.sql() << QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1").arg(colunaResultado, tabela, colunaChave);
    // The parentheses keep an OR inside the extra condition from bypassing the key: "A = 1 OR B =
    // 2" still applies only to rows with the right key.
    if (!condicaoExtra.isEmpty())
        query.sql() << QStringLiteral("AND (%1)").arg(condicaoExtra);
    // keyText would turn an empty QVariant into an empty text, a different key, so a null clears
    // the parameter instead.
    if (chave.isNull())
        query.paramByName(QStringLiteral("1")).clear();
    else
        query.paramByName(QStringLiteral("1")).asString(quira::keyText(chave));
    query.open();
    if (query.isEmpty())
        return {};
    // Read by position, because the result column may be an expression whose field name is not
    // known here.
    return query.field(0).value();
}

QDateTime DataHoraServidor()
{
    db::Query query;
    query.sql() << "select localtimestamp(0) \"Data\" from dual";
    query.open();
    return query.fieldByName("Data").asDateTime();
}

QVariant EmpresaAtual()
{
    db::Query query;
    query.sql() << "select pkg_quira.get_empresa() EMPRESA from dual";
    query.open();
    return QVariant(int(query.fieldByName("EMPRESA").asInteger()));
}

QString RazaoSocialMaiuscula(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query;
    query.sql() << "select RAZAO_SOCIAL NOME from QUIRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa";
    query.paramByName("empresa").asFloat(codigoEmpresa);
    query.open();
    if (query.isEmpty())
        return {};
    return query.fieldByName("NOME").asString().toUpper();
}

// The catch covers the query as well as the decoding, so a caller cannot tell a missing logo from
// a database error.
std::optional<QImage> LogotipoEmpresa()
{
    try {
        db::Query query;
        query.sql() << "SELECT LOGOTIPO FROM QUIRA_FIS.EMPRESA"
                    << " WHERE CODIGO_EMPRESA = PKG_QUIRA.GET_EMPRESA()";
        query.open();
        if (query.isEmpty() || query.fieldByName("LOGOTIPO").isNull())
            return std::nullopt;
        QImage image;
        // No format is passed, so Qt recognises the image type from the data itself.
        if (!image.loadFromData(query.fieldByName("LOGOTIPO").asBlob()))
            return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

QVariant ValorConfiguracao(const QString& coluna)
{
    requireName(QStringLiteral("Nome de coluna"), coluna);
    db::Query query;
    query.sql() << QStringLiteral("SELECT %1 FROM QUIRA.CONFIG_QUIRA").arg(coluna);
    query.open();
    if (query.isEmpty())
        return {};
    return query.fieldByName(coluna).value();
}

// Both alternatives are evaluated by the caller before the call, so this cannot shield an
// expression that must not run when the condition is false.
QVariant EscolheValor(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso)
{
    bool verdadeiro = false;
    switch (condicao.typeId()) {
    case QMetaType::Bool:
        verdadeiro = condicao.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        verdadeiro = condicao.toDouble() != 0.0;
        break;
    case QMetaType::QString: {
        const QString text = condicao.toString().trimmed();
        bool isNumber = false;
        // Parsed with a decimal point whatever the locale: "0.5" is true and "0" is false, while
        // "0,5" and an empty text are no numbers and throw.
        const double number = text.toDouble(&isNumber);
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            verdadeiro = true;
        else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            verdadeiro = false;
        else if (isNumber)
            verdadeiro = number != 0.0;
        else
            throw std::invalid_argument(
                QStringLiteral("Não é possível converter \"%1\" em valor lógico.").arg(text).toStdString());
        break;
    }
    // Integer types not listed above, such as Short or Long, end here too and throw.
    default:
        throw std::invalid_argument("Não é possível converter o valor em valor lógico.");
    }
    return verdadeiro ? seVerdadeiro : seFalso;
}
