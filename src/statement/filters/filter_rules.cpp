/*
 * Turns each typed filter value into an outcome (label, message, value, focus) and builds the SQL
 * of the matching search lists. Most code filters pair a NameRule with one of two endings:
 * nameOrReport() keeps an unknown code, nameOrReset() turns it into 0. The memo rules look nothing
 * up and only tidy the text. Before productLineLookup() or priceTableLookup() is run,
 * hideListedLines() has to write the memo's lines, because their SQL reads that stored list to
 * leave codes out.
 */
#include "statement/filters/filter_rules.h"

#include <QVariant>

#include "data/lookups.h"
#include "db/query.h"
#include "data/clausula_in.h"
#include "data/search_statement.h"

namespace quira::filters {
namespace {

const QString kTodos = QStringLiteral("<Todos>");
const QString kTodas = QStringLiteral("<Todas>");

// The comment most lookups carry after their first word.
const QString kTag = QStringLiteral("/*PRG# 8906*/");

// One column of one table by the field's value, and the message when no row has it.
struct NameRule {
    // The table and column names are read as Latin-1 and stay plain ASCII, while notFound is read
    // as UTF-8 because the messages carry accents.
    const char* table;
    const char* column;
    const char* key;
    const char* notFound;
};

QVariant lookUp(const NameRule& rule, double value)
{
    return BuscaValorPorChave(QString::fromLatin1(rule.table), QString::fromLatin1(rule.column),
                              QString::fromLatin1(rule.key), QString(), value);
}

QString decimalText(double value)
{
    return quira::keyText(QVariant(value));
}

// A code filter's value: null for 0, which means "any".
QVariant zeroAsNull(double value)
{
    return value != 0 ? QVariant(value) : QVariant();
}

// A code that does not exist is reported, kept as typed, and the focus put back.
RuleOutcome nameOrReport(double code, const NameRule& rule)
{
    RuleOutcome o;
    // 0 is answered without a query, as it stands for no filter and not for a code.
    if (code == 0) {
        o.label = kTodos;
        return o;
    }
    const QVariant found = lookUp(rule, code);
    if (!found.isNull()) {
        o.label = found.toString();
        return o;
    }
    // The label is left empty. PutBack is not Stays, so refused() is false for this outcome and
    // callers have to look at the message to notice the unknown code.
    o.message = {MessageStyle::Information, QString::fromUtf8(rule.notFound), QString()};
    o.focus = FocusAfter::PutBack;
    return o;
}

// A key that does not exist is reported, reset to 0 (no filter), and the field keeps the focus.
RuleOutcome nameOrReset(double key, const QString& all, const NameRule& rule)
{
    RuleOutcome o;
    // Set before the lookup, so an unknown key ends with the label that fits the 0 it is reset to.
    o.label = all;
    if (key == 0)
        return o;
    const QVariant found = lookUp(rule, key);
    if (!found.isNull()) {
        o.label = found.toString();
        return o;
    }
    o.message = {MessageStyle::WarningDialog, QString::fromUtf8(rule.notFound), QString()};
    o.value = ValueAfter::Zero;
    // Makes refused() true, which customerTypeRule() uses to skip its second lookup.
    o.focus = FocusAfter::Stays;
    return o;
}

const NameRule kAgent{"quira_fin.representante", "razao_social", "codigo_representante",
                      "O agente informado não foi encontrado!"};
const NameRule kCustomer{"quira_fin.cliente", "nome_fantazia", "codigo_cliente",
                         "O cliente informado não foi encontrado!"};
// Column and key are the same, so the lookup only tells whether the order exists and hands back
// its number. orderRule() then formats that number for the label.
const NameRule kOrder{"quira_ven.pedido", "sequencial_pedido", "sequencial_pedido",
                      "O pedido informado não foi encontrado!"};
const NameRule kProduct{"quira_ven.produto", "descricao", "codigo_produto", "O produto informado não foi encontrado!"};
const NameRule kWarehouse{"quira_mat.almoxarifado", "nome", "codigo_almoxarifado",
                          "O almoxarifrado de custo informado não foi encontrado!"};
const NameRule kRegion{"quira_fin.regiao_venda", "NOME", "SEQUENCIAL_REGIAO_VENDA", "Região de Venda não Encontrada!"};
const NameRule kOrderCategory{"quira_ven.categoria_pedido", "DESCRICAO", "SEQUENCIAL_CATEGORIA_PEDIDO",
                              "Categoria Pedido não Encontrada!"};
const NameRule kCustomerType{"quira_fin.tipo_cliente", "DESCRICAO", "CODIGO_TIPO_CLIENTE",
                             "Tipo de Cliente não Encontrado!"};
const NameRule kCurrency{"quira_fin.indice", "DESCRICAO", "CODIGO_INDICE",
                         "ATENÇÃO! Moeda não localizada. Por favor verifique."};

// The product-line and price-table memos: blank text becomes the line "0", which stands for all.
MemoOutcome allOrListed(const QString& text)
{
    MemoOutcome o;
    const QString trimmed = text.trimmed();
    // Only blank text is replaced. In every other case o.text stays unset, which tells the caller
    // to leave the memo as typed.
    if (trimmed.isEmpty())
        o.text = QStringLiteral("0");
    // Only a lone "0" means all. In a memo with several lines a 0 is a code like the others, and
    // the label stays empty.
    if (trimmed.isEmpty() || trimmed == QStringLiteral("0"))
        o.label = kTodas;
    // Uses the replaced text when there is one, so blank text joins to "0", while the lines "12",
    // "" and " 7" join to "12, 7". productLookup() splits at the same separator.
    o.joined = memoLines(o.text.value_or(text)).join(QStringLiteral(", "));
    return o;
}

}  // namespace

RuleOutcome agentRule(double code) { return nameOrReport(code, kAgent); }
RuleOutcome customerRule(double code) { return nameOrReport(code, kCustomer); }
RuleOutcome productRule(double code) { return nameOrReport(code, kProduct); }

RuleOutcome orderRule(double code)
{
    RuleOutcome o = nameOrReport(code, kOrder);
    // The order number comes back as a number: shown as the field shows codes.
    bool isNumber = false;
    const double number = o.label.toDouble(&isNumber);
    if (isNumber)
        o.label = decimalText(number);
    return o;
}

RuleOutcome warehouseRule(double code)
{
    if (code == 0) {
        RuleOutcome o;
        o.message = {MessageStyle::WarningBox, QStringLiteral("Informe o Almoxarifado de Custo!"),
                     QStringLiteral("Atenção")};
        o.focus = FocusAfter::Stays;
        return o;
    }
    return nameOrReport(code, kWarehouse);
}

RuleOutcome regionRule(double key) { return nameOrReset(key, kTodas, kRegion); }
RuleOutcome orderCategoryRule(double key) { return nameOrReset(key, kTodas, kOrderCategory); }

CustomerTypeOutcome customerTypeRule(double code)
{
    CustomerTypeOutcome o;
    // Assigns the base part only, so key keeps its 0 until the lookup below sets it.
    static_cast<RuleOutcome&>(o) = nameOrReset(code, kTodos, kCustomerType);
    // The typed code and the internal key are different columns, hence a second lookup. It runs
    // only for a code that was found, so a code reset to 0 also leaves the key at 0.
    if (code != 0 && !o.refused())
        o.key = BuscaValorPorChave(QStringLiteral("quira_fin.tipo_cliente"), QStringLiteral("SEQUENCIAL_TIPO_CLIENTE"),
                                   QStringLiteral("CODIGO_TIPO_CLIENTE"), QString(), code)
                    .toDouble();
    return o;
}

QString documentName()
{
    // A configuration stored as empty text counts as unset, just like a null.
    const QVariant name = ValorConfiguracao(QStringLiteral("NOMENCLATURA_REGISTRO_EXTERIOR"));
    const QString text = name.isNull() ? QString() : name.toString();
    return text.isEmpty() ? QStringLiteral("CNPJ") : text;
}

HeadOfficeOutcome headOfficeRule(double code, const QString& documentName)
{
    HeadOfficeOutcome o;
    if (code == 0) {
        o.label = kTodos;
        return o;
    }
    db::Query query;
    // A head office is a customer whose own CGC equals its CGC_MATRIZ. The code of a branch
    // therefore gives no row, exactly like a code that does not exist, and both get the same
    // message.
    query.sql() << QStringLiteral("SELECT DISTINCT C.CGC_MATRIZ AS \"CNPJ\", E.NOME AS \"Matriz\", E.ID_ENTIDADE")
                << QStringLiteral("FROM quira_fin.cliente C")
                << QStringLiteral("JOIN quira_ven.entidade E ON E.ID_ENTIDADE = C.ID_ENTIDADE")
                << QStringLiteral("WHERE C.CGC = C.CGC_MATRIZ")
                << QStringLiteral("AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE");
    query.paramByName(QStringLiteral("CODIGO_CLIENTE")).asFloat(code);
    query.open();
    if (query.isEmpty()) {
        o.message = {MessageStyle::WarningDialog,
                     QStringLiteral("Este \"%1\" não pertence a uma matriz!").arg(documentName), QString()};
        o.value = ValueAfter::Emptied;
        o.focus = FocusAfter::Stays;
        return o;
    }
    query.first();
    // The document and the entity's key are taken while the query is open; the name lookup after
    // close() needs that key.
    o.cnpj = query.fieldByName(QStringLiteral("CNPJ")).asString();
    const QVariant entidade = query.fieldByName(QStringLiteral("ID_ENTIDADE")).value();
    query.close();
    // The name through the entity's key, as the label always shows it.
    const QVariant name = BuscaValorPorChave(QStringLiteral("quira_ven.entidade"), QStringLiteral("NOME"),
                                             QStringLiteral("ID_ENTIDADE"), QString(), entidade);
    o.label = name.isNull() ? QString() : name.toString();
    return o;
}

RuleOutcome currencyRule(double index)
{
    if (index <= 0)
        return RuleOutcome{};
    RuleOutcome o = nameOrReport(index, kCurrency);
    // Changes the Information style of nameOrReport() into a warning and keeps its PutBack focus.
    // The test is needed because RuleMessage counts as present whenever its style is not None, so
    // a plain assignment would turn an accepted index into an empty warning.
    o.message.style = o.message ? MessageStyle::WarningDialog : MessageStyle::None;
    return o;
}

ConversionOutcome conversionRule(double index)
{
    ConversionOutcome o;
    static_cast<RuleOutcome&>(o) = currencyRule(index);
    // Tests the message and not refused(), since an unknown currency comes back with PutBack.
    // Without this stop the query below would ask for the quotation of an index that does not
    // exist.
    if (index <= 0 || o.message)
        return o;
    // The quotation of the server's current date, evaluated on the server.
    const QString today = DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    db::Query q;
    q.sql() << QStringLiteral("SELECT quira_fin.valor_indice(CAST(:indice AS numeric), to_date(:dia, 'DD/MM/YYYY')) AS \"V\"");
    q.paramByName(QStringLiteral("indice")).asFloat(index);
    // The text was formatted as dd/MM/yyyy to match the mask given to to_date(); changing one
    // means changing the other.
    q.paramByName(QStringLiteral("dia")).asString(today);
    q.open();
    // A SELECT without FROM gives a row even when there is no quotation, so the missing value
    // shows as a null V and not as an empty result. The outcome is still an accepted currency;
    // only quotationFailure tells of the gap.
    if (q.fieldByName(QStringLiteral("V")).isNull())
        o.quotationFailure = QStringLiteral("Não há cotação da moeda %1 em %2.").arg(decimalText(index), today);
    else
        o.quotation = q.fieldByName(QStringLiteral("V")).asFloat();
    return o;
}

double nationalCurrency()
{
    // An unset or non-numeric configuration reads as 0, which currencyRule() takes as no currency.
    return ValorConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble();
}

QStringList memoLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of Windows line ends, as the text is split at
        // the line feed alone. Order and duplicates are kept.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

RuleOutcome companiesRule(const QString& text)
{
    RuleOutcome o;
    // Only blank or not blank matters; the codes are not checked against the company table.
    if (text.trimmed().isEmpty())
        o.label = kTodos;
    return o;
}

MemoOutcome productLinesRule(const QString& text) { return allOrListed(text); }
MemoOutcome priceTablesRule(const QString& text) { return allOrListed(text); }

// --- Lookups ---

LookupStatement companyLookup()
{
    // The numbers after the SQL are resultField, defaultField and defaultOperator, and the first
    // two count columns of the SELECT list from 1. Reordering columns in this or a later lookup
    // means adjusting them. to_char() pads 3 to 03, so sorting by the text in column 2 puts
    // company 3 before company 10.
    return {QStringLiteral("SELECT %1 codigo_empresa AS \"Código\", "
                           "to_char(codigo_empresa, '09') || ' - ' || razao_social AS \"Empresa\" "
                           "FROM quira_fis.empresa WHERE quira.permissao_empresa(codigo_empresa) = 1 ORDER BY 2")
                .arg(kTag),
            1, 1, 1};
}

LookupStatement agentLookup()
{
    return {QStringLiteral("SELECT %1 DISTINCT codigo_representante AS \"Código\", razao_social AS \"Agente\", uf "
                           "FROM quira_fin.representante ORDER BY razao_social")
                .arg(kTag),
            1, 1, 1};
}

LookupStatement headOfficeLookup(const QString& documentName)
{
    // The document name becomes a column heading. An identifier cannot be bound as a parameter, so
    // quoteIdentifier() prepares it for the SQL text.
    return {QStringLiteral("SELECT DISTINCT C.CODIGO_CLIENTE AS \"Código\", E.NOME AS \"Matriz\", C.CGC_MATRIZ AS %1 "
                           "FROM quira_fin.cliente C JOIN quira_ven.entidade E ON E.ID_ENTIDADE = C.ID_ENTIDADE "
                           "WHERE C.CGC = C.CGC_MATRIZ ORDER BY C.CGC_MATRIZ")
                .arg(quira::quoteIdentifier(documentName)),
            1, 2, 3};
}

LookupStatement customerLookup(const QString& documentName, double headOffice, const QString& cnpj)
{
    QString sql = QStringLiteral("SELECT DISTINCT CODIGO_CLIENTE AS \"Código\", RAZAO_SOCIAL AS \"Razão Social\", "
                                 "NOME_FANTAZIA AS \"Nome Fantasia\", CGC AS %1 FROM quira_fin.cliente")
                      .arg(quira::quoteIdentifier(documentName));
    QVariantMap parameters;
    // The condition and its parameter are added together, so the SQL never names a parameter that
    // the map lacks. The first comparison leaves out the head office itself and keeps its
    // branches.
    if (headOffice != 0) {
        sql += QStringLiteral(" WHERE CGC <> CGC_MATRIZ AND CGC_MATRIZ = :cnpj_matriz");
        parameters.insert(QStringLiteral("cnpj_matriz"), cnpj);
    }
    sql += QStringLiteral(" ORDER BY CGC");
    return {sql, 1, 2, 3, parameters};
}

LookupStatement orderLookup(double agent, double customer)
{
    // A filter of 0 (bound as null) compares the column with itself, so orders without agent
    // or customer never show.
    return {QStringLiteral("SELECT %1 sequencial_pedido AS \"Pedido\", data_faturamento AS \"Data Emissão\", "
                           "codigo_empresa AS \"Código Empresa\", sequencial_romaneio AS \"Romaneio\" "
                           "FROM quira_ven.pedido "
                           "WHERE codigo_representante = coalesce(CAST(:agente AS numeric), codigo_representante) "
                           "AND codigo_cliente = coalesce(CAST(:cliente AS numeric), codigo_cliente)")
                .arg(kTag),
            1, 1, 1, {{QStringLiteral("agente"), zeroAsNull(agent)}, {QStringLiteral("cliente"), zeroAsNull(customer)}}};
}

LookupStatement productLineLookup()
{
    // The IS NOT NULL matters: with a single null in the subquery, NOT IN is true for no row and
    // the list would come up empty.
    return {QStringLiteral("SELECT %1 codigo_linha AS \"Código\", descricao AS \"Descrição\" "
                           "FROM quira_ven.linha WHERE codigo_linha NOT IN "
                           "(SELECT caracter FROM quira.clausula_in WHERE chave = %2 AND caracter IS NOT NULL)")
                .arg(kTag)
                .arg(int(KeyedList::ProductLineCodes)),
            1, 1, 1};
}

LookupStatement productLookup(double order, const QString& lines)
{
    // Without an order the coalesce() compares the column with itself, yet EXISTS still asks for
    // an order item, so a product that was never ordered is not listed.
    QString sql = QStringLiteral("SELECT %1 P.codigo_produto AS \"Código\", P.descricao AS \"Descrição\" "
                                 "FROM quira_ven.produto P JOIN quira_ven.linha L ON L.sequencial_linha = P.sequencial_linha "
                                 "WHERE EXISTS (SELECT 1 FROM quira_ven.item_pedido I "
                                 "WHERE I.codigo_produto = P.codigo_produto "
                                 "AND I.sequencial_pedido = coalesce(CAST(:pedido AS numeric), I.sequencial_pedido))")
                      .arg(kTag);
    QVariantMap parameters{{QStringLiteral("pedido"), zeroAsNull(order)}};
    // Expects the text joined by allOrListed(), separator included: "A1, B2" becomes a list of two
    // codes for ANY. Both "" and "0" stand for all lines and add no condition.
    if (!lines.isEmpty() && lines != QStringLiteral("0")) {
        sql += QStringLiteral(" AND L.codigo_linha = ANY (:linhas)");
        parameters.insert(QStringLiteral("linhas"), lines.split(QStringLiteral(", ")));
    }
    // Codes are texts; numeric ones sort as numbers.
    sql += QStringLiteral(" ORDER BY CASE WHEN P.codigo_produto ~ '^[0-9]{1,30}$' "
                          "THEN CAST(P.codigo_produto AS numeric) END NULLS LAST, P.codigo_produto");
    // The CASE keeps the cast away from codes with letters, where it would fail. Those codes get a
    // null and follow the numbers in text order: 2, 10, A1.
    return {sql, 1, 1, 1, parameters};
}

LookupStatement warehouseLookup()
{
    return {QStringLiteral("SELECT %1 codigo_almoxarifado AS \"Código\", nome AS \"Descrição\", ativo "
                           "FROM quira_mat.almoxarifado ORDER BY 1")
                .arg(kTag),
            1, 1, 1};
}

namespace {

// "Código" and "Descrição" of the rows of `rest` (a table and its conditions and order), the
// description preselected with "Contendo".
LookupStatement codeAndDescription(const char* code, const char* description, const char* rest)
{
    // The three pieces become SQL text and not bound values, so they have to be constants like
    // those passed below, never typed input. One arg() call fills all the places at once, so a
    // percent sign inside a piece is not taken for a place mark.
    return {QStringLiteral("SELECT %1 AS \"Código\", %2 AS \"Descrição\" FROM %3")
                .arg(QLatin1String(code), QLatin1String(description), QLatin1String(rest)),
            1, 2, 3};
}

}  // namespace

LookupStatement regionLookup()
{
    return codeAndDescription("sequencial_regiao_venda", "nome", "quira_fin.regiao_venda ORDER BY nome");
}

LookupStatement orderCategoryLookup()
{
    // Offers active categories only, while the NameRule behind orderCategoryRule() names no such
    // condition for a typed key.
    return codeAndDescription("SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO",
                              "quira_ven.categoria_pedido WHERE ativa = 1 ORDER BY DESCRICAO");
}

LookupStatement customerTypeLookup()
{
    return codeAndDescription("codigo_tipo_cliente", "descricao", "quira_fin.tipo_cliente ORDER BY DESCRICAO");
}

// Returns column 2, the number, while the search starts on the description in column 1. The
// pattern lets only texts like 12 or 12.5 reach the cast, and it also drops nulls, which would
// make NOT IN hide every table.
LookupStatement priceTableLookup()
{
    // Listed numbers that are no numbers hide nothing.
    return {QStringLiteral("SELECT %1 descricao AS \"Descrição\", Numero_Tabela AS \"Número\" "
                           "FROM quira_ven.tabela_preco WHERE Numero_Tabela NOT IN "
                           "(SELECT CAST(caracter AS numeric) FROM quira.clausula_in "
                           "WHERE chave = %2 AND caracter ~ '^[0-9]{1,30}([.][0-9]{1,30})?$') "
                           "AND Cancelado = 0 ORDER BY descricao, Numero_Tabela")
                .arg(kTag)
                .arg(int(KeyedList::PriceTableLines)),
            2, 1, 1};
}

LookupStatement currencyLookup()
{
    return {QStringLiteral("SELECT codigo_indice AS \"Código\", cifra AS \"Cifra\", "
                           "descricao AS \"Descrição\" FROM quira_fin.indice"),
            1, 1, 1};
}

QString hideListedLines(ListedMemo memo, const QString& text)
{
    // A lone "0" means all, so no code is passed on to be hidden, and the memo is handed back
    // empty. Other text is returned untrimmed, as typed.
    const QString kept = text.trimmed() == QStringLiteral("0") ? QString() : text;
    // The list is a template argument, so each memo needs its own call. It has to be the same
    // KeyedList value that the matching lookup puts in its chave condition, or the lookup would
    // read another list.
    if (memo == ListedMemo::ProductLines)
        writeKeyedList<KeyedList::ProductLineCodes>(memoLines(kept));
    else
        writeKeyedList<KeyedList::PriceTableLines>(memoLines(kept));
    return kept;
}

}  // namespace quira::filters
