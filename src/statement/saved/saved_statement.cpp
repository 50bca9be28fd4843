// Saved statements <-> JSON: one table of the kept options, each row a JSON key and the
// member it holds, read and written by the same loop.
#include "statement/saved/saved_statement.h"

#include <QJsonArray>
#include <QJsonValue>
#include <array>
#include <tuple>
#include <variant>

namespace quira {
namespace {

using O = StatementOptions;
using Member = std::variant<QStringList O::*, double O::*, bool O::*, QString O::*, std::optional<double> O::*>;

// One kept option. The pointer's type picks the JSON form in writeMember and readMember, so a new
// option of a type already in Member needs a row in the table below and nothing else here.
struct OptionRow {
    const char* key;
    Member member;
};

// toJson, savedStatementFromJson and makeSavedStatement all loop over this table, so they cannot
// disagree on what is kept. Renaming a key makes older files lose that option without an error:
// the old key is ignored and the absent new one leaves the default.
const OptionRow kOptionRows[] = {
    {"companies", &O::empresas},
    {"agent", &O::agente},
    {"head-office", &O::matriz},
    {"customer", &O::cliente},
    {"order", &O::pedido},
    {"lines", &O::linhasProduto},
    {"product", &O::produto},
    {"warehouse", &O::almoxarifado},
    {"region", &O::regiaoVendas},
    {"order-category", &O::categoriaPedido},
    {"customer-type", &O::tipoCliente},
    {"price-tables", &O::tabelasPreco},
    {"reason-break", &O::quebraMotivoDevolucao},
    {"show-price-table", &O::exibirTabelaPreco},
    {"charts", &O::graficos},
    {"currency", &O::filtrarMoeda},
    {"convert-to", &O::converterPara},
    {"quotation-date", &O::dataCotacaoTexto},
    {"quotation", &O::valorCotacao},
};

// The choices by name, in item order; the names are statement-print's.
template <class E, size_t N>
struct Choice {
    const char* key;
    E O::*member;
    // A name's position is the enumerator's number: in kVariant "sintetico" sits at index 1 and is
    // read back as static_cast<StatementVariant>(1). Reordering the enum or the names alone would
    // make the two disagree.
    std::array<const char*, N> names;
};

const Choice<StatementVariant, 4> kVariant{
    "variant", &O::variante, {"analitico", "sintetico", "sintetico-cliente", "resumo"}};
const Choice<SalesCategory, 3> kCategory{"category", &O::categoria, {"vendas", "transferencias", "ambas"}};
const Choice<CurrencyMode, 2> kCurrencyMode{"currency-mode", &O::moedaModo, {"filtrar", "converter"}};
const Choice<QuotationSource, 2> kQuotationSource{
    "quotation-source", &O::cotacaoFonte, {"cotacao-do-dia", "valor-informado"}};

[[noreturn]] void fail(const QString& what)
{
    throw SavedFormatError(what);
}

QString keyName(const char* key)
{
    return QString::fromLatin1(key);
}

// Visits the member pointer and picks the JSON form from the type it points at. An optional
// without a value becomes null rather than a missing key, and readMember turns null back into no
// value.
QJsonValue writeMember(const O& o, const Member& member)
{
    return std::visit(
        [&o](auto pointer) -> QJsonValue {
            const auto& value = o.*pointer;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QStringList>)
                return QJsonArray::fromStringList(value);
            else if constexpr (std::is_same_v<T, std::optional<double>>)
                return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
            else
                return QJsonValue(value);
        },
        member);
}

void readMember(O& o, const Member& member, const QJsonValue& v, const QString& key)
{
    std::visit(
        [&](auto pointer) {
            auto& value = o.*pointer;
            using T = std::decay_t<decltype(value)>;
            const QString wrong = QStringLiteral("option \"%1\" has the wrong type").arg(key);
            if constexpr (std::is_same_v<T, QStringList>) {
                if (!v.isArray())
                    fail(wrong);
                QStringList lines;
                for (const QJsonValue& line : v.toArray()) {
                    if (!line.isString())
                        fail(wrong);
                    lines << line.toString();
                }
                value = lines;
            } else if constexpr (std::is_same_v<T, std::optional<double>>) {
                if (v.isNull())
                    value.reset();
                else if (v.isDouble())
                    value.emplace(v.toDouble());
                else
                    fail(wrong);
            } else if constexpr (std::is_same_v<T, double>) {
                if (!v.isDouble())
                    fail(wrong);
                value = v.toDouble();
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!v.isBool())
                    fail(wrong);
                value = v.toBool();
            } else {
                if (!v.isString())
                    fail(wrong);
                value = v.toString();
            }
        },
        member);
}

