#pragma once
// Shared lookup routines: each runs one short statement on "Data_Base" through its own
// transient query and returns one value. A null QVariant always means that no row matched.
// Database errors reach the caller as exceptions; only LogotipoEmpresa turns failures into
// its empty result.
//
// Names that a routine writes into SQL (tables, columns, the extra condition of
// BuscaValorPorChave) come from the calling code, never from what a user typed; values
// are bound parameters.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

// The result column of the first row of `tabela` whose `colunaChave` equals `chave`, with
// its own type; null when no row matched. Statement: one line
//   SELECT <colunaResultado> FROM <tabela> WHERE <colunaChave> = :1
// plus, when `condicaoExtra` is not empty, a second line "AND (<condicaoExtra>)". The key is
// bound as text (123.0 -> "123"), so the server compares it in the key column's type.
// `tabela` and `colunaChave` must be (schema-qualified) names; the result column may be an
// expression (with DUAL as the table).
QVariant BuscaValorPorChave(const QString& tabela, const QString& colunaResultado, const QString& colunaChave,
                            const QString& condicaoExtra, const QVariant& chave);

// The server's clock now (in the session's time zone, whole seconds), time of day kept; it
// moves also inside a transaction the host keeps open.
QDateTime DataHoraServidor();

// The session's current company (pkg_quira.get_empresa()) as an int; 0 when it is null.
QVariant EmpresaAtual();

// The company's name in upper case; "<Todas>" for codes <= 0 (no query); "" when no
// company has that code.
QString RazaoSocialMaiuscula(double codigoEmpresa);

// The logo of the session's current company; none when there is no row, no logo, an
// unreadable image or any failure on the way.
std::optional<QImage> LogotipoEmpresa();

// Column `coluna` of the configuration row quira.config_quira; null when the table is empty.
// A column the table lacks fails with the server's error.
QVariant ValorConfiguracao(const QString& coluna);

// A copy of `seVerdadeiro` when `condicao` converts to true, else of `seFalso`. Booleans
// as they are; numbers: non-zero is true; texts "True"/"False" (any case) or numbers. Null
// or anything else throws std::invalid_argument.
QVariant EscolheValor(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);

namespace quira {

// The key as BuscaValorPorChave sends it: whole numbers without decimals, other numbers
// with a decimal point, dates and date-times in ISO form, texts unchanged.
QString keyText(const QVariant& key);

}  // namespace quira
