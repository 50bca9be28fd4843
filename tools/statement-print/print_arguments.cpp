#include "print_arguments.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>

#include "data/lookups.h"
#include "db/query.h"

namespace statementprint {
namespace {

struct OptionRow {
    const char* name;
    const char* valueName;  // nullptr: a flag
    const char* help;
};

const OptionRow kOptions[] = {
    {"conninfo", "C", "libpq connection string (required)."},
    {"from", "YYYY-MM-DD", "First billing day (required)."},
    {"to", "YYYY-MM-DD", "Last billing day (required)."},
    {"warehouse", "N", "Cost warehouse code (required)."},
    {"variant", "V", "analitico, sintetico (default), sintetico-cliente or resumo."},
    {"companies", "LIST", "Company codes, comma-separated (default: every company)."},
    {"agent", "N", "Sales agent code."},
    {"head-office", "N", "Customer code of a head office."},
    {"customer", "N", "Customer code."},
    {"order", "N", "Order number."},
    {"lines", "LIST", "Product-line codes, comma-separated (default 0: every line)."},
    {"product", "N", "Product code."},
    {"region", "N", "Sales region key."},
    {"order-category", "N", "Order category key."},
    {"customer-type", "N", "Customer type code."},
    {"price-tables", "LIST", "Price-table numbers, comma-separated (default 0: every table)."},
    {"category", "C", "vendas (default), transferencias or ambas."},
    {"no-reason-break", nullptr, "Returns without the break by return reason."},
    {"show-price-table", nullptr, "Price-table number in place of the currency symbol."},
    {"currency", "N", "Only documents in this currency (default: the national currency)."},
    {"convert-to", "N", "Convert every document into this currency."},
    {"quotation-date", "YYYY-MM-DD", "With --convert-to: quotations of this day (default: today)."},
    {"quotation", "V", "With --convert-to: this quotation value."},
    {"language", "1|2|3", "Report language: 1 Portuguese (default), 2 Spanish, 3 English."},
    {"progress", nullptr, "Progress lines on standard error."},
    {"pdf", "FILE", "Write the statement as PDF."},
    {"xlsx", "FILE", "Write the main query's rows as a workbook."},
    {"csv", "FILE", "Write the main query's rows as CSV."},
};

QString value(const QCommandLineParser& p, const char* name)
{
    return p.value(QString::fromLatin1(name));
}

bool isSet(const QCommandLineParser& p, const char* name)
{
    return p.isSet(QString::fromLatin1(name));
}

qint64 code(const QCommandLineParser& p, const char* name)
{
    if (!isSet(p, name))
        return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    const QString text = value(p, name).trimmed();
    if (!digits.match(text).hasMatch())
        throw BadArguments{QStringLiteral("--%1 needs a code (digits), got \"%2\"").arg(QLatin1String(name), text)};
    return text.toLongLong();
}

QDate date(const QCommandLineParser& p, const char* name)
{
    const QString text = value(p, name).trimmed();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw BadArguments{QStringLiteral("--%1 needs a date YYYY-MM-DD, got \"%2\"").arg(QLatin1String(name), text)};
    return d;
}

// Memo lines from a comma-separated list, as typed (blanks kept: the run trims what it trims).
QStringList memo(const QCommandLineParser& p, const char* name, bool codesOnly)
{
    const QStringList items = value(p, name).split(QLatin1Char(','));
    QStringList lines;
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]{1,15}\\s*$"));
    for (const QString& item : items) {
        if (item.trimmed().isEmpty())
            continue;
        if (codesOnly && !digits.match(item).hasMatch())
            throw BadArguments{QStringLiteral("--%1 needs codes (digits) separated by commas, got \"%2\"")
                                   .arg(QLatin1String(name), item)};
        lines << item;
    }
    return lines;
}

template <class E>
E choice(const QCommandLineParser& p, const char* name, std::initializer_list<std::pair<const char*, E>> items,
         E fallback)
{
    if (!isSet(p, name))
        return fallback;
    const QString text = value(p, name).trimmed();
    QStringList names;
    for (const auto& [n, e] : items) {
        if (text == QLatin1String(n))
            return e;
        names << QString::fromLatin1(n);
    }
    throw BadArguments{QStringLiteral("--%1 is one of %2, got \"%3\"")
                           .arg(QLatin1String(name), names.join(QStringLiteral(", ")), text)};
}

QString dmy(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString description(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

void declareOptions(QCommandLineParser& parser)
{
    for (const OptionRow& row : kOptions) {
        if (row.valueName)
            parser.addOption(QCommandLineOption(QString::fromLatin1(row.name), QString::fromUtf8(row.help),
                                                QString::fromLatin1(row.valueName)));
        else
            parser.addOption(QCommandLineOption(QString::fromLatin1(row.name), QString::fromUtf8(row.help)));
    }
}

Arguments readArguments(const QCommandLineParser& p)
{
    Arguments a;
    for (const char* required : {"conninfo", "from", "to", "warehouse"})
        if (!isSet(p, required))
            throw BadArguments{QStringLiteral("--%1 is required").arg(QLatin1String(required))};
    a.conninfo = value(p, "conninfo");
    a.from = date(p, "from");
    a.to = date(p, "to");
    a.warehouse = code(p, "warehouse");
    a.variant = choice<quira::StatementVariant>(
        p, "variant",
        {{"analitico", quira::StatementVariant::Analitico},
         {"sintetico", quira::StatementVariant::Sintetico},
         {"sintetico-cliente", quira::StatementVariant::SinteticoCliente},
         {"resumo", quira::StatementVariant::SomenteResumo}},
        quira::StatementVariant::Sintetico);
    if (isSet(p, "companies"))
        a.companies = memo(p, "companies", true);
    a.agent = code(p, "agent");
    a.headOffice = code(p, "head-office");
    a.customer = code(p, "customer");
    a.order = code(p, "order");
    a.product = code(p, "product");
    if (isSet(p, "lines"))
        a.lines = memo(p, "lines", false);
    a.region = code(p, "region");
    a.orderCategory = code(p, "order-category");
    a.customerType = code(p, "customer-type");
    if (isSet(p, "price-tables"))
        a.priceTables = memo(p, "price-tables", true);
    a.category = choice<quira::SalesCategory>(p, "category",
                                              {{"vendas", quira::SalesCategory::SomenteVendas},
                                               {"transferencias", quira::SalesCategory::Transferencias},
                                               {"ambas", quira::SalesCategory::VendasETransferencias}},
                                              quira::SalesCategory::SomenteVendas);
    a.reasonBreak = !isSet(p, "no-reason-break");
    a.showPriceTable = isSet(p, "show-price-table");

    if (isSet(p, "currency") && isSet(p, "convert-to"))
        throw BadArguments{QStringLiteral("--currency and --convert-to exclude each other")};
    if (isSet(p, "currency"))
        a.currency = code(p, "currency");
    if (isSet(p, "convert-to"))
        a.convertTo = code(p, "convert-to");
    if (isSet(p, "quotation-date") && isSet(p, "quotation"))
        throw BadArguments{QStringLiteral("--quotation-date and --quotation exclude each other")};
    if ((isSet(p, "quotation-date") || isSet(p, "quotation")) && !a.convertTo)
        throw BadArguments{QStringLiteral("--quotation-date and --quotation need --convert-to")};
    if (isSet(p, "quotation-date"))
        a.quotationDate = date(p, "quotation-date");
    if (isSet(p, "quotation")) {
        bool ok = false;
        const double v = QLocale::c().toDouble(value(p, "quotation").trimmed(), &ok);
        if (!ok || !(v == v) || v < 0)
            throw BadArguments{QStringLiteral("--quotation needs a number such as 5.25, got \"%1\"")
                                   .arg(value(p, "quotation"))};
        a.quotation = v;
    }
    a.language = isSet(p, "language") ? int(code(p, "language")) : 1;
    if (a.language < 1 || a.language > 3)
        throw BadArguments{QStringLiteral("--language is 1, 2 or 3")};
    a.progress = isSet(p, "progress");

    int outputs = 0;
    for (const auto& [name, format] : {std::pair{"pdf", Format::Pdf}, std::pair{"xlsx", Format::Xlsx},
                                       std::pair{"csv", Format::Csv}}) {
        if (!isSet(p, name))
            continue;
        ++outputs;
        a.format = format;
        a.output = value(p, name);
    }
    if (outputs != 1)
        throw BadArguments{QStringLiteral("exactly one of --pdf, --xlsx, --csv is required")};
    if (a.output.trimmed().isEmpty())
        throw BadArguments{QStringLiteral("the output file name is empty")};
    if (!p.positionalArguments().isEmpty())
        throw BadArguments{QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first())};
    return a;
}

quira::StatementOptions resolveOptions(const Arguments& a, QStringList& warnings)
{
    quira::StatementOptions o;
    o.empresas = a.companies.value_or(QStringList());
    o.almoxarifado = double(a.warehouse);
    o.dataInicialTexto = dmy(a.from);
    o.dataFinalTexto = dmy(a.to);
    o.variante = a.variant;
    o.linhasProduto = a.lines.isEmpty() ? QStringList{QStringLiteral("0")} : a.lines;
    o.tabelasPreco = a.priceTables.isEmpty() ? QStringList{QStringLiteral("0")} : a.priceTables;
    o.categoria = a.category;
    o.quebraMotivoDevolucao = a.reasonBreak;
    o.exibirTabelaPreco = a.showPriceTable;

    // The code fields and their exit rules: an unknown agent, customer, order or product is
    // reported and kept (the statement then finds nothing); an unknown region, order category
    // or customer type, which the window resets to 0, stops the command.
    struct Rule {
        qint64 value;
        double quira::StatementOptions::*field;
        const char* table;
        const char* column;
        const char* key;
        const char* message;
        bool stops;
    } rules[] = {
        {a.agent, &quira::StatementOptions::agente, "quira_fin.representante", "razao_social",
         "codigo_representante", "O agente informado não foi encontrado!", false},
        {a.customer, &quira::StatementOptions::cliente, "quira_fin.cliente", "nome_fantazia", "codigo_cliente",
         "O cliente informado não foi encontrado!", false},
        {a.order, &quira::StatementOptions::pedido, "quira_ven.pedido", "sequencial_pedido", "sequencial_pedido",
         "O pedido informado não foi encontrado!", false},
        {a.product, &quira::StatementOptions::produto, "quira_ven.produto", "descricao", "codigo_produto",
         "O produto informado não foi encontrado!", false},
        {a.region, &quira::StatementOptions::regiaoVendas, "quira_fin.regiao_venda", "NOME",
         "SEQUENCIAL_REGIAO_VENDA", "Região de Venda não Encontrada!", true},
        {a.orderCategory, &quira::StatementOptions::categoriaPedido, "quira_ven.categoria_pedido", "DESCRICAO",
         "SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria Pedido não Encontrada!", true},
        {a.customerType, &quira::StatementOptions::tipoCliente, "quira_fin.tipo_cliente", "DESCRICAO",
         "CODIGO_TIPO_CLIENTE", "Tipo de Cliente não Encontrado!", true},
    };
    for (const Rule& r : rules) {
        o.*r.field = double(r.value);
        if (r.value == 0 || !BuscaValorPorChave(QString::fromLatin1(r.table), QString::fromLatin1(r.column),
                                                QString::fromLatin1(r.key), QString(), double(r.value))
                                 .isNull())
            continue;
        if (r.stops)
            throw BadArguments{QString::fromUtf8(r.message)};
        warnings << QString::fromUtf8(r.message);
    }
    if (a.customerType != 0)
        o.vSequencialTipoCliente = BuscaValorPorChave(QStringLiteral("quira_fin.tipo_cliente"),
                                                      QStringLiteral("SEQUENCIAL_TIPO_CLIENTE"),
                                                      QStringLiteral("CODIGO_TIPO_CLIENTE"), QString(),
                                                      double(a.customerType))
                                       .toDouble();

    if (a.headOffice != 0) {
        o.matriz = double(a.headOffice);
        db::Query q;
        q.sql() << QStringLiteral("SELECT DISTINCT c.cgc_matriz AS \"CNPJ\", e.nome AS \"Matriz\", e.id_entidade")
                << QStringLiteral("FROM quira_fin.cliente c JOIN quira_ven.entidade e ON e.id_entidade = c.id_entidade")
                << QStringLiteral("WHERE c.cgc = c.cgc_matriz AND c.codigo_cliente = CAST(:CODIGO_CLIENTE AS numeric)");
        q.paramByName(QStringLiteral("CODIGO_CLIENTE")).asFloat(double(a.headOffice));
        q.open();
        if (q.isEmpty()) {
            QString nome = description(ValorConfiguracao(QStringLiteral("NOMENCLATURA_REGISTRO_EXTERIOR")));
            if (nome.isEmpty())
                nome = QStringLiteral("CNPJ");
            throw BadArguments{QStringLiteral("Este \"%1\" não pertence a uma matriz!").arg(nome)};
        }
        o.cnpjMatriz = q.fieldByName(QStringLiteral("CNPJ")).asString();
        o.txtMatriz = q.fieldByName(QStringLiteral("Matriz")).asString();
    } else {
        o.txtMatriz = QStringLiteral("<Todos>");  // the window's label with no head office
    }

    const auto currencyDescription = [&](qint64 index) {
        const QVariant d = BuscaValorPorChave(QStringLiteral("quira_fin.indice"), QStringLiteral("DESCRICAO"),
                                              QStringLiteral("CODIGO_INDICE"), QString(), double(index));
        if (index > 0 && d.isNull())
            warnings << QStringLiteral("ATENÇÃO! Moeda não localizada. Por favor verifique.");
        return index > 0 ? description(d) : QString();
    };
    if (a.convertTo) {
        o.moedaModo = quira::CurrencyMode::Converter;
        o.converterPara = double(*a.convertTo);
        o.txtConverterPara = currencyDescription(*a.convertTo);
        const QDate today = DataHoraServidor().date();
        // The quotation field holds the day's quotation, as the window fills it.
        try {
            db::Query q;
            q.sql() << QStringLiteral("SELECT quira_fin.valor_indice(CAST(:indice AS numeric), "
                                      "to_date(:dia, 'DD/MM/YYYY')) AS \"V\"");
            q.paramByName(QStringLiteral("indice")).asFloat(double(*a.convertTo));
            q.paramByName(QStringLiteral("dia")).asString(dmy(today));
            q.open();
            if (!q.fieldByName(QStringLiteral("V")).isNull())
                o.valorCotacao = q.fieldByName(QStringLiteral("V")).asFloat();
        } catch (const db::DatabaseError&) {
            // No quotation for today: the field stays empty, as in the window.
        }
        if (a.quotation) {
            o.cotacaoFonte = quira::QuotationSource::ValorInformado;
            o.valorCotacao = *a.quotation;
        } else {
            o.cotacaoFonte = quira::QuotationSource::CotacaoDoDia;
            o.dataCotacaoTexto = dmy(a.quotationDate.value_or(today));
        }
    } else {
        o.moedaModo = quira::CurrencyMode::Filtrar;
        const qint64 moeda = a.currency ? *a.currency
                                        : qint64(ValorConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble());
        o.filtrarMoeda = double(moeda);
        o.txtFiltrarMoeda = currencyDescription(moeda);
    }
    return o;
}

}  // namespace statementprint