template <class E, size_t N>
void writeChoice(QJsonObject& json, const O& o, const Choice<E, N>& c)
{
    // A value outside the names is written as the first one, so the file holds a name readChoice
    // accepts.
    const size_t index = size_t(o.*c.member);
    json.insert(keyName(c.key), QString::fromLatin1(index < N ? c.names[index] : c.names[0]));
}

template <class E, size_t N>
void readChoice(const QJsonObject& json, O& o, const Choice<E, N>& c)
{
    // An absent key leaves the member as it was, here the default of a new SavedStatement. A value
    // that is not text gives an empty string, matches no name and fails below.
    const QJsonValue v = json.value(keyName(c.key));
    if (v.isUndefined())
        return;
    for (size_t i = 0; i < N; ++i)
        if (v.toString() == QLatin1String(c.names[i])) {
            o.*c.member = static_cast<E>(i);
            return;
        }
    fail(QStringLiteral("option \"%1\" has an unknown value").arg(keyName(c.key)));
}

// The texts "from" and "to" of a period typed as dates (kept as typed, dates or not).
std::pair<QString, QString> datesOf(const QJsonObject& json, const char* what)
{
    const QJsonValue from = json.value(QStringLiteral("from"));
    const QJsonValue to = json.value(QStringLiteral("to"));
    if (!from.isString() || !to.isString())
        fail(QStringLiteral("%1 needs the texts \"from\" and \"to\"").arg(QString::fromUtf8(what)));
    return {from.toString(), to.toString()};
}

// Writes just the fields the kind uses. A LastMonth rule whose days is 7 therefore comes back with
// days at its default of 30.
QJsonObject periodToJson(const PeriodRule& rule)
{
    QJsonObject json{{QStringLiteral("rule"), QString::fromLatin1(periodRuleRow(rule.kind).key)}};
    if (rule.kind == PeriodKind::Fixed) {
        json.insert(QStringLiteral("from"), rule.fixedFrom);
        json.insert(QStringLiteral("to"), rule.fixedTo);
    } else if (rule.kind == PeriodKind::LastDays) {
        json.insert(QStringLiteral("days"), rule.days);
    }
    return json;
}

PeriodRule periodFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        fail(QStringLiteral("an entry has no period"));
    const QJsonObject json = value.toObject();
    const std::optional<PeriodKind> kind = periodKindForKey(json.value(QStringLiteral("rule")).toString());
    if (!kind)
        fail(QStringLiteral("unknown period rule \"%1\"").arg(json.value(QStringLiteral("rule")).toString()));
    PeriodRule rule;
    rule.kind = *kind;
    if (rule.kind == PeriodKind::Fixed) {
        std::tie(rule.fixedFrom, rule.fixedTo) = datesOf(json, "a fixed period");
    } else if (rule.kind == PeriodKind::LastDays) {
        const QJsonValue days = json.value(QStringLiteral("days"));
        // For 30.5 toInt gives its default 0, as the number is not whole; the two differ and it is
        // refused. 0 and 3661 are whole but fall outside 1 to 3660.
        if (!days.isDouble() || days.toDouble() != double(days.toInt()) || days.toInt() < 1
            || days.toInt() > kMaxPeriodDays)
            fail(QStringLiteral("\"last-days\" needs a number of days from 1 to %1").arg(kMaxPeriodDays));
        rule.days = days.toInt();
    }
    return rule;
}

QJsonObject compareToJson(const filters::CompareChoice& choice)
{
    QJsonObject json{{QStringLiteral("rule"), QString::fromLatin1(filters::compareKindRow(choice.kind).key)}};
    if (choice.kind == filters::CompareKind::Other) {
        json.insert(QStringLiteral("from"), choice.otherFrom);
        json.insert(QStringLiteral("to"), choice.otherTo);
    }
    return json;
}

filters::CompareChoice compareFromJson(const QJsonValue& value)
{
    // Only a missing key means no comparison. A null or a bare text under "compare" is present but
    // no object, so it is refused below.
    if (value.isUndefined())
        return {};
    const QJsonObject json = value.toObject();
    const QString key = json.value(QStringLiteral("rule")).toString();
    const std::optional<filters::CompareKind> kind = filters::compareKindForKey(key);
    if (!value.isObject() || !kind)
        fail(QStringLiteral("unknown compare rule \"%1\"").arg(key));
    filters::CompareChoice choice;
    choice.kind = *kind;
    if (choice.kind == filters::CompareKind::Other)
        std::tie(choice.otherFrom, choice.otherTo) = datesOf(json, "an \"other\" comparison");
    return choice;
}

}  // namespace

// Expects trimmed text: otherwise a name of blanks would not count as Empty. The first problem
// found in this order is the one returned.
SavedNameProblem savedNameProblem(const QString& trimmedName)
{
    if (trimmedName.isEmpty())
        return SavedNameProblem::Empty;
    // Counts code points, not QChars: 200 characters that need a surrogate pair take 400 QChars
    // and still fit the limit of 200.
    if (trimmedName.toUcs4().size() > kMaxSavedNameLength)
        return SavedNameProblem::TooLong;
    // Catches tabs and line breaks inside the name; trimming removes them only at the ends.
    for (const QChar c : trimmedName)
        if (c.category() == QChar::Other_Control)
            return SavedNameProblem::ControlCharacter;
    return SavedNameProblem::None;
}

// Ignores the user's locale and folds case alone, so accents still count: "Mês" equals "MÊS" but
// not "Mes".
bool sameSavedName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

SavedStatement makeSavedStatement(const QString& name, const PeriodRule& period, const StatementOptions& options,
                                  const filters::CompareChoice& compare)
{
    // Starts from default options and copies only what the file keeps, so the date texts and
    // exit-rule state in `options` stay behind.
    SavedStatement saved;
    saved.name = name.trimmed();
    saved.period = period;
    saved.compare = compare;
    // Only Other keeps dates.
    if (compare.kind != filters::CompareKind::Other)
        saved.compare.otherFrom = saved.compare.otherTo = QString();
    for (const OptionRow& row : kOptionRows)
        std::visit([&](auto pointer) { saved.options.*pointer = options.*pointer; }, row.member);
    // The enum members are not in kOptionRows, as Member has no type for them. A further choice
    // needs a line here, in toJson and in savedStatementFromJson.
    saved.options.variante = options.variante;
    saved.options.categoria = options.categoria;
    saved.options.moedaModo = options.moedaModo;
    saved.options.cotacaoFonte = options.cotacaoFonte;
    return saved;
}

StatementOptions savedStatementOptions(const SavedStatement& saved, const QDate& today)
{
    // Works on a copy, so the same entry can be resolved again on a later day. With last-month, a
    // `today` of 15/05/2026 puts 01/04/2026 and 30/04/2026 in the two texts.
    StatementOptions o = saved.options;
    const PeriodTexts texts = periodFieldTexts(saved.period, today);
    o.dataInicialTexto = texts.from;
    o.dataFinalTexto = texts.to;
    // Comes last, because the comparison is relative to the period set just above.
    filters::fillComparison(o, saved.compare);
    return o;
}

bool comparesPeriods(const SavedStatement& saved)
{
    return saved.compare.kind != filters::CompareKind::None;
}

QJsonObject toJson(const SavedStatement& saved)
{
    QJsonObject options;
    // Each row is written, defaults included, so a later change of a default does not alter
    // entries already saved.
    for (const OptionRow& row : kOptionRows)
        options.insert(keyName(row.key), writeMember(saved.options, row.member));
    writeChoice(options, saved.options, kCategory);
    writeChoice(options, saved.options, kVariant);
    writeChoice(options, saved.options, kCurrencyMode);
    writeChoice(options, saved.options, kQuotationSource);
    QJsonObject json{{QStringLiteral("name"), saved.name},
                     {QStringLiteral("period"), periodToJson(saved.period)},
                     {QStringLiteral("options"), options}};
    // No comparison is expressed by leaving the key out, which compareFromJson reads back as such.
    // SavedStatementStore::write picks the file version by the same test.
    if (comparesPeriods(saved))
        json.insert(QStringLiteral("compare"), compareToJson(saved.compare));
    return json;
}

// Throws at the first thing it cannot accept, so a half-read entry does not reach the caller. The
// name is read before the options so that the message about missing options can quote it.
SavedStatement savedStatementFromJson(const QJsonObject& object)
{
    SavedStatement saved;
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString() || savedNameProblem(name.toString().trimmed()) != SavedNameProblem::None)
        fail(QStringLiteral("an entry has no valid name"));
    saved.name = name.toString().trimmed();
    saved.period = periodFromJson(object.value(QStringLiteral("period")));
    saved.compare = compareFromJson(object.value(QStringLiteral("compare")));
    const QJsonValue options = object.value(QStringLiteral("options"));
    if (!options.isObject())
        fail(QStringLiteral("entry \"%1\" has no options").arg(saved.name));
    const QJsonObject json = options.toObject();
    for (const OptionRow& row : kOptionRows) {
        // Absent and null differ: an absent key keeps the default, while null goes to readMember,
        // which accepts it for an optional number and refuses it otherwise.
        const QJsonValue v = json.value(keyName(row.key));
        if (!v.isUndefined())
            readMember(saved.options, row.member, v, keyName(row.key));
    }
    readChoice(json, saved.options, kCategory);
    readChoice(json, saved.options, kVariant);
    readChoice(json, saved.options, kCurrencyMode);
    readChoice(json, saved.options, kQuotationSource);
    return saved;
}

}  // namespace quira
